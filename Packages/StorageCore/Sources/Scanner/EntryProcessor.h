#pragma once
// Measures one directory listing of a scan: decides for every entry what it is, what
// it adds and whether it is descended, without touching the engine's shared state. The
// engine commits the result in one short critical section.

#include "Scanner/MountTable.h"
#include "StorageAccounting/CategoryMatcher.h"
#include "StorageAccounting/EntryAccounting.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace brevanto {

/// The kind of coverage issue an error number stands for.
CoverageIssueKind coverageKindForError(std::int32_t errorNumber);

/// What the measuring of one listing needs to know about its directory and its scan.
struct ListingContext {
    std::int64_t directoryID = 0;
    RawPath path;
    std::int32_t childDepth = 1;
    /// Identifier of the listing's first entry; entry i gets blockStart + i.
    std::int64_t blockStart = 0;
    CategoryMatcher::Position position;
    /// The real device of the directory when the reader knew it.
    std::optional<std::uint64_t> realDevice;
    bool isRoot = false;
    /// The listing carries the directory's own allocation: false for every part of a
    /// listing in parts but the first.
    bool countsDirectory = true;
    bool crossMountPoints = false;
    const std::unordered_set<RawPath>* exclusions = nullptr;
    const std::unordered_set<RawPath>* covered = nullptr;
    const MountTable* mountTable = nullptr;
    const CategoryMatcher* categories = nullptr;
    HardLinkLedger* hardLinks = nullptr;
    CloneLedger* clones = nullptr;
};

/// A subdirectory the walk goes on into.
struct DescendedDirectory {
    std::int64_t id = 0;
    std::string name;
    RawPath path;
    FileIdentity identity;
    std::uint32_t linkCount = 0;
    std::optional<double> modificationTime;
    std::optional<std::uint64_t> realDevice;
    CategoryMatcher::Position position;
    NodeFlags flags;
};

/// A child of a root as the live view shows it; a descended directory is shown
/// incomplete until its subtree is done.
struct RootChild {
    std::int64_t id = 0;
    std::string name;
    NodeKind kind = NodeKind::file;
    NodeFlags flags;
    StorageMeasurement measurement;
    bool complete = true;
    /// Index into `MeasuredListing::directories` for a descended directory.
    std::optional<std::size_t> directory;
};

struct MeasuredListing {
    /// One node per entry that is not descended, in listing order.
    std::vector<NodeRecord> nodes;
    std::vector<CoverageIssue> issues;
    std::vector<DescendedDirectory> directories;
    /// Only for a root's listing: every entry, in listing order.
    std::vector<RootChild> rootChildren;
    std::map<std::uint64_t, VolumeUsage> usage;
    ScanTotals totals;
    /// The directory's own sums: its own allocation plus everything recorded here.
    StorageMeasurement sums;
    /// An entry could not be read, so the directory is measured only in part.
    bool unreadable = false;
};

/// Measures `listing` in `context`. Calls the ledgers (which lock themselves) and
/// nothing else that is shared.
MeasuredListing measureListing(const ListingContext& context, const DirectoryListing& listing);

} // namespace brevanto
