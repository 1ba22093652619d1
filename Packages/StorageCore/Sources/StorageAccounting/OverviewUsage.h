#pragma once
// The overview's usage bar for the selected volume or folder: the largest top-level
// items of the shown scan, everything else it measured, what the volume reports in use
// that no scanned file explains, the container's other volumes and metadata, and the
// free space; with the causes that explain why scan and volume disagree. `build` only
// computes from values the caller already holds; it reads no file.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/Int64Range.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/UnlinkedOpenFile.h"
#include "StorageDomain/ValueHash.h"
#include "StorageDomain/Volume.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brevanto {

struct OverviewUsage {
    /// What the bar is measured against.
    enum class Scope {
        volumes,    // whole volumes with stored per-volume usage, against their own figures
        folder,     // no whole volume: only what the scan measured
        legacyScan, // a volume scan stored without per-volume usage: only what it measured
    };

    struct Segment {
        /// What a segment stands for; two segments of one bar never share a kind.
        struct Kind {
            enum class Case {
                scannedRoot,
                otherScanned,
                notFound,
                otherVolumes,
                containerMetadata,
                /// Free blocks a file system without containers keeps from ordinary processes.
                reserved,
                free,
            };

            Case value = Case::otherScanned;
            /// The top-level node a `scannedRoot` segment stands for; 0 for every other case.
            std::int64_t nodeID = 0;

            static constexpr Kind scannedRoot(std::int64_t nodeID) { return {Case::scannedRoot, nodeID}; }
            static constexpr Kind of(Case value) { return {value, 0}; }

            constexpr bool operator==(const Kind& other) const {
                return value == other.value && (value != Case::scannedRoot || nodeID == other.nodeID);
            }
        };

        Kind kind{};
        std::string title{};
        std::int64_t bytes = 0;
        /// Lowest and highest possible figure when the bytes are uncertain.
        std::optional<Int64Range> range{};
        /// The true figure may be larger.
        bool isLowerBound = false;
        /// 0 to 6 the top-level items in order, 7 everything else scanned, 8 not found,
        /// 9 other volumes, 10 container metadata, 11 free, 12 reserved for the system.
        int colorIndex = 0;
        std::string detail{};

        const Kind& id() const { return kind; }
        bool operator==(const Segment&) const = default;
    };

    /// One reason why what the scan found and what the volume reports differ.
    struct ResidualCause {
        enum class Kind {
            unreadableFolders,
            snapshots,
            deletedOpenFiles,
            purgeable,
            metadata,
            changesSinceScan,
            partialScan,
            discrepancy,
            layoutUnavailable,
            permissionHint,
        };

        Kind kind = Kind::metadata;
        std::string title{};
        std::string detail{};
        std::optional<std::int64_t> bytes{};
        EvidenceConfidence confidence = EvidenceConfidence::unknown;

        bool operator==(const ResidualCause&) const = default;
    };

    /// One top-level item with the bytes the bar gives it.
    struct Row {
        FileNode node{};
        std::int64_t bytes = 0;

        bool operator==(const Row&) const = default;
    };

    /// Bytes of each node that it shares, as a full clone, with files counted before it.
    using CloneDuplicates = std::map<std::int64_t, std::int64_t>;

    /// Everything `build` is given.
    struct Inputs {
        std::optional<Volume> volume{};
        std::optional<StorageLayout> layout{};
        std::optional<ScanSession> session{};
        /// The mounted volumes.
        std::vector<Volume> volumes{};
        /// The top-level items of the scan.
        std::vector<FileNode> candidates{};
        std::optional<CloneDuplicates> cloneDuplicates{};
        std::vector<CoverageIssue> gaps{};
        std::optional<UnlinkedOpenFileReport> unlinked{};
        /// Absent when unknown.
        std::optional<bool> fullDiskAccessGranted{};
    };

    Scope scope = Scope::folder;
    /// The width of the whole bar.
    std::int64_t totalBytes = 0;
    /// Left to right.
    std::vector<Segment> segments{};
    std::vector<std::string> scannedVolumeTitles{};
    /// 0 when unknown.
    std::int64_t volumeInUseBytes = 0;
    std::optional<Int64Range> notFoundRange{};
    std::int64_t otherVolumesBytes = 0;
    std::vector<std::string> otherVolumeNames{};
    std::int64_t metadataBytes = 0;
    std::int64_t unreadableItems = 0;
    std::optional<std::int64_t> snapshotsOnScannedVolumes{};
    bool hasVolumeMeasurement = false;
    bool hasPerVolumeUsage = false;
    bool hasCloneAttribution = false;
    std::int64_t overcountBytes = 0;
    bool scanIsComplete = false;
    std::int64_t fullCloneDuplicateBytes = 0;
    std::int64_t partialCloneFiles = 0;
    std::int64_t partialCloneRangeBytes = 0;
    /// In display order.
    std::vector<ResidualCause> causes{};

    /// The items at most a bar shows.
    static constexpr std::size_t itemLimit = 7;

    /// The bar in the mode the session and the volume allow.
    static OverviewUsage build(const Inputs& inputs);
    /// The bar of whole volumes reconciled with their own figures.
    static OverviewUsage
    buildVolumes(const Volume& volume, const std::optional<StorageLayout>& layout,
                 const std::optional<APFSContainer>& container, const std::optional<ScanSession>& session,
                 const std::vector<std::string>& scopeIDs, const std::vector<VolumeUsage>& measuredUsages,
                 const std::vector<Row>& dedup, const std::optional<CloneDuplicates>& cloneDuplicates,
                 const std::vector<CoverageIssue>& gaps,
                 const std::optional<UnlinkedOpenFileReport>& unlinked,
                 std::optional<bool> fullDiskAccessGranted);
    /// Why the scan and the volume's in-use figure differ, in display order.
    static std::vector<ResidualCause>
    residualCauses(const Volume& volume, const std::vector<VolumeUsage>& measuredUsages,
                   const std::optional<ScanSession>& session, const std::vector<CoverageIssue>& gaps,
                   std::optional<std::int64_t> snapshots,
                   const std::optional<UnlinkedOpenFileReport>& unlinked,
                   std::optional<bool> fullDiskAccessGranted, std::int64_t overcount, bool hasInUse);
    /// Unreadable places grouped by the first `depth` components of their path, most
    /// first, at most `limit` groups.
    static std::vector<std::pair<std::string, std::int64_t>>
    topLevelLocations(const std::vector<CoverageIssue>& issues, int depth, std::size_t limit);
    /// The snapshots listed for these volumes; absent when none of them was listed.
    static std::optional<std::int64_t> snapshotCount(const std::optional<StorageLayout>& layout,
                                                     const std::vector<std::string>& identifiers);

    bool hasNotFound() const;
    /// The scanned volumes' titles as one text; "" when there are none.
    std::string scannedVolumeTitle() const;
    /// "A", "A and B", "A, B and C".
    static std::string naturalList(const std::vector<std::string>& texts);
    /// The APFS container of the volume in the layout; none for a volume that is not APFS.
    static std::optional<APFSContainer> container(const Volume& volume,
                                                  const std::optional<StorageLayout>& layout);
    /// The candidates without the bytes they share as full clones, largest first.
    static std::vector<Row> deduplicated(const std::vector<FileNode>& candidates,
                                         const std::optional<CloneDuplicates>& cloneDuplicates);
    /// At most `limit` rows in order; with a budget, only rows that still fit into it.
    static std::vector<Row> fitCandidates(const std::vector<Row>& rows, std::optional<std::int64_t> budget,
                                          std::size_t limit);
    /// The first `limit` nodes with their allocated bytes.
    static std::vector<Row> fitRawCandidates(const std::vector<FileNode>& nodes, std::size_t limit);

    bool operator==(const OverviewUsage&) const = default;
};

namespace VolumeIdentifiers {
/// The device identifier of a mounted volume within an APFS container.
std::string volumeIdentifier(const Volume& volume, const APFSContainer& container);
} // namespace VolumeIdentifiers

template <>
struct EnumNames<OverviewUsage::ResidualCause::Kind> {
    using Kind = OverviewUsage::ResidualCause::Kind;
    static constexpr std::array<std::pair<Kind, std::string_view>, 10> values{{
        {Kind::unreadableFolders, "unreadableFolders"},
        {Kind::snapshots, "snapshots"},
        {Kind::deletedOpenFiles, "deletedOpenFiles"},
        {Kind::purgeable, "purgeable"},
        {Kind::metadata, "metadata"},
        {Kind::changesSinceScan, "changesSinceScan"},
        {Kind::partialScan, "partialScan"},
        {Kind::discrepancy, "discrepancy"},
        {Kind::layoutUnavailable, "layoutUnavailable"},
        {Kind::permissionHint, "permissionHint"},
    }};
};

} // namespace brevanto

template <>
struct std::hash<brevanto::OverviewUsage::Segment::Kind> {
    size_t operator()(const brevanto::OverviewUsage::Segment::Kind& k) const noexcept {
        using Case = brevanto::OverviewUsage::Segment::Kind::Case;
        if (k.value == Case::scannedRoot)
            return brevanto::hashValues(0, k.nodeID);
        return brevanto::hashValues(static_cast<int>(k.value));
    }
};
template <>
struct std::hash<brevanto::OverviewUsage::Segment> {
    size_t operator()(const brevanto::OverviewUsage::Segment& s) const noexcept {
        return brevanto::hashValues(s.kind, s.title, s.bytes, s.range, s.isLowerBound, s.colorIndex,
                                    s.detail);
    }
};
template <>
struct std::hash<brevanto::OverviewUsage::ResidualCause> {
    size_t operator()(const brevanto::OverviewUsage::ResidualCause& c) const noexcept {
        return brevanto::hashValues(brevanto::rawValue(c.kind), c.title, c.detail, c.bytes,
                                    brevanto::rawValue(c.confidence));
    }
};
template <>
struct std::hash<brevanto::OverviewUsage> {
    size_t operator()(const brevanto::OverviewUsage& u) const noexcept {
        return brevanto::hashValues(
            u.scope, u.totalBytes, u.segments, u.scannedVolumeTitles, u.volumeInUseBytes, u.notFoundRange,
            u.otherVolumesBytes, u.otherVolumeNames, u.metadataBytes, u.unreadableItems,
            u.snapshotsOnScannedVolumes, u.hasVolumeMeasurement, u.hasPerVolumeUsage, u.hasCloneAttribution,
            u.overcountBytes, u.scanIsComplete, u.fullCloneDuplicateBytes, u.partialCloneFiles,
            u.partialCloneRangeBytes, u.causes);
    }
};
