#pragma once
// What a scan is asked to do (roots and options), how it stands while it runs, what it
// found when it ends, where it fell short of measuring fully, and what it measured on
// each device.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SpaceCategory.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

// MARK: Roots, options, states and coverage issues

/// One starting folder of a scan, with the paths inside it that another root of the
/// same scan measures (the walk does not enter those).
struct ScanRoot {
    enum class Purpose {
        selected,            // a volume or folder the user chose, scanned whole
        startupVolumeRoot,   // "/" of the startup volume group
        dataVolumeRemainder, // the data volume, for what "/" does not reach through firmlinks
    };

    RawPath path{};
    Purpose purpose = Purpose::selected;
    std::vector<RawPath> coveredElsewhere{};

    bool operator==(const ScanRoot&) const = default;
};

template <>
struct EnumNames<ScanRoot::Purpose> {
    static constexpr std::array<std::pair<ScanRoot::Purpose, std::string_view>, 3> values{{
        {ScanRoot::Purpose::selected, "selected"},
        {ScanRoot::Purpose::startupVolumeRoot, "startupVolumeRoot"},
        {ScanRoot::Purpose::dataVolumeRemainder, "dataVolumeRemainder"},
    }};
};

void to_json(Json& j, const ScanRoot& root);
void from_json(const Json& j, ScanRoot& root);

/// Which directory reader a scan uses.
enum class DirectoryReaderKind {
    posix, // one directory stream entry and one status call at a time
    bulk,  // names and attributes of many entries per call
};

template <>
struct EnumNames<DirectoryReaderKind> {
    static constexpr std::array<std::pair<DirectoryReaderKind, std::string_view>, 2> values{{
        {DirectoryReaderKind::posix, "posix"},
        {DirectoryReaderKind::bulk, "bulk"},
    }};
};

/// The options of one scan. `maxConcurrency` is never below 1.
struct ScanOptions {
    std::vector<ScanRoot> roots{};
    DirectoryReaderKind reader = DirectoryReaderKind::posix;
    std::int64_t maxConcurrency = 1;
    bool crossMountPoints = false;
    std::vector<RawPath> exclusions{};

    ScanOptions() = default;
    ScanOptions(std::vector<ScanRoot> roots, DirectoryReaderKind reader, std::int64_t maxConcurrency,
                bool crossMountPoints, std::vector<RawPath> exclusions)
        : roots(std::move(roots))
        , reader(reader)
        , maxConcurrency(maxConcurrency < 1 ? 1 : maxConcurrency)
        , crossMountPoints(crossMountPoints)
        , exclusions(std::move(exclusions)) {}

    bool operator==(const ScanOptions&) const = default;
};

void to_json(Json& j, const ScanOptions& options);
void from_json(const Json& j, ScanOptions& options);

/// The state of a scan.
enum class ScanState {
    running,
    completed,
    cancelled,
    failed,
    interrupted, // left running by an earlier run of the application
};

template <>
struct EnumNames<ScanState> {
    static constexpr std::array<std::pair<ScanState, std::string_view>, 5> values{{
        {ScanState::running, "running"},
        {ScanState::completed, "completed"},
        {ScanState::cancelled, "cancelled"},
        {ScanState::failed, "failed"},
        {ScanState::interrupted, "interrupted"},
    }};
};

/// Whether the figures of a scan in this state may be partial: every state but `completed`.
constexpr bool isPartial(ScanState state) {
    return state != ScanState::completed;
}

/// Why a place was not measured fully.
enum class CoverageIssueKind {
    permissionDenied,
    mountPointSkipped,
    coveredByAnotherRoot,
    alreadyVisited,
    cloudPlaceholderNotTraversed,
    vanished,
    changedDuringScan,
    excluded,
    ioError,
    timedOut,
};

template <>
struct EnumNames<CoverageIssueKind> {
    static constexpr std::array<std::pair<CoverageIssueKind, std::string_view>, 10> values{{
        {CoverageIssueKind::permissionDenied, "permissionDenied"},
        {CoverageIssueKind::mountPointSkipped, "mountPointSkipped"},
        {CoverageIssueKind::coveredByAnotherRoot, "coveredByAnotherRoot"},
        {CoverageIssueKind::alreadyVisited, "alreadyVisited"},
        {CoverageIssueKind::cloudPlaceholderNotTraversed, "cloudPlaceholderNotTraversed"},
        {CoverageIssueKind::vanished, "vanished"},
        {CoverageIssueKind::changedDuringScan, "changedDuringScan"},
        {CoverageIssueKind::excluded, "excluded"},
        {CoverageIssueKind::ioError, "ioError"},
        {CoverageIssueKind::timedOut, "timedOut"},
    }};
};

/// True when the place holds bytes the scan failed to count; false for places the scan
/// skipped by its own rules (to count nothing twice, to avoid a download, or because
/// the user asked).
constexpr bool isGap(CoverageIssueKind kind) {
    switch (kind) {
    case CoverageIssueKind::permissionDenied:
    case CoverageIssueKind::vanished:
    case CoverageIssueKind::changedDuringScan:
    case CoverageIssueKind::ioError:
    case CoverageIssueKind::timedOut:
        return true;
    case CoverageIssueKind::mountPointSkipped:
    case CoverageIssueKind::coveredByAnotherRoot:
    case CoverageIssueKind::alreadyVisited:
    case CoverageIssueKind::cloudPlaceholderNotTraversed:
    case CoverageIssueKind::excluded:
        return false;
    }
    return false;
}

/// One place the scan did not measure fully.
struct CoverageIssue {
    CoverageIssueKind kind = CoverageIssueKind::ioError;
    RawPath path{};
    std::optional<std::int32_t> errorCode{}; // errno of the failing call, when there was one
    std::optional<std::int64_t> nodeID{};    // the node standing for the place, when there is one

    bool operator==(const CoverageIssue&) const = default;
};

void to_json(Json& j, const CoverageIssue& issue);
void from_json(const Json& j, CoverageIssue& issue);

// MARK: Per-device usage

/// What one scan measured on one file system, keyed by its device number.
struct VolumeUsage {
    std::uint64_t device = 0;
    std::optional<RawPath> samplePath{}; // the first path recorded on this device
    std::optional<std::string> deviceNode{};
    std::optional<RawPath> mountPath{};
    /// False once an entry had to be attributed by its directory's device.
    bool realDeviceKnown = true;
    std::int64_t allocatedBytes = 0;
    std::int64_t logicalBytes = 0;
    std::int64_t files = 0;
    std::int64_t fullCloneDuplicateBytes = 0;
    std::int64_t fullCloneDuplicateFiles = 0;
    std::int64_t partialCloneAllocatedBytes = 0;
    std::int64_t partialClonePrivateBytes = 0;
    std::int64_t partialCloneFiles = 0;
    std::int64_t filesWithoutCloneInfo = 0;
    std::int64_t purgeableAllocatedBytes = 0;
    std::int64_t purgeableFiles = 0;
    /// A category missing from a map counts as 0.
    std::map<SpaceCategory, std::int64_t> categoryBytes{};
    std::map<SpaceCategory, std::int64_t> unreadableItems{};

    VolumeUsage() = default;
    explicit VolumeUsage(std::uint64_t device)
        : device(device) {}

    /// Merges another usage into this one. `device`, `deviceNode` and `mountPath` stay
    /// as they are; a caller grouping by volume sets those itself.
    void add(const VolumeUsage& other);

    /// Allocated bytes without the allocation of full clones.
    std::int64_t occupiedBytesUpperBound() const;
    /// The upper bound without the shared part of partially cloned files as well.
    std::int64_t occupiedBytesLowerBound() const;

    bool operator==(const VolumeUsage&) const = default;
};

void to_json(Json& j, const VolumeUsage& usage);
void from_json(const Json& j, VolumeUsage& usage);

// MARK: Totals, progress, summaries and sessions

/// The counters of one scan.
struct ScanTotals {
    std::int64_t files = 0;
    std::int64_t directories = 0;
    std::int64_t symlinks = 0;
    std::int64_t otherObjects = 0;
    std::int64_t logicalBytesAllPaths = 0; // every path of a hard-linked file counted
    std::int64_t allocatedBytes = 0;       // each object once
    std::int64_t logicalBytes = 0;         // each object once
    std::int64_t hardLinkSecondaryPaths = 0;
    std::int64_t datalessFiles = 0;
    std::int64_t unreadableDirectories = 0;

    bool operator==(const ScanTotals&) const = default;
};

void to_json(Json& j, const ScanTotals& totals);
void from_json(const Json& j, ScanTotals& totals);

/// One child of a root shown live while a scan runs.
struct LiveEntry {
    std::int64_t id = 0;
    std::string name{}; // raw bytes
    NodeKind kind = NodeKind::file;
    NodeFlags flags{};
    StorageMeasurement measurement{};
    bool isComplete = false;
    /// A folder the scan began to list; always true of what is not a folder.
    bool isEntered = true;

    std::string displayName() const { return DisplayName::render(name); }

    bool operator==(const LiveEntry&) const = default;
};

/// The live view of one root while a scan runs.
struct LiveRoot {
    RawPath path{};
    std::int64_t nodeID = 0;
    StorageMeasurement measuredSoFar{};
    /// At most the scanner's live-entry limit, largest allocation first.
    std::vector<LiveEntry> entries{};
    std::int64_t entryCount = 0; // children known so far; may exceed entries.size()
    bool isComplete = false;

    bool operator==(const LiveRoot&) const = default;
};

/// The state of a running scan, published at each progress tick and once at the end.
struct ScanProgress {
    ScanTotals totals{};
    std::int64_t directoriesPending = 0;
    std::int64_t issues = 0;
    std::optional<RawPath> currentPath{};
    std::chrono::nanoseconds elapsed{};
    std::vector<LiveRoot> live{}; // one per root, in root order

    bool operator==(const ScanProgress&) const = default;
};

/// The result of a finished walk, handed to the sink's finish operation.
struct ScanSummary {
    ScanState state = ScanState::completed;
    ScanTotals totals{};
    std::vector<CoverageIssue> issues{}; // the issues retained for the summary
    std::int64_t droppedIssueCount = 0;  // issues beyond the retained ones
    std::vector<std::int64_t> rootNodeIDs{};
    Date startedAt{};
    Date finishedAt{};
    DirectoryReaderKind readerUsed = DirectoryReaderKind::posix;
    std::int64_t readerFallbacks = 0;
    /// Empty until the scanner sets it.
    std::vector<VolumeUsage> volumeUsage{};

    /// Seconds from start to finish; negative when the finish lies before the start.
    double duration() const { return finishedAt.secondsSince(startedAt); }

    bool operator==(const ScanSummary&) const = default;
};

/// One stored scan as the index returns it.
struct ScanSession {
    std::int64_t id = 0;
    std::optional<std::string> volumeID{}; // absent when not tied to a listed volume
    std::vector<ScanRoot> roots{};
    ScanState state = ScanState::running;
    ScanTotals totals{};
    Date startedAt{};
    std::optional<Date> finishedAt{};
    DirectoryReaderKind reader = DirectoryReaderKind::posix;
    std::int64_t issueCount = 0;
    std::int64_t gapCount = 0;
    /// Absent when the stored scan carries none (older scans, or a stored form that
    /// does not decode); never the same as an empty list.
    std::optional<std::vector<VolumeUsage>> volumeUsage{};

    bool operator==(const ScanSession&) const = default;
};

/// The coverage summary of one stored scan.
struct ScanCoverage {
    std::vector<ScanRoot> roots{};
    /// Kinds without stored issues do not appear.
    std::map<CoverageIssueKind, std::int64_t> countsByKind{};
    std::vector<CoverageIssue> sampleIssues{};

    /// The number of issues of the kinds that are gaps.
    std::int64_t gapCount() const;

    bool operator==(const ScanCoverage&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ScanRoot> {
    size_t operator()(const brevanto::ScanRoot& r) const noexcept {
        return brevanto::hashValues(r.path, r.purpose, r.coveredElsewhere);
    }
};
template <>
struct std::hash<brevanto::ScanOptions> {
    size_t operator()(const brevanto::ScanOptions& o) const noexcept {
        return brevanto::hashValues(o.roots, o.reader, o.maxConcurrency, o.crossMountPoints, o.exclusions);
    }
};
template <>
struct std::hash<brevanto::CoverageIssue> {
    size_t operator()(const brevanto::CoverageIssue& i) const noexcept {
        return brevanto::hashValues(i.kind, i.path, i.errorCode, i.nodeID);
    }
};
template <>
struct std::hash<brevanto::VolumeUsage> {
    size_t operator()(const brevanto::VolumeUsage& u) const noexcept {
        return brevanto::hashValues(u.device, u.samplePath, u.deviceNode, u.mountPath, u.realDeviceKnown,
                                    u.allocatedBytes, u.logicalBytes, u.files, u.fullCloneDuplicateBytes,
                                    u.fullCloneDuplicateFiles, u.partialCloneAllocatedBytes,
                                    u.partialClonePrivateBytes, u.partialCloneFiles, u.filesWithoutCloneInfo,
                                    u.purgeableAllocatedBytes, u.purgeableFiles, u.categoryBytes,
                                    u.unreadableItems);
    }
};
template <>
struct std::hash<brevanto::ScanTotals> {
    size_t operator()(const brevanto::ScanTotals& t) const noexcept {
        return brevanto::hashValues(t.files, t.directories, t.symlinks, t.otherObjects,
                                    t.logicalBytesAllPaths, t.allocatedBytes, t.logicalBytes,
                                    t.hardLinkSecondaryPaths, t.datalessFiles, t.unreadableDirectories);
    }
};
template <>
struct std::hash<brevanto::LiveEntry> {
    size_t operator()(const brevanto::LiveEntry& e) const noexcept {
        return brevanto::hashValues(e.id, e.name, e.kind, e.flags, e.measurement, e.isComplete, e.isEntered);
    }
};
template <>
struct std::hash<brevanto::LiveRoot> {
    size_t operator()(const brevanto::LiveRoot& r) const noexcept {
        return brevanto::hashValues(r.path, r.nodeID, r.measuredSoFar, r.entries, r.entryCount, r.isComplete);
    }
};
template <>
struct std::hash<brevanto::ScanProgress> {
    size_t operator()(const brevanto::ScanProgress& p) const noexcept {
        return brevanto::hashValues(p.totals, p.directoriesPending, p.issues, p.currentPath,
                                    p.elapsed.count(), p.live);
    }
};
template <>
struct std::hash<brevanto::ScanSummary> {
    size_t operator()(const brevanto::ScanSummary& s) const noexcept {
        return brevanto::hashValues(s.state, s.totals, s.issues, s.droppedIssueCount, s.rootNodeIDs,
                                    s.startedAt, s.finishedAt, s.readerUsed, s.readerFallbacks,
                                    s.volumeUsage);
    }
};
template <>
struct std::hash<brevanto::ScanSession> {
    size_t operator()(const brevanto::ScanSession& s) const noexcept {
        return brevanto::hashValues(s.id, s.volumeID, s.roots, s.state, s.totals, s.startedAt, s.finishedAt,
                                    s.reader, s.issueCount, s.gapCount, s.volumeUsage);
    }
};
template <>
struct std::hash<brevanto::ScanCoverage> {
    size_t operator()(const brevanto::ScanCoverage& c) const noexcept {
        return brevanto::hashValues(c.roots, c.countsByKind, c.sampleIssues);
    }
};
