/*
 * Turns one finished or unfinished scan into a banner, four figures and a date column. The static
 * functions derive the texts from plain values, and the constructor decides from them which
 * widgets exist at all. Afterwards only the figures are redrawn, through refreshFigures, when the
 * unit style changes; the banner and the dates stay as built.
 */
#include "Explorer/ScanStatusBar.h"

#include "Design/Banner.h"
#include "Design/DateFormatting.h"
#include "Design/Duration.h"
#include "Design/Metric.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerFormatting.h"
#include "Model/AppModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brevanto {

// The state is judged before the gaps: a cancelled scan with 12 unread locations gets the warning
// and no word of the 12. Only a completed scan leaves the switch and reaches the gap count, where
// 1 gives "location", 2 gives "locations" and 0 gives no notice.
std::optional<ScanStatusBar::Notice> ScanStatusBar::notice(ScanState state, int64_t gapCount) {
    switch (state) {
    case ScanState::cancelled:
        return Notice{
            Notice::Kind::warning,
            QStringLiteral(
                "This scan was stopped early. Sizes are partial; scan again for complete results.")};
    case ScanState::failed:
        return Notice{Notice::Kind::warning, QStringLiteral("This scan failed. Results may be incomplete.")};
    case ScanState::interrupted:
        return Notice{
            Notice::Kind::warning,
            QStringLiteral("This scan did not finish (the app quit while scanning). Sizes are partial.")};
    case ScanState::running:
        // Shown while no scan of ours runs: another task is still writing this one.
        return Notice{Notice::Kind::warning, runningText};
    case ScanState::completed:
        break;
    }
    if (gapCount >= 1)
        return Notice{Notice::Kind::gaps,
                      ExplorerFormatting::count(gapCount) +
                          QString::fromLatin1(gapCount == 1 ? " location" : " locations") +
                          QStringLiteral(" could not be read, so totals are a lower bound.")};
    return std::nullopt;
}

QString ScanStatusBar::scannedText(Date startedAt) {
    return QStringLiteral("Scanned ") + DateFormatting::dateTime(startedAt);
}

// Without a finish date there is no duration to state, and the constructor then creates no line
// for it.
std::optional<QString> ScanStatusBar::tookText(Date startedAt, std::optional<Date> finishedAt) {
    if (!finishedAt)
        return std::nullopt;
    return QStringLiteral("took ") + Duration::shortDescription(finishedAt->secondsSince(startedAt));
}

ScanStatusBar::ScanStatusBar(AppModel& app, ScanSession session, Binding<bool> showCoverage, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , session_(std::move(session))
    , showCoverage_(std::move(showCoverage)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);

    // From here on the member is read, since the parameter was moved from in the initializer list.
    if (auto shown = notice(session_.state, session_.gapCount)) {
        if (shown->kind == Notice::Kind::warning)
            banner_ = new Banner(Banner::Kind::warning, shown->text, std::nullopt, {}, this);
        else
            banner_ = new Banner(
                Banner::Kind::info, shown->text, QStringLiteral("Details"),
                [this] { showCoverage_.set(true); }, this);
        column->addWidget(banner_);
    }

    auto* figures = new QHBoxLayout;
    figures->setSpacing(18);
    // The order of these labels is a contract with refreshFigures, which fills the metrics by
    // index 0 to 3. A label inserted here without a change there would put values under the wrong
    // names.
    for (const char* label : {"Size on disk", "File size", "Files", "Folders"}) {
        auto* metric = new Metric(QString::fromLatin1(label), QString(), std::nullopt, this);
        metrics_.push_back(metric);
        figures->addWidget(metric, 0, Qt::AlignTop);
    }
    // The stretch takes the spare width, which keeps the figures together on the left and pushes
    // the dates to the right edge.
    figures->addStretch(1);
    auto* when = new QVBoxLayout;
    when->setSpacing(2);
    QFont caption = Typography::font(TextStyle::caption);
    scanned_ = new WrappedText(scannedText(session_.startedAt), caption, TextColor::secondary(), this);
    scanned_->setTextAlignment(Qt::AlignRight);
    when->addWidget(scanned_, 0, Qt::AlignRight);
    if (auto took = tookText(session_.startedAt, session_.finishedAt)) {
        took_ = new WrappedText(*took, caption, TextColor::secondary(), this);
        took_->setTextAlignment(Qt::AlignRight);
        when->addWidget(took_, 0, Qt::AlignRight);
    }
    when->addStretch(1);
    figures->addLayout(when);
    column->addLayout(figures);

    connect(&app_, &AppModel::unitStyleChanged, this, &ScanStatusBar::refreshFigures);
    // The metrics were created with empty values, so this first call is what fills them.
    refreshFigures();
}

void ScanStatusBar::refreshFigures() {
    const ScanTotals& totals = session_.totals;
    metrics_[0]->setValue(ExplorerFormatting::bytes(totals.allocatedBytes, app_.unitStyle()));
    metrics_[1]->setValue(ExplorerFormatting::bytes(totals.logicalBytes, app_.unitStyle()));
    metrics_[2]->setValue(ExplorerFormatting::count(totals.files));
    metrics_[3]->setValue(ExplorerFormatting::count(totals.directories));
    // A figure cut short reads as another number: the bar asks for the room they need.
    for (Metric* metric : metrics_)
        metric->setMinimumWidth(metric->sizeHint().width());
}

} // namespace brevanto
