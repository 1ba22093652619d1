#pragma once
// What the Overview's cleanup card reads of the cleanup rules' page model: the last
// detection's results and totals per group, and how many items the user staged. Qt Core
// only, so that the page model need not know the Overview's widgets.

#include "StorageDomain/Date.h"
#include "StorageDomain/PolicyModels.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace brevanto {

/// The cleanup rules' last detection.
class CleanupSummarySource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Absent until the first detection has finished.
    virtual std::optional<Date> detectedAt() const = 0;
    /// The group's results that found something, in rule order.
    virtual std::vector<CleanupRuleResult> results(CleanupRule::Group group) const = 0;
    /// The group's allocated bytes, and whether any result is a lower bound.
    virtual std::pair<std::int64_t, bool> total(CleanupRule::Group group) const = 0;
    /// The items the user put on the Cleanup list.
    virtual std::int64_t stagedCount() const = 0;
    /// Runs the rules unless a detection runs already.
    virtual void detect() = 0;

signals:
    /// Any of the figures above changed.
    void changed();
};

} // namespace brevanto
