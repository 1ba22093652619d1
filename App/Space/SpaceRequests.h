#pragma once
// What the Space page asks of the application besides the fields it reads: a fresh
// reading of the space figures, the locations of a category with their nodes in the
// page's scan, the places of a category that scan could not read, showing a node in the
// Explorer, and opening the investigation on the Overview. A seam, so that view tests
// answer and hold these calls themselves.

#include "Model/Page.h"
#include "Model/SpaceLocations.h"
#include "StorageDomain/SpaceCategory.h"

#include <QFuture>
#include <cstdint>
#include <vector>

namespace brevanto {

class SpaceRequests {
public:
    virtual ~SpaceRequests() = default;

    /// The layout again, reconciled with the newest scan of the startup disk.
    virtual QFuture<void> refreshSpace() = 0;
    /// Never fails: without an index or a scan the locations have no nodes.
    virtual QFuture<std::vector<CategoryLocation>> categoryLocations(SpaceCategory category) = 0;
    /// Never fails: (empty, false) without an index or a scan.
    virtual QFuture<UnreadableLocations> unreadableLocations(SpaceCategory category, std::int64_t limit) = 0;
    /// Shows a node of the page's scan on the Explorer page.
    virtual QFuture<void> showInExplorer(std::int64_t nodeID) = 0;
    /// Opens the investigation of the unexplained space and shows the Overview page.
    virtual void investigateOnOverview() = 0;
};

/// The requests answered by the application model: `Model` is `AppModel`, which has
/// these operations of its own.
template <class Model>
class ModelSpaceRequests final : public SpaceRequests {
public:
    explicit ModelSpaceRequests(Model& model)
        : model_(model) {}

    QFuture<void> refreshSpace() override { return model_.refreshSpace(); }
    QFuture<std::vector<CategoryLocation>> categoryLocations(SpaceCategory category) override {
        return model_.categoryLocations(category);
    }
    QFuture<UnreadableLocations> unreadableLocations(SpaceCategory category, std::int64_t limit) override {
        return model_.unreadableLocations(category, limit);
    }
    QFuture<void> showInExplorer(std::int64_t nodeID) override { return model_.showInExplorer(nodeID); }
    /// The investigation opens first, so that the Overview shows it opened.
    void investigateOnOverview() override {
        model_.overview().setInvestigationExpanded(true);
        if (model_.page() != Page::overview)
            model_.setPage(Page::overview);
    }

private:
    Model& model_;
};

} // namespace brevanto
