#pragma once
// The breakdown as the Space page's tree shows it: each disk's tree of lines, then the
// sections of disk-image containers, other containers and scanned volumes no line
// matches, under a heading each. Lines are selectable by their identifier; headings and
// unmatched volumes are not, and the volumes have no children. A guidance filter leaves
// out the category lines of other guidance, with everything below them.
//
// Setting the breakdown, the filter or the unit style resets the model; the view then
// restores its selection and open lines by identifier.

#include "StorageAccounting/SpaceBreakdown.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SpaceCategory.h"

#include <QAbstractItemModel>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

class SpaceBreakdownModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum class RowKind { line, section, volume };
    enum Role {
        /// The line's identifier as a QString; none for other rows.
        IDRole = Qt::UserRole + 1,
        /// The `RowKind` as an int.
        RowKindRole,
        /// The size text: the line's formatted bytes, or the volume's allocated bytes.
        SizeTextRole,
    };

    explicit SpaceBreakdownModel(QObject* parent = nullptr);
    ~SpaceBreakdownModel() override;

    /// `roots`: those of the scan the breakdown rests on, which name the folders it
    /// measured on volumes no line matches.
    void setBreakdown(std::optional<SpaceBreakdown> breakdown, std::vector<ScanRoot> roots = {});
    const std::optional<SpaceBreakdown>& breakdown() const { return breakdown_; }
    void setGuidance(std::optional<SpaceCategoryPolicy> guidance);
    std::optional<SpaceCategoryPolicy> guidance() const { return guidance_; }
    void setUnitStyle(ByteUnitStyle style);
    ByteUnitStyle unitStyle() const { return style_; }

    RowKind rowKind(const QModelIndex& index) const;
    /// The line of a line row; null for the other rows.
    const SpaceLine* line(const QModelIndex& index) const;
    /// The usage of an unmatched volume's row; null for the other rows.
    const VolumeUsage* volume(const QModelIndex& index) const;
    /// What the share bar of a line row is drawn against: its top-level line's bytes.
    std::int64_t total(const QModelIndex& index) const;
    /// The row of a listed line; invalid when no listed line has the identifier.
    QModelIndex indexOf(const std::string& id) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node;
    void rebuild();
    Node* node(const QModelIndex& index) const;
    void addLine(Node* parent, const SpaceLine& line, std::int64_t total);
    Node* add(Node* parent, Node node);

    std::optional<SpaceBreakdown> breakdown_;
    std::vector<ScanRoot> roots_;
    std::optional<SpaceCategoryPolicy> guidance_;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Node*> top_;
};

} // namespace brevanto
