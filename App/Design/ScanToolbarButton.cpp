/*
 * Shows the application model's scan state as a button and sends clicks back to the model. Model
 * and appearance changes lead to refresh, which rebuilds label, icon, tooltip and enabled state
 * together; a click leads to act, which follows the mode refresh last stored.
 */
#include "Design/ScanToolbarButton.h"

#include "Design/Appearance.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Model/AppModel.h"

namespace brevanto {

namespace {
QString shownText(PlatformText platformText) {
    std::string_view shown = platformText.shown();
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}
} // namespace

ScanToolbarButton::ScanToolbarButton(AppModel& model, QWidget* parent)
    : QToolButton(parent)
    , model_(model) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, &ScanToolbarButton::act);
    // Everything `canScan` and the label depend on.
    for (auto signal : {&AppModel::activityChanged, &AppModel::sessionChanged, &AppModel::selectionChanged,
                        &AppModel::indexChanged})
        connect(&model_, signal, this, &ScanToolbarButton::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &ScanToolbarButton::refresh);
    // The first call fills in the button, which has no text or icon until then.
    refresh();
}

void ScanToolbarButton::refresh() {
    AppModel::Activity activity = model_.activity();
    // Any activity but idle counts as stoppable, including cancelling, which keeps the Stop label
    // but disables the button below.
    stops_ = activity != AppModel::Activity::idle;
    double edge = Icons::edge(Typography::font(TextStyle::body));
    TextColor color = TextColor::primary();
    if (stops_) {
        setText(QStringLiteral("Stop"));
        setIcon(Icons::icon("stop.fill", edge, color));
        setToolTip(shownText(stopToolTip));
        setEnabled(activity != AppModel::Activity::cancelling);
    } else {
        setText(QStringLiteral("Scan"));
        setIcon(Icons::icon("arrow.clockwise", edge, color));
        setToolTip(shownText(model_.session() ? scanAgainToolTip : scanToolTip));
        setEnabled(model_.canScan());
    }
    // The cast drops the fraction, so an edge of 16.8 gives a 16 px icon.
    int size = static_cast<int>(edge);
    setIconSize(QSize(size, size));
}

void ScanToolbarButton::act() {
    if (stops_)
        model_.cancelScan();
    else
        model_.requestScan();
}

} // namespace brevanto
