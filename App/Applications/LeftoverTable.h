#pragma once
// The leftovers of removed applications on the Applications page: a table of Item (the
// kind's icon, the name over the kind), Confidence and Size, sortable by each, High
// before Medium when it opens; single selection bound to the page model's selected
// leftover by its path. It asks the page model to measure the listed leftovers when it
// first comes on screen and after each new inventory snapshot (by its time), not when
// the filter alone changes. "No leftovers found." over an empty list.

#include "Applications/ApplicationsModel.h"
#include "Applications/PathTable.h"
#include "StorageDomain/ByteFormatting.h"

#include <QAbstractTableModel>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto {

struct LeftoverRow {
    OrphanCandidate leftover;
    std::optional<ItemMeasurement> measurement;
    QString name;
    QString kind;
    QString sizeText;
    bool sizeSecondary = true;

    const RawPath& id() const { return leftover.path; }
    int confidenceKey() const { return leftover.confidence == OrphanCandidate::Confidence::high ? 1 : 0; }
    std::int64_t sizeKey() const { return measurement ? measurement->allocatedBytes : -1; }
};

class LeftoverRows final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { item, confidence, size, columnCount_ };
    enum Role {
        pathRole = Qt::UserRole + 1, // the path's bytes (QByteArray)
        keyRole,                     // the sort value of the confidence and size columns
        secondaryRole,
        kindRole,
        symbolRole,
    };

    LeftoverRows(ApplicationsModel& model, ByteUnitStyle unitStyle, QObject* parent = nullptr);

    void setUnitStyle(ByteUnitStyle style);
    const std::vector<LeftoverRow>& rows() const { return rows_; }
    void rebuild();

    static QString confidenceText(OrphanCandidate::Confidence confidence);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ApplicationsModel& model_;
    ByteUnitStyle unitStyle_;
    std::vector<LeftoverRow> rows_;
};

class LeftoverTable final : public PathTable {
    Q_OBJECT

public:
    static constexpr std::string_view emptyText = "No leftovers found.";

    LeftoverTable(ApplicationsModel& model, ByteUnitStyle unitStyle, QWidget* parent = nullptr);
    ~LeftoverTable() override;

    void setUnitStyle(ByteUnitStyle style);
    LeftoverRows* rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void measureIfNew();

    ApplicationsModel& model_;
    LeftoverRows* rows_ = nullptr;
    /// The snapshot time the listed leftovers were last measured for (absent: no snapshot).
    std::optional<std::optional<double>> measured_;
};

} // namespace brevanto
