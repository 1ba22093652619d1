#pragma once
// The list of installed applications on the Applications page: the rows the page's model
// lists, sortable by Name and Size (largest first when it opens), single selection bound
// to the model's selected application by its bundle path, kept across every rebuild of
// the rows. "No applications match." over an empty list.

#include "Applications/ApplicationsModel.h"
#include "Applications/PathTable.h"
#include "StorageDomain/ByteFormatting.h"

namespace brevanto {

class ApplicationRows;

class ApplicationTable final : public PathTable {
    Q_OBJECT

public:
    static constexpr std::string_view emptyText = "No applications match.";

    ApplicationTable(ApplicationsModel& model, ByteUnitStyle unitStyle, QWidget* parent = nullptr);
    ~ApplicationTable() override;

    void setUnitStyle(ByteUnitStyle style);

    ApplicationRows* rows() const { return rows_; }

private:
    ApplicationRows* rows_ = nullptr;
};

} // namespace brevanto
