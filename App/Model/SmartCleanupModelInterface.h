#pragma once
// What the application model uses of the Cleanup page's model (rule findings, staged
// items and the automatic-cleanup schedule).

#include "Model/CleanupReceiptSummary.h"
#include "StorageDomain/RawPath.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace brevanto {

class SmartCleanupModelInterface : public QObject {
    Q_OBJECT

public:
    /// A path to stage with its allocated bytes, when known.
    using StagedPath = std::pair<RawPath, std::optional<int64_t>>;

    using QObject::QObject;

    /// Drops the moved paths from rule results, staged items and selection, and
    /// refreshes the free-space figure.
    virtual void cleanupFinished(const CleanupReceiptSummary& receipt) = 0;
    /// The items the user added to the Cleanup list from other pages, in the order added.
    virtual const std::vector<StagedPath>& staged() const = 0;
    /// Adds the paths not yet staged to the staged list and selects them.
    virtual void stage(std::vector<StagedPath> paths) = 0;
    /// Takes the path off the staged list (and unticks it); nothing on disk changes.
    virtual void unstage(const RawPath& path) = 0;
    /// Starts the automatic-cleanup timer unless it runs.
    virtual void startScheduler() = 0;
    /// How many items the Cleanup list holds.
    int64_t stagedCount() const { return static_cast<int64_t>(staged().size()); }

signals:
    void stagedChanged();
};

} // namespace brevanto
