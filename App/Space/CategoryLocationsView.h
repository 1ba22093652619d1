#pragma once
// Where a space category lies on disk, under the guidance of a category line in the
// Space page's detail pane: "Where", one row per folder of the category with the size
// the scan measured there and a button that opens it in the Explorer (or "Not in scan"),
// and a note that folder sizes include their subfolders. When the scan could not read
// items of the category, "Could not be read (<count>)" follows with the first 20 such
// places and, when there are more, a pointer to Scan Coverage.
//
// It loads its two lists once, when first shown: the locations, then, only when the
// line counts unreadable items, the unreadable places. Until they arrive the lists are
// empty. The detail pane makes a new one for every line it shows.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SpaceCategory.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace brevanto {

class AppModel;
class SpaceRequests;
class WrappedText;
struct CategoryLocation;
struct UnreadableLocations;

class CategoryLocationsView final : public QWidget {
    Q_OBJECT

public:
    CategoryLocationsView(SpaceRequests& requests, ByteUnitStyle style, SpaceCategory category,
                          std::int64_t unreadableItems, QWidget* parent = nullptr);
    ~CategoryLocationsView() override;

    SpaceCategory category() const { return category_; }
    std::int64_t unreadableItems() const { return unreadableItems_; }
    /// A new count for the same line: the heading follows, the lists stay as loaded.
    void setUnreadableItems(std::int64_t count);
    /// The sizes follow; the lists stay as loaded.
    void setUnitStyle(ByteUnitStyle style);

    /// Whether the loading has started, and the lists as loaded so far.
    bool hasStartedLoading() const { return started_; }
    const std::vector<CategoryLocation>& locations() const;
    const UnreadableLocations& unreadable() const;

signals:
    /// Each of the two lists arrived.
    void locationsLoaded();
    void unreadableLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct State;
    void load();
    void rebuildLocations();
    void rebuildUnreadable();

    SpaceRequests& requests_;
    ByteUnitStyle style_;
    SpaceCategory category_;
    std::int64_t unreadableItems_;
    bool started_ = false;
    std::unique_ptr<State> state_;
    QVBoxLayout* locationRows_ = nullptr;
    QWidget* unreadableBlock_ = nullptr;
    WrappedText* unreadableHeading_ = nullptr;
    QVBoxLayout* unreadableRows_ = nullptr;
    WrappedText* moreNote_ = nullptr;
};

} // namespace brevanto
