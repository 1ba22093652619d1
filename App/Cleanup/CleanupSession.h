#pragma once
// One review on the cleanup sheet: the plan as it was made, the items the user left out,
// the lines shown above it, where the job stands and, once it ended, its receipt or why
// it could not run. The plan never changes after the review opens.

#include "Model/CleanupModelInterface.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Uuid.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace brevanto {

struct CleanupSession {
    /// Reviewing; running with the items handled so far and the plan's item count
    /// (deselected ones included); finished.
    struct Stage {
        CleanupModelInterface::Stage kind = CleanupModelInterface::Stage::reviewing;
        std::int64_t done = 0;
        std::int64_t total = 0;

        static Stage reviewing() { return {}; }
        static Stage running(std::int64_t done, std::int64_t total) {
            return {CleanupModelInterface::Stage::running, done, total};
        }
        static Stage finished() { return {CleanupModelInterface::Stage::finished, 0, 0}; }
        bool is(CleanupModelInterface::Stage other) const { return kind == other; }

        bool operator==(const Stage&) const = default;
    };

    Uuid id{}; // fresh for every review
    CleanupPlan plan{};
    /// What lay at each refused path when the plan was made, in the order of
    /// `plan.blocked`; absent where nothing could be looked at.
    std::vector<std::optional<NodeKind>> blockedKinds{};
    std::set<std::int64_t> excluded{}; // the ids of the items left out
    QStringList guidance{};
    Stage stage{};
    /// Closes by itself when the job moved every item the user kept selected.
    bool closesWhenDone = false;
    std::optional<CleanupReceipt> receipt{};
    std::optional<QString> error{};

    bool isSelected(const CleanupItem& item) const { return !excluded.contains(item.id); }
    /// The items not left out, in plan order.
    std::vector<CleanupItem> selectedItems() const;
    /// Their measured bytes, each file-system object (device and inode) counted once; an
    /// unmeasured item adds 0.
    std::int64_t selectedBytes() const;
    /// A selected item is unmeasured or only partly measured; false for no selection.
    bool selectedBytesIsLowerBound() const;

    bool operator==(const CleanupSession&) const = default;
};

} // namespace brevanto
