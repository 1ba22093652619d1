/*
 * Shows the rows from InvestigationRules::summaryRows above a fixed caveat and a divider. The
 * usage is fixed at construction, while the previous gap and the unit style are read from the
 * model at each rebuild. Signals for those two lead to rebuild, which compares the new rows with
 * the ones on screen and replaces the row widgets when they differ.
 */
#include "Coverage/InvestigationSummary.h"

#include "Coverage/CoverageTexts.h"
#include "Design/Divider.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brevanto {

namespace {

using Look = InvestigationRules::SummaryRow::Look;

// Builds the row without a parent; the layout it is added to gives it one and with that an owner.
QWidget* labelledRow(const InvestigationRules::SummaryRow& row) {
    QFont::Weight weight = row.look == Look::emphasised ? QFont::DemiBold : QFont::Normal;
    TextColor color = row.look == Look::secondary ? TextColor::secondary() : TextColor::primary();
    auto* widget = new QWidget();
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* label = new WrappedText(row.label, Typography::font(TextStyle::callout, weight), color);
    auto* value = new WrappedText(row.value, Typography::font(TextStyle::callout, weight, true), color);
    value->setTextAlignment(Qt::AlignRight);
    // The label takes the spare width, which keeps the value against the right edge.
    line->addWidget(label, 1);
    line->addWidget(value, 0);
    widget->setAccessibleName(row.label + QStringLiteral(": ") + row.value);
    return widget;
}

} // namespace

InvestigationSummary::InvestigationSummary(AppModel& model, OverviewUsage usage, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , usage_(std::move(usage)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    rowsBox_ = new QWidget();
    auto* rows = new QVBoxLayout(rowsBox_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    column->addWidget(rowsBox_);
    caveat_ = new WrappedText(CoverageTexts::qt(InvestigationRules::caveat),
                              Typography::font(TextStyle::callout), TextColor::secondary());
    column->addWidget(caveat_);
    column->addWidget(new Divider());
    column->addStretch(1);

    // A change to either input recomputes all rows, since both can alter their texts.
    connect(&model_, &AppModel::unitStyleChanged, this, &InvestigationSummary::rebuild);
    connect(&model_.overview(), &OverviewModel::previousGapChanged, this, &InvestigationSummary::rebuild);
    rebuild();
}

void InvestigationSummary::rebuild() {
    auto rows = InvestigationRules::summaryRows(usage_, model_.overview().previousGap(), model_.unitStyle());
    // built_ lets the first call through even when there are no rows: the new list would equal the
    // empty rows_, and the box would never be hidden.
    if (rows == rows_ && built_)
        return;
    rows_ = std::move(rows);
    built_ = true;
    QLayout* box = rowsBox_->layout();
    // takeAt hands the item over to the caller, and deleting an item does not delete its widget,
    // so both are deleted here.
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& row : rows_)
        box->addWidget(labelledRow(row));
    rowsBox_->setVisible(!rows_.empty());
}

} // namespace brevanto
