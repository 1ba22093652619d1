#pragma once
// The plain-language condensation of one System Data report that the System Data page
// and the Overview show: the storage bar of the system's own storage settings, the
// System Data figure derived from the disk and how much of it is explained, and one
// bucket per System Data category saying what the space is, how big it is, who manages
// it and what the user can do about it.

#include "StorageDomain/Json.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

struct SystemDataSummary {
    /// One segment of the storage bar.
    struct AppleSegment {
        /// In the order of the storage bar.
        enum class Kind {
            applications,
            documents,
            mailAndMessages,
            photosAndMedia,
            iCloudDrive,
            developer,
            iOSFiles,
            trash,
            macOS,
            systemData,
            /// What a scan that did not finish may never have reached: used space that no
            /// other segment accounts for beyond the System Data the scan did see.
            unscanned,
            free,
        };

        Kind kind = Kind::applications;
        std::string title{};
        std::int64_t bytes = 0;

        bool operator==(const AppleSegment&) const = default;
    };

    /// The suggested next step for a bucket.
    enum class Action {
        cleanUp,
        review,
        reviewLeftovers,
        openOwningApp,
        showInFinder,
        timeMachineSettings,
        quitApps,
        investigate,
        none,
    };

    /// Who is in charge of a bucket's space.
    enum class Status {
        safeToClean,
        review,
        managedByApp,
        managedByMacOS,
        protected_,
        unknown,
    };

    /// One category group of the report, told in two sentences with its size.
    struct Bucket {
        SystemDataCategory category = SystemDataCategory::unidentified;
        std::string title{};
        std::string whatItIs{};
        /// May be empty.
        std::string whyItGrows{};
        std::optional<std::int64_t> lowerBytes{};
        std::optional<std::int64_t> upperBytes{};
        /// The size is only a lower bound.
        bool isLowerBound = false;
        /// An extra line; only snapshots have one.
        std::optional<std::string> note{};
        std::int64_t verifiedReclaimableBytes = 0;
        std::vector<std::string> verifiedOpportunityIDs{};
        Status status = Status::unknown;
        Action action = Action::none;
        /// The space is part of what the system labels System Data.
        bool countsAsSystemData = false;
        /// The identifier of the report group the bucket summarises.
        std::string groupID{};

        /// A bucket is identified by its category: the category's raw text.
        std::string id() const;
        /// The upper figure, else the lower one, else -1 (after every figure of 0 or more).
        std::int64_t sortBytes() const;

        bool operator==(const Bucket&) const = default;
    };

    /// The report rests on a stored scan that measured at least one volume.
    bool hasScan = false;
    bool isScanComplete = false;
    bool hasFullDiskAccess = false;
    /// In display order.
    std::vector<AppleSegment> appleSegments{};
    /// Used bytes and size of the startup data volume (on Linux, of its startup group).
    std::optional<std::int64_t> diskUsedBytes{};
    std::optional<std::int64_t> diskSizeBytes{};
    /// What the file system keeps back from its user (Linux's reserved blocks, df leaves
    /// them out of both Used and Avail): neither used nor free. Known with the figures
    /// above; 0 on macOS.
    std::optional<std::int64_t> diskReservedBytes{};
    /// How much more the scan, with what the pass measured beside it, holds than the disk
    /// uses now (files removed since the scan); present only when above 0. The bar's other
    /// segments are then shown reduced, so that the bar still adds up to the disk.
    std::optional<std::int64_t> scanExcessBytes{};
    /// System Data as the disk figures give it: what no other segment accounts for. Of a
    /// scan that did not finish, only what it saw or the buckets explain: a lower bound,
    /// the rest being `unscannedBytes`.
    std::optional<std::int64_t> derivedSystemDataBytes{};
    /// Of a scan that did not finish, with the disk's figures known: the used space that
    /// no segment accounts for beyond the System Data figure, which holds the folders the
    /// scan never reached and is never counted as System Data.
    std::optional<std::int64_t> unscannedBytes{};
    /// System Data as the scan measured it.
    std::optional<std::int64_t> measuredSystemDataBytes{};
    /// The part of the derived figure the buckets explain.
    std::optional<std::int64_t> explainedSystemDataBytes{};
    /// The figure the user recorded from the system's storage settings.
    std::optional<std::int64_t> appleSystemDataBytes{};
    /// Those that count as System Data first, then largest first, then by title.
    std::vector<Bucket> buckets{};
    std::int64_t verifiedReclaimableBytes = 0;
    std::vector<std::string> verifiedOpportunityIDs{};

    /// Derived minus explained, never below 0; absent unless both are known.
    std::optional<std::int64_t> unexplainedBytes() const;
    /// The buckets, in order, whose figures need no scan and that have a lower figure or
    /// a note: those worth showing before any scan exists.
    std::vector<Bucket> knownWithoutScan() const;

    bool operator==(const SystemDataSummary&) const = default;
};

template <>
struct EnumNames<SystemDataSummary::AppleSegment::Kind> {
    using Kind = SystemDataSummary::AppleSegment::Kind;
    static constexpr std::array<std::pair<Kind, std::string_view>, 12> values{{
        {Kind::applications, "applications"},
        {Kind::documents, "documents"},
        {Kind::mailAndMessages, "mailAndMessages"},
        {Kind::photosAndMedia, "photosAndMedia"},
        {Kind::iCloudDrive, "iCloudDrive"},
        {Kind::developer, "developer"},
        {Kind::iOSFiles, "iOSFiles"},
        {Kind::trash, "trash"},
        {Kind::macOS, "macOS"},
        {Kind::systemData, "systemData"},
        {Kind::unscanned, "unscanned"},
        {Kind::free, "free"},
    }};
};

template <>
struct EnumNames<SystemDataSummary::Action> {
    using Action = SystemDataSummary::Action;
    static constexpr std::array<std::pair<Action, std::string_view>, 9> values{{
        {Action::cleanUp, "cleanUp"},
        {Action::review, "review"},
        {Action::reviewLeftovers, "reviewLeftovers"},
        {Action::openOwningApp, "openOwningApp"},
        {Action::showInFinder, "showInFinder"},
        {Action::timeMachineSettings, "timeMachineSettings"},
        {Action::quitApps, "quitApps"},
        {Action::investigate, "investigate"},
        {Action::none, "none"},
    }};
};

template <>
struct EnumNames<SystemDataSummary::Status> {
    using Status = SystemDataSummary::Status;
    static constexpr std::array<std::pair<Status, std::string_view>, 6> values{{
        {Status::safeToClean, "safeToClean"},
        {Status::review, "review"},
        {Status::managedByApp, "managedByApp"},
        {Status::managedByMacOS, "managedByMacOS"},
        {Status::protected_, "protected"},
        {Status::unknown, "unknown"},
    }};
};

/// The label the page shows for a status, in the running platform's wording.
std::string_view title(SystemDataSummary::Status status);
/// The macOS wording of that label.
std::string_view darwinTitle(SystemDataSummary::Status status);

void to_json(Json& j, const SystemDataSummary::AppleSegment& segment);
void from_json(const Json& j, SystemDataSummary::AppleSegment& segment);
void to_json(Json& j, const SystemDataSummary::Bucket& bucket);
void from_json(const Json& j, SystemDataSummary::Bucket& bucket);
void to_json(Json& j, const SystemDataSummary& summary);
void from_json(const Json& j, SystemDataSummary& summary);

} // namespace brevanto

template <>
struct std::hash<brevanto::SystemDataSummary::AppleSegment> {
    size_t operator()(const brevanto::SystemDataSummary::AppleSegment& s) const noexcept {
        return brevanto::hashValues(s.kind, s.title, s.bytes);
    }
};
template <>
struct std::hash<brevanto::SystemDataSummary::Bucket> {
    size_t operator()(const brevanto::SystemDataSummary::Bucket& b) const noexcept {
        return brevanto::hashValues(b.category, b.title, b.whatItIs, b.whyItGrows, b.lowerBytes, b.upperBytes,
                                    b.isLowerBound, b.note, b.verifiedReclaimableBytes,
                                    b.verifiedOpportunityIDs, b.status, b.action, b.countsAsSystemData,
                                    b.groupID);
    }
};
template <>
struct std::hash<brevanto::SystemDataSummary> {
    size_t operator()(const brevanto::SystemDataSummary& s) const noexcept {
        return brevanto::hashValues(s.hasScan, s.isScanComplete, s.hasFullDiskAccess, s.appleSegments,
                                    s.diskUsedBytes, s.diskSizeBytes, s.diskReservedBytes, s.scanExcessBytes,
                                    s.derivedSystemDataBytes, s.measuredSystemDataBytes,
                                    s.explainedSystemDataBytes, s.appleSystemDataBytes, s.buckets,
                                    s.verifiedReclaimableBytes, s.verifiedOpportunityIDs, s.unscannedBytes);
    }
};
