/*
 * Shows a receipt's summary as a column of widgets that rebuild() throws away and makes again
 * whenever the receipt, the recovery measurements or the unit style changes. addMeasurement() adds
 * the readings that belong to the receipt, and the buttons pass their clicks on to the cleanup
 * model. The receipt is held by pointer and read again on each rebuild, which a signal can start
 * at any time, so it must stay alive until another, or none, is set.
 */
#include "Cleanup/ReceiptSummary.h"

#include "Cleanup/CleanupListView.h"
#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Design/Icons.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/ModelTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace brevanto {

namespace {

QWidget* symbolLine(std::string symbol, const QString& words, TextColor symbolColor, TextColor textColor) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont font = Typography::font(TextStyle::callout);
    // Held to the top so that the symbol stays beside the first line when the words wrap.
    row->addWidget(new SymbolImage(std::move(symbol), Icons::edge(font), symbolColor), 0, Qt::AlignTop);
    row->addWidget(new WrappedText(words, font, textColor), 1);
    return line;
}

/// The application's own button, whose focus ring shows in either appearance; Return
/// belongs to the sheet's own button.
StyledButton* button(const QString& title) {
    return new StyledButton(title, SecondaryButtonStyle{});
}

QHBoxLayout* leading(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(widget);
    // The stretch takes the spare width, so the widget keeps its own size at the leading edge.
    row->addStretch(1);
    return row;
}

} // namespace

ReceiptSummary::ReceiptSummary(const AppModel& app, CleanupModel& cleanup, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , cleanup_(cleanup) {
    setObjectName(QStringLiteral("cleanup.receiptSummary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(static_cast<int>(CleanupListView::horizontalInset), 4,
                               static_cast<int>(CleanupListView::horizontalInset), 4);
    layout->setSpacing(0);
    // Either signal may come while no receipt is set; rebuild() then just leaves the layout empty.
    connect(&cleanup_, &CleanupModel::recoveryMeasurementsChanged, this, &ReceiptSummary::rebuild);
    connect(&app_, &AppModel::unitStyleChanged, this, &ReceiptSummary::rebuild);
}

void ReceiptSummary::setReceipt(const CleanupReceipt* receipt) {
    receipt_ = receipt;
    rebuild();
}

void ReceiptSummary::rebuild() {
    // The lines are made anew; the old ones go once the event that changed them is over,
    // as one of their buttons may have sent it.
    QLayout* outer = layout();
    while (QLayoutItem* item = outer->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Until it is deleted the old widget is still a child here but no longer laid out, so
            // it would show through the new lines if it were not hidden.
            old->hide();
            old->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it leaves its widget alone.
        delete item;
    }
    // Cleared before the early return, so that neither pointer is left on a button about to be
    // deleted, also when the new content has no such button.
    recheck_ = nullptr;
    restoreAll_ = nullptr;
    if (!receipt_)
        return;
    const CleanupReceipt& receipt = *receipt_;
    const ByteUnitStyle style = app_.unitStyle();

    // All lines go into one widget, so the next rebuild has a single item to remove. A button row
    // added straight to the outer layout would be a layout item without a widget, and the loop
    // above would leave its button behind.
    auto* content = new QWidget(this);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    // An interruption takes precedence: a receipt with both flags set shows only that line.
    if (receipt.wasInterrupted)
        lines->addWidget(
            symbolLine("exclamationmark.triangle", CleanupViewTexts::shown(CleanupViewTexts::interruptedLine),
                       TextColor::role(PlatformColor::orange), TextColor::role(PlatformColor::orange)));
    else if (receipt.cancelled)
        lines->addWidget(symbolLine("stop.circle", CleanupViewTexts::shown(CleanupViewTexts::cancelledLine),
                                    TextColor::secondary(), TextColor::primary()));
    lines->addWidget(
        new StatRow(QStringLiteral("Moved to the Trash"), CleanupViewTexts::movedSummary(receipt, style)));
    for (const SpaceObservation& observation : receipt.space)
        lines->addWidget(new StatRow(CleanupViewTexts::freeSpaceLabel(observation),
                                     CleanupViewTexts::observedChange(observation, style)));
    lines->addWidget(new WrappedText(CleanupViewTexts::shown(CleanupViewTexts::trashStillUsesSpace),
                                     Typography::font(TextStyle::caption), TextColor::secondary()));
    addMeasurement(*lines);

    // With nothing in the Trash there is no button, and restoreAll_ stays null.
    if (const std::int64_t inTrash = CleanupViewTexts::inTrashCount(receipt); inTrash > 0) {
        restoreAll_ = button(CleanupViewTexts::restoreAllTitle(inTrash));
        restoreAll_->setObjectName(QStringLiteral("cleanup.restoreAll"));
        // The job's id is copied into the handler, as the reference to the receipt ends with this
        // call, long before a click.
        connect(restoreAll_, &QAbstractButton::clicked, this,
                [cleanup = &cleanup_, job = receipt.id] { cleanup->restore(job, std::nullopt); });
        lines->addLayout(leading(restoreAll_));
    }
    outer->addWidget(content);
}

void ReceiptSummary::addMeasurement(QVBoxLayout& lines) {
    const std::vector<RecoveryMeasurement>& measurements = cleanup_.recoveryMeasurements();
    // Reads receipt_ unchecked, so this may be called only after rebuild() has found a receipt.
    // The first measurement with its id is used.
    auto found = std::find_if(measurements.begin(), measurements.end(), [this](const RecoveryMeasurement& m) {
        return m.cleanupReceiptID == receipt_->id;
    });
    if (found == measurements.end())
        return;
    const RecoveryMeasurement& measurement = *found;
    const ByteUnitStyle style = app_.unitStyle();
    auto* block = new QVBoxLayout;
    block->setSpacing(3);
    // What counts is whether there is a reading, not its value: a change of 0 still gets its row,
    // an absent one leaves the row out.
    if (auto change = measurement.observedPhysicalFreeChange())
        block->addWidget(new StatRow(QStringLiteral("Observed free change (OS reading)"),
                                     CleanupViewTexts::signedSize(*change, style)));
    if (auto change = measurement.observedChangeSinceRecheck())
        block->addWidget(new StatRow(QStringLiteral("Observed since emptying the Trash"),
                                     CleanupViewTexts::signedSize(*change, style)));
    // The button is there only until a recheck is recorded; the rebuild after that leaves it out
    // and recheck_ null.
    if (!measurement.recheckedAt) {
        recheck_ = button(CleanupViewTexts::shown(CleanupViewTexts::recheckTitle));
        recheck_->setObjectName(QStringLiteral("cleanup.recheck"));
        recheck_->setToolTip(CleanupViewTexts::shown(CleanupViewTexts::recheckTooltip));
        // The measurement is captured by value, since the model's vector may have changed by the
        // time of the click.
        connect(recheck_, &QAbstractButton::clicked, this,
                [cleanup = &cleanup_, measurement] { cleanup->recheckRecovery(measurement); });
        block->addLayout(leading(recheck_));
    }
    block->addWidget(new WrappedText(CleanupViewTexts::shown(CleanupViewTexts::readingsNote),
                                     Typography::font(TextStyle::caption2), TextColor::secondary()));
    // The block is a layout without a parent until here; joining the lines gives its widgets
    // `content` as their parent.
    lines.addLayout(block);
}

} // namespace brevanto
