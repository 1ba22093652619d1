#pragma once
// The list of installed applications on the Applications page: the rows the page's model
// lists, sortable by Name and Size (largest first when it opens), single selection bound
// to the model's selected application by its bundle path, kept across every rebuild of
// the rows. "No applications match." over an empty list.

#include "Applications/ApplicationsModel.h"
#include "StorageDomain/ByteFormatting.h"

#include <QTableView>

namespace brevanto {

class ApplicationRows;
class ApplicationSortModel;
class FittedColumns;

class ApplicationTable final : public QTableView {
    Q_OBJECT

public:
    static constexpr std::string_view emptyText = "No applications match.";

    ApplicationTable(ApplicationsModel& model, ByteUnitStyle unitStyle, QWidget* parent = nullptr);
    ~ApplicationTable() override;

    void setUnitStyle(ByteUnitStyle style);

    ApplicationRows* rows() const { return rows_; }
    ApplicationSortModel* sorted() const { return sorted_; }
    /// The bundle paths in the order shown.
    std::vector<RawPath> shownPaths() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restoreSelection();

    ApplicationsModel& model_;
    ApplicationRows* rows_ = nullptr;
    ApplicationSortModel* sorted_ = nullptr;
    FittedColumns* fitted_ = nullptr;
    bool restoring_ = false;
};

} // namespace brevanto
