#pragma once
// The records of a cleanup: where an item lies, what it looked like when it was
// reviewed, why it is offered, the reviewed plan and its approval, and afterwards what
// became of each item, of each attempt to put one back and of the free space. Plain
// values with a JSON form; the journal stores them in it and the plan's fingerprint is
// computed over it. Time stamps in these forms are seconds since 1970 as a number.

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/Uuid.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brevanto {

// MARK: Before a cleanup

/// A path split into the authorised root it lies under and the plain names below it.
struct ScopedLocation {
    RawPath root{};
    /// The names below the root, outermost first; the last one is the item's own name.
    std::vector<std::string> components{};

    /// The root with every component appended (no doubled "/"); components unchecked.
    RawPath path() const;
    /// The last component; empty when there is none.
    std::string_view name() const;
    /// At least one component, and every one a plain name.
    bool hasValidComponents() const;
    /// Not empty, not "." or "..", at most 255 bytes, no "/" and no NUL; any other
    /// bytes, also bytes that are not UTF-8, are allowed.
    static bool isPlainName(std::string_view name);

    bool operator==(const ScopedLocation&) const = default;
};

/// What one file-system object looked like, read from its status without following it.
struct ObjectState {
    FileIdentity identity{};
    NodeKind kind = NodeKind::file;
    std::uint32_t linkCount = 0;
    std::uint32_t bsdFlags = 0; // the protective flags this system knows, as BSD flag bits
    std::int64_t logicalBytes = 0;
    double modificationTime = 0; // seconds since 1970, nanoseconds as the fraction
    std::uint32_t ownerID = 0;

    bool operator==(const ObjectState&) const = default;
};

/// Why an item is offered for cleanup.
struct CleanupOrigin {
    struct ManualSelection {
        bool operator==(const ManualSelection&) const = default;
    };
    /// A verified duplicate: `keep` is the copy that stays, `extra` this copy.
    struct Duplicate {
        RawPath keep{};
        FileIdentity retained{};
        FileIdentity extra{};
        std::vector<std::uint8_t> digest{}; // the content digest both copies share
        bool operator==(const Duplicate&) const = default;
    };
    struct ApplicationBundle {
        RawPath application{};
        bool operator==(const ApplicationBundle&) const = default;
    };
    struct ApplicationData {
        RawPath application{};
        AssociatedItemKind kind = AssociatedItemKind::bundle;
        bool operator==(const ApplicationData&) const = default;
    };
    struct Leftover {
        std::string bundleIdentifier{};
        bool operator==(const Leftover&) const = default;
    };
    struct Rule {
        std::string id{};
        std::int64_t version = 0;
        bool operator==(const Rule&) const = default;
    };

    std::variant<ManualSelection, Duplicate, ApplicationBundle, ApplicationData, Leftover, Rule> value{};

    bool operator==(const CleanupOrigin&) const = default;
};

/// One item of a plan.
struct CleanupItem {
    std::int64_t id = 0; // its position in the plan, from 0
    ScopedLocation location{};
    /// The folders from the root (included) to the item's parent (included), as seen at review.
    std::vector<FileIdentity> ancestors{};
    ObjectState expected{};
    CleanupOrigin origin{};
    RiskLevel risk = RiskLevel::lowRiskTransient;
    std::optional<std::int64_t> measuredBytes{}; // allocated bytes when planned
    bool measurementComplete = false;            // false: `measuredBytes` is a lower bound
    std::optional<RawPath> mustNotBeRunning{};   // an application that must not run meanwhile
    std::vector<std::string> notes{};

    RawPath path() const { return location.path(); }
    bool operator==(const CleanupItem&) const = default;
};

/// A requested path that a plan cannot include, and why.
struct BlockedItem {
    RawPath path{};
    std::string reason{};

    bool operator==(const BlockedItem&) const = default;
};

/// A reviewed list of items. Its fingerprint (the digest of its canonical JSON text) is
/// computed by the cleanup engine whenever it is needed, never stored here.
struct CleanupPlan {
    Uuid id{};
    Date createdAt{};
    std::int64_t policyVersion = 0; // the protected-path policy it was checked against
    std::string title{};
    std::vector<CleanupItem> items{}; // in the order they are processed
    std::vector<BlockedItem> blocked{};

    /// The items' measured bytes, each object (device and inode) counted once with the
    /// bytes of its first item; an unmeasured item adds 0.
    std::int64_t measuredBytes() const;
    /// Whether any item, repeated objects included, is unmeasured or only partly measured.
    bool measuredBytesIsLowerBound() const;

    bool operator==(const CleanupPlan&) const = default;
};

/// The approval of one plan: which plan, its fingerprint at that moment, and what the
/// user left out.
struct CleanupConfirmation {
    Uuid planID{};
    std::string planDigest{};
    Date confirmedAt{};
    std::set<std::int64_t> excludedItems{};
    bool isScheduled = false; // given by scheduled cleanup, without the user

    bool operator==(const CleanupConfirmation&) const = default;
};

// MARK: After a cleanup

/// Why an item was left alone.
enum class SkipReason {
    deselected,
    cancelled,
    outsideScope,
    protectedLocation,
    missing,
    parentChanged,
    identityChanged,
    contentChanged,
    protectedFlags,
    running,
    trashUnavailable,
    changedDuringMove,
    stoppedAfterError,
};

template <>
struct EnumNames<SkipReason> {
    static constexpr std::array<std::pair<SkipReason, std::string_view>, 13> values{{
        {SkipReason::deselected, "deselected"},
        {SkipReason::cancelled, "cancelled"},
        {SkipReason::outsideScope, "outsideScope"},
        {SkipReason::protectedLocation, "protectedLocation"},
        {SkipReason::missing, "missing"},
        {SkipReason::parentChanged, "parentChanged"},
        {SkipReason::identityChanged, "identityChanged"},
        {SkipReason::contentChanged, "contentChanged"},
        {SkipReason::protectedFlags, "protectedFlags"},
        {SkipReason::running, "running"},
        {SkipReason::trashUnavailable, "trashUnavailable"},
        {SkipReason::changedDuringMove, "changedDuringMove"},
        {SkipReason::stoppedAfterError, "stoppedAfterError"},
    }};
};

// The first case of each outcome is declared outside it: a variant whose first case
// has member initialisers and is nested in a record still being declared cannot be
// default-constructed.

/// Moved into the Trash folder `trash` under `trashName`, which may differ from its own name.
struct ItemMovedToTrash {
    RawPath trash{};
    FileIdentity trashIdentity{};
    std::string trashName{};
    bool operator==(const ItemMovedToTrash&) const = default;
};

/// Back at its original path.
struct ItemRestored {
    RawPath path{};
    bool operator==(const ItemRestored&) const = default;
};

/// What happened to one plan item.
struct ItemOutcome {
    using MovedToTrash = ItemMovedToTrash;
    struct Skipped {
        SkipReason reason = SkipReason::deselected;
        std::string detail{};
        bool operator==(const Skipped&) const = default;
    };
    struct Failed {
        std::int32_t errorCode = 0;
        std::string detail{};
        bool operator==(const Failed&) const = default;
    };
    /// An interrupted move that could not be settled.
    struct Unknown {
        std::string detail{};
        bool operator==(const Unknown&) const = default;
    };

    std::variant<MovedToTrash, Skipped, Failed, Unknown> value{};

    bool isMoved() const { return std::holds_alternative<MovedToTrash>(value); }
    bool operator==(const ItemOutcome&) const = default;
};

/// The result of one attempt to put an item back.
struct RestoreOutcome {
    using Restored = ItemRestored;
    struct RestoredAs {
        RawPath path{}; // back in its folder under another name
        bool operator==(const RestoredAs&) const = default;
    };
    struct Unavailable {
        std::string detail{};
        /// The Trash no longer holds the item (emptied, or moved out of it): nothing is
        /// left to put back.
        bool isGoneFromTrash() const { return detail == goneFromTrash; }
        bool operator==(const Unavailable&) const = default;
    };
    /// Why a restore of an item the Trash no longer holds did nothing.
    static constexpr std::string_view goneFromTrash =
        "It is no longer in the Trash (the Trash was emptied or it was moved).";
    struct Failed {
        std::int32_t errorCode = 0;
        std::string detail{};
        bool operator==(const Failed&) const = default;
    };

    std::variant<Restored, RestoredAs, Unavailable, Failed> value{};

    /// True when the item is back, under its own name or another.
    bool didRestore() const {
        return std::holds_alternative<Restored>(value) || std::holds_alternative<RestoredAs>(value);
    }
    bool operator==(const RestoreOutcome&) const = default;
};

/// The space of one volume before and after a job.
struct SpaceObservation {
    std::optional<std::int64_t> freeBefore{}; // every free block
    std::optional<std::int64_t> freeAfter{};
    RawPath mountPath{};
    std::optional<std::int64_t> availableBefore{}; // the free blocks an ordinary user may use
    std::optional<std::int64_t> availableAfter{};

    /// Available bytes after minus before (positive when space was won); absent unless
    /// both are known. The free figures play no part.
    std::optional<std::int64_t> change() const;

    bool operator==(const SpaceObservation&) const = default;
};

/// The record of one cleanup job, rebuilt from its journal.
struct CleanupReceipt {
    /// One plan item and what became of it.
    struct Entry {
        CleanupItem item{};
        std::optional<ItemOutcome> outcome{}; // absent: no result was recorded
        bool reconciled = false;              // settled afterwards for an interrupted job
        std::vector<RestoreOutcome> restores{};

        /// Moved to the Trash and not put back since (failed attempts do not count), nor
        /// found gone from it by a restore.
        bool isInTrash() const;
        /// Moved to the Trash, and found gone from it by a restore.
        bool isGoneFromTrash() const;
        bool operator==(const Entry&) const = default;
    };

    Uuid id{};
    CleanupPlan plan{};
    Date startedAt{};
    std::optional<Date> finishedAt{};
    bool wasInterrupted = false;
    bool cancelled = false;
    std::vector<Entry> entries{};
    std::vector<SpaceObservation> space{};
    std::vector<std::string> problems{};
    bool isScheduled = false;

    /// How many items were moved to the Trash, restored ones included.
    std::int64_t movedCount() const;
    /// The measured bytes of the moved items, each object counted once; restores do not
    /// reduce it.
    std::int64_t bytesMovedToTrash() const;

    bool operator==(const CleanupReceipt&) const = default;
};

// JSON forms: member names are the field names, absent optionals are left out, a case
// with values is {"case": {labels...}} (an unlabelled value under "_0"), byte strings
// are arrays of numbers and the duplicate digest is base64 text.
void to_json(Json& j, const ScopedLocation& value);
void from_json(const Json& j, ScopedLocation& value);
void to_json(Json& j, const ObjectState& value);
void from_json(const Json& j, ObjectState& value);
void to_json(Json& j, const CleanupOrigin& value);
void from_json(const Json& j, CleanupOrigin& value);
void to_json(Json& j, const CleanupItem& value);
void from_json(const Json& j, CleanupItem& value);
void to_json(Json& j, const BlockedItem& value);
void from_json(const Json& j, BlockedItem& value);
void to_json(Json& j, const CleanupPlan& value);
void from_json(const Json& j, CleanupPlan& value);
void to_json(Json& j, const CleanupConfirmation& value);
void from_json(const Json& j, CleanupConfirmation& value);
void to_json(Json& j, const ItemOutcome& value);
void from_json(const Json& j, ItemOutcome& value);
void to_json(Json& j, const RestoreOutcome& value);
void from_json(const Json& j, RestoreOutcome& value);
void to_json(Json& j, const SpaceObservation& value);
void from_json(const Json& j, SpaceObservation& value);
void to_json(Json& j, const CleanupReceipt::Entry& value);
void from_json(const Json& j, CleanupReceipt::Entry& value);
void to_json(Json& j, const CleanupReceipt& value);
void from_json(const Json& j, CleanupReceipt& value);

/// Standard base64 with padding, and its strict reading (absent for anything else).
std::string base64Encode(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

} // namespace brevanto

template <>
struct std::hash<brevanto::ScopedLocation> {
    size_t operator()(const brevanto::ScopedLocation& l) const noexcept {
        return brevanto::hashValues(l.root, l.components);
    }
};
template <>
struct std::hash<brevanto::ObjectState> {
    size_t operator()(const brevanto::ObjectState& s) const noexcept {
        return brevanto::hashValues(s.identity, s.kind, s.linkCount, s.bsdFlags, s.logicalBytes,
                                    s.modificationTime, s.ownerID);
    }
};
template <>
struct std::hash<brevanto::CleanupOrigin> {
    size_t operator()(const brevanto::CleanupOrigin& o) const noexcept;
};
template <>
struct std::hash<brevanto::CleanupItem> {
    size_t operator()(const brevanto::CleanupItem& i) const noexcept {
        return brevanto::hashValues(i.id, i.location, i.ancestors, i.expected, i.origin, i.risk,
                                    i.measuredBytes, i.measurementComplete, i.mustNotBeRunning, i.notes);
    }
};
template <>
struct std::hash<brevanto::BlockedItem> {
    size_t operator()(const brevanto::BlockedItem& b) const noexcept {
        return brevanto::hashValues(b.path, b.reason);
    }
};
template <>
struct std::hash<brevanto::CleanupPlan> {
    size_t operator()(const brevanto::CleanupPlan& p) const noexcept {
        return brevanto::hashValues(p.id, p.createdAt, p.policyVersion, p.title, p.items, p.blocked);
    }
};
template <>
struct std::hash<brevanto::CleanupConfirmation> {
    size_t operator()(const brevanto::CleanupConfirmation& c) const noexcept {
        return brevanto::hashValues(c.planID, c.planDigest, c.confirmedAt, c.excludedItems, c.isScheduled);
    }
};
template <>
struct std::hash<brevanto::ItemOutcome> {
    size_t operator()(const brevanto::ItemOutcome& o) const noexcept;
};
template <>
struct std::hash<brevanto::RestoreOutcome> {
    size_t operator()(const brevanto::RestoreOutcome& o) const noexcept;
};
template <>
struct std::hash<brevanto::SpaceObservation> {
    size_t operator()(const brevanto::SpaceObservation& s) const noexcept {
        return brevanto::hashValues(s.freeBefore, s.freeAfter, s.mountPath, s.availableBefore,
                                    s.availableAfter);
    }
};
template <>
struct std::hash<brevanto::CleanupReceipt::Entry> {
    size_t operator()(const brevanto::CleanupReceipt::Entry& e) const noexcept {
        return brevanto::hashValues(e.item, e.outcome, e.reconciled, e.restores);
    }
};
template <>
struct std::hash<brevanto::CleanupReceipt> {
    size_t operator()(const brevanto::CleanupReceipt& r) const noexcept {
        return brevanto::hashValues(r.id, r.plan, r.startedAt, r.finishedAt, r.wasInterrupted, r.cancelled,
                                    r.entries, r.space, r.problems, r.isScheduled);
    }
};
