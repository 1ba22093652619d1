/*
 * Puts together the application list: the rows, the sort proxy over them and the callbacks through
 * which the base class reads and writes the model's selected path. The selection is held by the
 * model, and a change made there comes back through selectedAppChanged.
 */
#include "Applications/ApplicationTable.h"

#include "Applications/AppNameCell.h"
#include "Applications/ApplicationRows.h"
#include "Applications/ApplicationSortModel.h"
#include "Overview/TableCells.h"

#include <array>

namespace brevanto {

namespace {

constexpr std::array<TableCells::ColumnWidth, 2> columnWidths{{{160, 260}, {64, 80, 110}}};

} // namespace

ApplicationTable::ApplicationTable(ApplicationsModel& model, ByteUnitStyle unitStyle, QWidget* parent)
    : PathTable(new ApplicationRows(model, unitStyle), new ApplicationSortModel(), ApplicationRows::pathRole,
                columnWidths, ApplicationRows::name, AppNameCell::rowHeight(),
                QString::fromUtf8(emptyText.data(), static_cast<qsizetype>(emptyText.size())),
                {[&model] { return model.selectedApp(); },
                 [&model](std::optional<RawPath> path) { model.setSelectedApp(std::move(path)); }},
                parent) {
    // The cast holds because the base was given an ApplicationRows as its source just above.
    rows_ = static_cast<ApplicationRows*>(sorted()->sourceModel());
    setObjectName(QStringLiteral("applications.table"));
    setAccessibleName(QStringLiteral("Applications"));
    setItemDelegate(new AppNameCell(this));
    connect(&model, &ApplicationsModel::selectedAppChanged, this, &ApplicationTable::restoreSelection);
    // The signal reports later changes only, so a selection made before the table existed is
    // applied here.
    restoreSelection();
}

ApplicationTable::~ApplicationTable() = default;

void ApplicationTable::setUnitStyle(ByteUnitStyle style) {
    rows_->setUnitStyle(style);
}

} // namespace brevanto
