#pragma once
// The location outline of the "All locations" browser: the filtered group tree drawn
// with `SystemDataRow`, one selection, and an empty state over it. It remembers the
// selected id and the opened rows by id, so that a new report keeps both; an id the new
// report lacks stays remembered and matches again when a later report holds it.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SystemDataItem.h"

#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QStackedWidget;
class QTreeView;

namespace brevanto {

class EmptyState;
class SystemDataOutlineModel;

class LocationsOutline final : public QWidget {
    Q_OBJECT

public:
    explicit LocationsOutline(QWidget* parent = nullptr);

    /// Shows `groups`; when there are none, the panel for a search without results when
    /// `filter` is set, else "No Items".
    void show(std::vector<SystemDataItem> groups, const QString& filter, ByteUnitStyle style);
    const std::optional<std::string>& selectedID() const { return selectedID_; }
    /// Selects the row of this id, opening the rows above it (none clears the selection).
    void select(const std::optional<std::string>& id);

    QTreeView* tree() const { return tree_; }
    SystemDataOutlineModel* model() const { return model_; }
    EmptyState* emptyState() const { return empty_; }
    bool showsEmptyState() const;

signals:
    /// The user selected another row.
    void selectionChanged();

private:
    void restore();

    std::optional<std::string> selectedID_;
    std::set<std::string> expandedIDs_;
    bool restoring_ = false;
    QStackedWidget* stack_ = nullptr;
    QTreeView* tree_ = nullptr;
    SystemDataOutlineModel* model_ = nullptr;
    EmptyState* empty_ = nullptr;
};

} // namespace brevanto
