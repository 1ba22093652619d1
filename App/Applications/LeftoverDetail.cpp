/*
 * Shows one leftover in a scrolling pane and offers to reveal it or have its removal reviewed.
 * Only the leftover's path is kept; its record is looked up again in the model's current snapshot
 * each time the content is drawn. Changes of snapshot, measurements, unit style or palette all
 * lead to the same full rebuild, which replaces the content widget and keeps the scroll position.
 * Planning changes are the exception and only switch the trash button. A flag held during a
 * rebuild stops another from starting inside it.
 */
#include "Applications/LeftoverDetail.h"

#include "Applications/DetailParts.h"
#include "Applications/FootprintTexts.h"
#include "Applications/LeftoverTable.h"
#include "Design/StyledButton.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"
#include "Design/WrappedText.h"
#include "Model/CleanupModelInterface.h"
#include "Model/DesktopServices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brevanto {

using namespace DetailParts;

LeftoverDetail::LeftoverDetail(ApplicationsModel& model, CleanupModelInterface& cleanup,
                               std::shared_ptr<DesktopServices> desktop, ByteUnitStyle unitStyle,
                               QWidget* parent)
    : QScrollArea(parent)
    , model_(model)
    , cleanup_(cleanup)
    , desktop_(std::move(desktop))
    , unitStyle_(unitStyle) {
    setUpPane(*this, QStringLiteral("applications.leftoverDetail"));
    // The three signals must share one signature, as the list is deduced as a single pointer type.
    // Each can change what is drawn: the record itself, its size, or the sign that it is being
    // measured.
    for (auto changed : {&ApplicationsModel::snapshotChanged, &ApplicationsModel::measurementsChanged,
                         &ApplicationsModel::measuringChanged})
        connect(&model_, changed, this, &LeftoverDetail::rebuild);
    // Only the button's enabled state depends on planning, so it is found by its object name and
    // switched in place. The name must match the one set in rebuild. With no leftover shown there
    // is no button, and nothing happens.
    connect(&cleanup_, &CleanupModelInterface::isPlanningChanged, this, [this] {
        if (QWidget* trash = widget()
                                 ? widget()->findChild<QWidget*>(QStringLiteral("applications.leftoverTrash"))
                                 : nullptr)
            trash->setEnabled(!cleanup_.isPlanning());
    });
    // No path is set yet, so this first pass puts an empty page in the pane.
    rebuild();
}

LeftoverDetail::~LeftoverDetail() = default;

void LeftoverDetail::setLeftover(std::optional<RawPath> path) {
    // Choosing the same leftover again keeps the reader's scroll position and asks for no new
    // measurement.
    if (path == path_)
        return;
    path_ = std::move(path);
    rebuild();
    // This must follow the rebuild, which puts the new content at the old scroll position; another
    // leftover should start at its top.
    verticalScrollBar()->setValue(0);
    // The table's measuring may hold it already: the page model then starts nothing.
    if (path_)
        model_.measure({*path_});
}

void LeftoverDetail::setUnitStyle(ByteUnitStyle style) {
    unitStyle_ = style;
    rebuild();
}

// A palette change that arrives while content is being built is ignored, so it cannot nest a
// second rebuild.
void LeftoverDetail::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !rebuilding_)
        rebuild();
}

// Gives nothing when no path is chosen, when there is no snapshot yet, or when the newest snapshot
// no longer lists the path; the pane then goes blank while the path is kept, so the leftover
// reappears if a later snapshot lists it. The record is returned as a copy and does not depend on
// the snapshot's lifetime.
std::optional<OrphanCandidate> LeftoverDetail::shown() const {
    if (!path_ || !model_.snapshot())
        return std::nullopt;
    for (const OrphanCandidate& leftover : model_.snapshot()->orphans)
        if (leftover.path == *path_)
            return leftover;
    return std::nullopt;
}

// The widget is returned without a parent; adding it to the content's layout gives it one, and
// with it an owner. With no lines only the title remains.
QWidget* LeftoverDetail::section(const QString& title, const QStringList& lines) {
    auto* widget = new QWidget();
    widget->setObjectName(QStringLiteral("applications.leftoverSection"));
    widget->setAccessibleName(title);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(new WrappedText(title, Typography::font(TextStyle::subheadline, QFont::DemiBold)));
    for (const QString& line : lines) {
        auto* bullet = new WrappedText(QStringLiteral("• ") + line, Typography::font(TextStyle::caption));
        bullet->setObjectName(QStringLiteral("line"));
        column->addWidget(bullet);
    }
    return widget;
}

void LeftoverDetail::rebuild() {
    if (rebuilding_)
        return;
    // Set before the first widget is made and cleared after the content is swapped. A return added
    // between the two would leave the flag set and block every later rebuild.
    rebuilding_ = true;
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // Without a leftover the page holds nothing but the stretch, which clears what was shown
    // before.
    if (std::optional<OrphanCandidate> leftover = shown()) {
        auto* title =
            symbolLabel(std::string(FootprintTexts::kindSymbol(leftover->kind)), renderedName(leftover->path),
                        Typography::font(TextStyle::headline), TextColor::primary());
        title->findChild<WrappedText*>(QStringLiteral("text"))->setMaximumLines(3);
        title->setObjectName(QStringLiteral("applications.leftoverName"));
        column->addWidget(title);

        auto* facts = new QVBoxLayout();
        facts->setSpacing(4);
        facts->addWidget(factRow(QStringLiteral("Kind"),
                                 FootprintTexts::shown(FootprintTexts::kindLabel(leftover->kind))));
        facts->addWidget(
            factRow(QStringLiteral("Identifier"), QString::fromStdString(leftover->bundleIdentifier), true));
        facts->addWidget(
            factRow(QStringLiteral("Confidence"), LeftoverRows::confidenceText(leftover->confidence)));
        facts->addWidget(factRow(QStringLiteral("Size"),
                                 FootprintTexts::leftoverSizeText(leftover->path, model_.measuring(),
                                                                  model_.measurements(), unitStyle_)));
        column->addLayout(facts);
        column->addWidget(selectableText(QString::fromStdString(leftover->path.displayString()),
                                         Typography::font(TextStyle::caption), TextColor::secondary()));

        // The buttons go onto a second line where the pane is narrow.
        auto* buttonRow = new QWidget();
        buttonRow->setObjectName(QStringLiteral("applications.leftoverButtons"));
        auto* buttons = new WrapLayout(8, 8, buttonRow);
        buttons->addWidget(revealButton(leftover->path, desktop_, false));
        auto* trash = new StyledButton(QStringLiteral("Move to Trash…"), SecondaryButtonStyle{});
        trash->setObjectName(QStringLiteral("applications.leftoverTrash"));
        // The signal reports changes only, so a button rebuilt in the middle of planning has to
        // take its state from the model here.
        trash->setEnabled(!cleanup_.isPlanning());
        // The record is captured by value because the local copy is gone once rebuild returns,
        // long before a click. The review therefore gets the record that was on screen when the
        // button was made.
        connect(trash, &QAbstractButton::clicked, this,
                [this, candidate = *leftover] { cleanup_.reviewLeftover(candidate); });
        buttons->addWidget(trash);
        column->addWidget(buttonRow);

        // The reasons and caveats are stored as standard strings; this converts them for the two
        // sections, in their order.
        auto lines = [](const std::vector<std::string>& texts) {
            QStringList list;
            for (const std::string& t : texts)
                list.append(QString::fromStdString(t));
            return list;
        };
        column->addWidget(section(QStringLiteral("Why it looks left over"), lines(leftover->reasons)));
        column->addWidget(section(QStringLiteral("Before removing it"), lines(leftover->caveats)));
        column->addWidget(
            new WrappedText(text(footer), Typography::font(TextStyle::caption), TextColor::secondary()));
    }
    // The stretch takes up spare height, so a short page stays at the top of the pane.
    column->addStretch(1);
    // The swap happens with the flag still set, so events it causes in this pane cannot begin
    // another rebuild.
    replaceContent(*this, content);
    rebuilding_ = false;
}

} // namespace brevanto
