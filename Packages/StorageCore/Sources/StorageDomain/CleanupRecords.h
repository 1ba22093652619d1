#pragma once
// Records of the cleanup engine that the shared interfaces and the weekly given-back
// totals use: plans, confirmations and receipts, with the few fields read outside the
// engine. The engine defines the rest of them.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace brevanto {

/// The state of a file-system object when a cleanup item was planned.
struct ObjectState {
    FileIdentity identity{};

    bool operator==(const ObjectState&) const = default;
};

/// One item of a cleanup plan.
struct CleanupItem {
    ObjectState expected{};
    std::optional<std::int64_t> measuredBytes{}; // allocated bytes when planned
    bool measurementComplete = false;            // false: `measuredBytes` is a lower bound

    bool operator==(const CleanupItem&) const = default;
};

/// A reviewed cleanup plan; the executor's first argument.
struct CleanupPlan {
    bool operator==(const CleanupPlan&) const = default;
};

/// The approval of one plan; the executor's second argument.
struct CleanupConfirmation {
    bool operator==(const CleanupConfirmation&) const = default;
};

/// What happened to one plan item.
struct ItemOutcome {
    struct MovedToTrash {
        RawPath trash; // the Trash folder it went into
        bool operator==(const MovedToTrash&) const = default;
    };
    struct Skipped {
        bool operator==(const Skipped&) const = default;
    };
    struct Failed {
        bool operator==(const Failed&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };

    std::variant<MovedToTrash, Skipped, Failed, Unknown> value{};

    bool isMoved() const { return std::holds_alternative<MovedToTrash>(value); }
    bool operator==(const ItemOutcome&) const = default;
};

/// The result of one attempt to put an item back.
struct RestoreOutcome {
    struct Restored {
        RawPath path; // back at its original path
        bool operator==(const Restored&) const = default;
    };
    struct RestoredAs {
        RawPath path; // back in its folder under another name
        bool operator==(const RestoredAs&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    struct Failed {
        bool operator==(const Failed&) const = default;
    };

    std::variant<Restored, RestoredAs, Unavailable, Failed> value{};

    /// True when the item is back, under its own name or another.
    bool didRestore() const {
        return std::holds_alternative<Restored>(value) || std::holds_alternative<RestoredAs>(value);
    }
    bool operator==(const RestoreOutcome&) const = default;
};

/// The record of one cleanup job, rebuilt from its journal.
struct CleanupReceipt {
    /// One plan item and what became of it.
    struct Entry {
        CleanupItem item;
        std::optional<ItemOutcome> outcome; // absent: no result was recorded
        std::vector<RestoreOutcome> restores;

        bool operator==(const Entry&) const = default;
    };

    Date startedAt{};
    bool isScheduled = false;
    std::vector<Entry> entries{};

    bool operator==(const CleanupReceipt&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ObjectState> {
    size_t operator()(const brevanto::ObjectState& s) const noexcept {
        return brevanto::hashValues(s.identity);
    }
};
template <>
struct std::hash<brevanto::CleanupItem> {
    size_t operator()(const brevanto::CleanupItem& i) const noexcept {
        return brevanto::hashValues(i.expected, i.measuredBytes, i.measurementComplete);
    }
};
template <>
struct std::hash<brevanto::CleanupPlan> {
    size_t operator()(const brevanto::CleanupPlan&) const noexcept { return 0; }
};
template <>
struct std::hash<brevanto::CleanupConfirmation> {
    size_t operator()(const brevanto::CleanupConfirmation&) const noexcept { return 0; }
};
template <>
struct std::hash<brevanto::ItemOutcome> {
    size_t operator()(const brevanto::ItemOutcome& o) const noexcept {
        if (const auto* moved = std::get_if<brevanto::ItemOutcome::MovedToTrash>(&o.value))
            return brevanto::hashValues(o.value.index(), moved->trash);
        return brevanto::hashValues(o.value.index());
    }
};
template <>
struct std::hash<brevanto::RestoreOutcome> {
    size_t operator()(const brevanto::RestoreOutcome& o) const noexcept {
        if (const auto* r = std::get_if<brevanto::RestoreOutcome::Restored>(&o.value))
            return brevanto::hashValues(o.value.index(), r->path);
        if (const auto* r = std::get_if<brevanto::RestoreOutcome::RestoredAs>(&o.value))
            return brevanto::hashValues(o.value.index(), r->path);
        return brevanto::hashValues(o.value.index());
    }
};
template <>
struct std::hash<brevanto::CleanupReceipt::Entry> {
    size_t operator()(const brevanto::CleanupReceipt::Entry& e) const noexcept {
        return brevanto::hashValues(e.item, e.outcome, e.restores);
    }
};
template <>
struct std::hash<brevanto::CleanupReceipt> {
    size_t operator()(const brevanto::CleanupReceipt& r) const noexcept {
        return brevanto::hashValues(r.startedAt, r.isScheduled, r.entries);
    }
};
