/*
 * Gathers the facts of one System Data pass into a single value and hands it to the report
 * builder. `inputs` reads the mounts and the layout first, because the startup volume and
 * container found there select the volume figures, protected volumes and snapshots read next. The
 * stored scan enters through the optional basis and through `measure`, asked path by path; without
 * a basis the live readings still run. Cancellation shortens single steps and does not end the
 * pass. Most results wait in locals, since later steps read earlier ones, and are moved into the
 * value at the end.
 */
#include "SystemDataInspector/SystemDataInspector.h"

#include "Scanner/ListedSnapshotProvider.h"
#include "Scanner/MountTable.h"
#include "Scanner/SystemCalls.h"
#include "StorageAccounting/CoverageComparisonBuilder.h"
#include "StorageAccounting/SystemDataClassifier.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/DynamicStorageDiscovery.h"
#include "SystemDataInspector/RecoveryRecommendationEngine.h"
#include "SystemDataInspector/RuleCandidateBuilder.h"
#include "SystemDataInspector/SystemDataReportBuilder.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>

namespace brevanto::SystemDataInspector {

namespace {

// A null token stands for a pass that cannot be cancelled.
bool isCancelled(const ScanCancellation* cancellation) {
    return cancellation && cancellation->isCancelled();
}

// A directory or a regular file, examined without following a final link, from what the
// kernel already has: a network or FUSE file system is not asked for fresher attributes.
bool isListable(const RawPath& path) {
    // A path that has no C string form cannot be handed to the kernel and counts as not listable.
    auto name = path.cString();
    if (!name)
        return false;
    struct statx status {};
    // AT_NO_AUTOMOUNT keeps the look from setting off an automount at the path. A zero result is
    // not enough: stx_mask tells which fields were filled, and without STATX_TYPE the type bits of
    // stx_mode mean nothing.
    if (SystemCalls::real().statx(AT_FDCWD, *name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                                  STATX_TYPE, status) != 0 ||
        !(status.stx_mask & STATX_TYPE))
        return false;
    return S_ISDIR(status.stx_mode) || S_ISREG(status.stx_mode);
}

// The same test on a status the time-limited look already fetched; an error in place of a status
// counts as not listable.
bool isListable(const std::expected<PathStatus, int>& status) {
    return status && (status->isDirectory() || S_ISREG(status->mode));
}

// The earliest entry wins where several share a mount point. The result points into `mounts`, so
// that vector must outlive it and stay unchanged.
const MountEntry* firstAt(const std::vector<MountEntry>& mounts, const RawPath& path) {
    for (const MountEntry& entry : mounts)
        if (entry.mountPath == path)
            return &entry;
    return nullptr;
}

/// The stored measurement of a path named through the home folder as given. A scan that
/// went through the place a linked home leads to holds the home's paths under that twin.
std::optional<LocationMeasurement> measuredInEitherForm(const Measure& measure, const RawPath& path,
                                                        const RawPath& home,
                                                        const std::optional<RawPath>& twin) {
    // Any measurement under the given path wins, even an unreadable one; the twin is tried when
    // the scan has no entry there at all.
    if (std::optional<LocationMeasurement> measured = measure(path))
        return measured;
    if (!twin)
        return std::nullopt;
    // A path outside the home has no twin form. For a home /home/u with twin /data/u, the path
    // /home/u/.cache is asked for again as /data/u/.cache.
    std::optional<std::vector<std::string_view>> below = home.relativeComponents(path);
    if (!below)
        return std::nullopt;
    RawPath moved = *twin;
    for (std::string_view component : *below)
        moved = moved.appending(component);
    return measure(moved);
}

/// A location of the system that holds the home folder (a guest's home under /tmp, a
/// service's under /var/lib) never counts the home's own files: they are the user's, in
/// the user's categories. The home is taken out where the scan met it, under its own path
/// or, behind a link, under the place the link leads to.
void leaveOutTheHome(std::map<RawPath, std::optional<LocationMeasurement>>& locations, const Measure& measure,
                     const RawPath& home, const std::optional<RawPath>& twin) {
    // True when a measured location lies strictly above `place`. A location that is `place` itself
    // does not count, so a home that is a location in its own right keeps its figures.
    const auto holds = [&](const RawPath& place) {
        return std::ranges::any_of(locations, [&](const auto& location) {
            return location.second && location.first != place && location.first.isPrefix(place);
        });
    };
    // The home is asked for only where a location holds it, which it seldom does.
    std::optional<LocationMeasurement> inHome;
    // Remembers which form of the home gave the figure: the subtraction below must look for
    // locations above that same form.
    RawPath scanned = home;
    if (holds(home))
        inHome = measure(home);
    // Reached when no location holds the home under its own path, or when the scan has no figure
    // there.
    if (!inHome && twin && holds(*twin)) {
        inHome = measure(*twin);
        scanned = *twin;
    }
    // With no readable figure for the home there is no amount to take out, so the locations stay
    // as measured.
    if (!inHome || inHome->isUnreadable)
        return;
    // Every readable location above the home loses the home's figures, nested ones alike. With 4
    // GB in /var/lib/svc, a /var/lib of 10 GB becomes 6 GB and a /var of 15 GB becomes 11 GB. The
    // floor of zero keeps a home figure larger than its location's from giving a negative size.
    for (auto& [path, measured] : locations) {
        if (!measured || measured->isUnreadable || path == scanned || !path.isPrefix(scanned))
            continue;
        measured->allocatedBytes =
            std::max<std::int64_t>(measured->allocatedBytes - inHome->allocatedBytes, 0);
        measured->logicalBytes = std::max<std::int64_t>(measured->logicalBytes - inHome->logicalBytes, 0);
        measured->fileCount = std::max<std::int64_t>(measured->fileCount - inHome->fileCount, 0);
    }
}

// Partial and unavailable carry their reason into the text; whatever is neither of the two reads
// as complete.
std::string stateText(const ExtentMeasurement::State& state) {
    if (const auto* partial = std::get_if<ExtentMeasurement::Partial>(&state))
        return "partial: " + partial->reason;
    if (const auto* unavailable = std::get_if<ExtentMeasurement::Unavailable>(&state))
        return "unavailable: " + unavailable->reason;
    return "complete";
}

// Ends up among the report's problem texts, so the count is told in words and does not enter a
// byte figure.
std::string lsofNote(std::size_t count) {
    return "lsof lists " + std::to_string(count) +
           " deleted-file references, including memory-mapped files that hold no "
           "descriptor and repeats of the files above; none is added to any total.";
}

} // namespace

// Keeps the order of the issues and does not merge repeats: a path with two gap issues appears
// twice, and the pass counts the result by its size.
std::vector<RawPath> gapPaths(const std::vector<CoverageIssue>& issues) {
    std::vector<RawPath> paths;
    for (const CoverageIssue& issue : issues) {
        switch (issue.kind) {
        case CoverageIssueKind::permissionDenied:
        case CoverageIssueKind::vanished:
        case CoverageIssueKind::changedDuringScan:
        case CoverageIssueKind::ioError:
        case CoverageIssueKind::timedOut:
            paths.push_back(issue.path);
            break;
        // These kinds mark places passed over on purpose or covered elsewhere, so they are not
        // failed measurements and add no path.
        case CoverageIssueKind::mountPointSkipped:
        case CoverageIssueKind::coveredByAnotherRoot:
        case CoverageIssueKind::alreadyVisited:
        case CoverageIssueKind::cloudPlaceholderNotTraversed:
        case CoverageIssueKind::excluded:
            break;
        }
    }
    return paths;
}

ExtentAnalysisSummary extentAnalysis(const std::vector<RawPath>& candidates,
                                     const PhysicalExtentProbe::Limits& limits,
                                     const ScanCancellation* cancellation) {
    // Supplies the kernel's FIEMAP mapping as the way to measure a file. The pass itself calls the
    // other overload, with the platform's own `extents`.
    return extentAnalysis(
        candidates, limits, cancellation,
        [](const RawPath& path, const PhysicalExtentProbe::Limits& l, const ScanCancellation* c) {
            return PhysicalExtentProbe::measure(path, l, c, PhysicalExtentProbe::fiemapMapper());
        });
}

ExtentAnalysisSummary extentAnalysis(const std::vector<RawPath>& candidates,
                                     const PhysicalExtentProbe::Limits& limits,
                                     const ScanCancellation* cancellation, const ExtentMeasurer& measurer) {
    // A steady clock, so that a change of the system time during the run cannot distort the
    // elapsed seconds; observedAt below is wall time.
    const auto started = std::chrono::steady_clock::now();
    // Stands in until a file brings its own block size; with no candidates the final union gets
    // this value and an empty list.
    std::int64_t blockSize = extentBlockSize;
    ExtentAnalysisSummary summary;
    std::vector<PhysicalExtent> all;
    for (const RawPath& path : candidates) {
        if (isCancelled(cancellation))
            break;
        const ExtentMeasurement measurement = measurer(path, limits, cancellation);
        ExtentAnalysisSummary::File file;
        file.path = path;
        file.allocatedBytes = measurement.allocatedBytes;
        file.mappedBytes = measurement.mappedBytes();
        file.state = stateText(measurement.state);
        // Partial and unavailable files both count as incomplete, yet the extents they did return
        // still enter both sums.
        if (!std::holds_alternative<ExtentMeasurement::Complete>(measurement.state))
            ++summary.incompleteFiles;
        blockSize = measurement.blockSize;
        // The union within one file counts a block the file maps twice once. Two files of 10
        // blocks of 4096 bytes that share 4 blocks add 40960 each, so separateBytes is 81920,
        // while combinedBytes covers 16 blocks, 65536. The difference of 16384 is the shared part.
        file.uniquePhysicalBytes = PhysicalExtentUnion::uniqueBytes(measurement.extents, blockSize);
        summary.separateBytes += file.uniquePhysicalBytes;
        all.insert(all.end(), measurement.extents.begin(), measurement.extents.end());
        summary.files.push_back(std::move(file));
    }
    summary.combinedBytes = PhysicalExtentUnion::uniqueBytes(all, blockSize);
    summary.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    summary.observedAt = Date::now();
    return summary;
}

// `platform` must not be null, as it is dereferenced at once. Each call to `measure` sits behind a
// check for a basis, so it may be empty without one; with a basis it must be callable, because
// calling an empty std::function throws.
SystemDataInputs Inspector::inputs(const std::optional<ScanBasis>& basis, const Options& options,
                                   const ScanCancellation* cancellation, const Measure& measure) const {
    const SystemDataPlatform& os = *platform;
    SystemDataInputs in;
    std::vector<std::string> volumeProblems;

    // Permission, mounts and the key mounts.
    const FullDiskAccessStatus fullDiskAccess = os.fullDiskAccess(home);
    // Read once, so that the steps below judge the same mount table. dataMount and rootMount point
    // into this vector, which must not be changed while they are in use.
    const std::vector<MountEntry> mounts = os.mounts();
    const MountEntry* dataMount = firstAt(mounts, os.dataMountPath());
    const MountEntry* rootMount = firstAt(mounts, RawPath("/"));
    // Stays absent without a data mount, and then the container, the volume figures, the snapshots
    // and the purgeable counts are left out too.
    std::optional<std::string> startupDataVolume;
    if (dataMount)
        startupDataVolume = APFSVolume::volumeIdentifier(dataMount->deviceNode);

    // The layout, with the root volume's snapshot listing when it lacks one.
    SystemDataPlatform::Layout passLayout = os.layout(mounts);
    // A reference into passLayout: the snapshot listing added below lands there, and the whole
    // layout is moved out at the end.
    StorageLayout& layout = passLayout.layout;
    if (rootMount) {
        // A view into the mount entry, shortened without copying: /dev/sda2 becomes sda2, and a
        // node without that prefix is used whole.
        std::string_view device = rootMount->deviceNode;
        if (device.starts_with("/dev/"))
            device.remove_prefix(5);
        const std::string key = APFSVolume::volumeIdentifier(device);
        // A listing the layout already holds is kept, even an empty one. A failed reading adds no
        // key, so the snapshot step further down can tell "not listed" from "listed, none found".
        if (layout.snapshots.empty() || !layout.snapshots.contains(key))
            if (std::optional<SnapshotListing> listing = os.rootSnapshots(*rootMount, device))
                layout.snapshots[key] = std::move(*listing);
    }

    // The startup data volume's container and its volumes' own figures.
    std::optional<APFSContainer> container;
    // Still absent when the layout knows no container for the volume.
    if (startupDataVolume)
        container = layout.container(*startupDataVolume);
    std::vector<VolumeUsageMeasurement> volumeUsage;
    if (container) {
        for (const MountEntry& entry : mounts) {
            if (!os.hasVolumeFigures(entry))
                continue;
            const std::string identifier = APFSVolume::volumeIdentifier(entry.deviceNode);
            const bool inContainer = std::ranges::any_of(
                container->volumes, [&](const APFSVolume& v) { return v.deviceIdentifier == identifier; });
            // One device can be mounted in several places, and a second reading would count its
            // usage twice. The check runs against readings that succeeded, so when the first mount
            // of a device fails, the next one is tried.
            const bool measured = std::ranges::any_of(volumeUsage, [&](const VolumeUsageMeasurement& m) {
                return m.deviceNode && *m.deviceNode == entry.deviceNode;
            });
            if (!inContainer || measured)
                continue;
            // A failed reading becomes a problem text naming the mount point, and the loop goes on
            // with the other volumes.
            auto reading = os.volumeUsage(entry.mountPath, Date::now());
            if (reading)
                volumeUsage.push_back(std::move(*reading));
            else
                volumeProblems.push_back(Sentence::value(entry.mountPath) + ": " +
                                         reading.error().description());
        }
    }

    // Protected volumes, their contents and application ownership.
    std::optional<std::set<std::string>> containerFilter;
    // With no known container the platform is given an absent filter, which is not the same value
    // as an empty set.
    if (container)
        containerFilter = std::set<std::string>{container->reference};
    std::vector<ProtectedVolumeUsage> protectedVolumes = os.protectedVolumes(layout, mounts, containerFilter);
    std::map<std::string, ProtectedVolumeContent> protectedContent;
    if (options.includeProtectedVolumeContents && !options.quick)
        protectedContent = os.protectedContents(protectedVolumes, cancellation);
    std::optional<AppOwnershipSnapshot> ownership;
    if (options.includeApplicationInventory && !options.quick)
        ownership = os.ownership(home, options.runningBundleIdentifiers);

    // How coverage changed since the previous scan.
    std::optional<CoverageComparison> comparison;
    if (basis && basis->previousScanID) {
        // Gaps the scan counted but did not record are added to the recorded ones: 40 gap paths
        // and 5 dropped issues make 45. The previous scan's count comes ready made in the basis.
        const std::vector<RawPath> newer = gapPaths(basis->issues);
        comparison = CoverageComparisonBuilder::compare(
            *basis->previousScanID, basis->previousFinishedAt, basis->previousGapCount,
            gapPaths(basis->previousIssues), basis->scanID, basis->measured.finishedAt,
            basis->droppedIssues + static_cast<std::int64_t>(newer.size()), newer,
            basis->previousDroppedIssues, basis->droppedIssues);
    }

    // The snapshots of the startup data volume's container.
    std::vector<SnapshotMeasurement> snapshots;
    if (container) {
        for (const APFSVolume& volume : container->volumes) {
            // Left absent when the layout has no entry for the volume, so the provider can tell
            // that from an empty listing.
            std::optional<SnapshotListing> listing;
            if (auto found = layout.snapshots.find(volume.deviceIdentifier); found != layout.snapshots.end())
                listing = found->second;
            std::vector<SnapshotMeasurement> found =
                ListedSnapshotProvider().inspect(volume, listing, layout.observedAt);
            snapshots.insert(snapshots.end(), found.begin(), found.end());
        }
    }

    // The catalogue's locations as the stored scan measured them. Those on a mount that
    // may not answer are asked of it first, with a time limit, and never looked at by a
    // thread of this pass: a mount that did not answer leaves each of its locations
    // unreadable, at its mount point (seen from the folder that holds it) and below it
    // (which cannot even be known to exist without asking the server).
    std::vector<RawPath> catalogPaths;
    for (const SystemDataLocation& location : SystemDataClassifier::catalog())
        catalogPaths.push_back(location.resolved(home));
    // A cancelled pass asks no mount at all and goes on with an empty look; the loop below checks
    // the token for itself.
    const BoundedLook look = isCancelled(cancellation) ? BoundedLook{} : os.look(mounts, catalogPaths);
    const MountTable mountTable(mounts, FirmlinkMap::empty());
    std::map<RawPath, std::optional<LocationMeasurement>> locations;
    for (const RawPath& path : catalogPaths) {
        if (isCancelled(cancellation))
            break;
        const MountEntry* mount = look.silent.empty() ? nullptr : mountTable.mount(path);
        if (mount && look.silent.contains(mount->mountPath)) {
            // The order of the two tests matters: a path below a silent mount is accepted by the
            // first, so isListable, which could block there, is not called on it.
            if (mount->mountPath != path || isListable(path)) {
                locations[path] = LocationMeasurement{.isUnreadable = true};
                in.unansweredLocations.insert(path);
            }
            continue;
        }
        // An answer from the look is used as it is; a path the look has no status for is examined
        // here.
        const auto answered = look.statuses.find(path);
        if (answered != look.statuses.end() ? !isListable(answered->second) : !isListable(path))
            continue;
        // A location that passed the test keeps its key even when the scan has no figure for it.
        // Dropping the key would report it as not existing.
        locations[path] = basis ? measuredInEitherForm(measure, path, home, basis->homeTwin) : std::nullopt;
    }
    // Runs once the map is complete, because it searches all the locations for those that hold the
    // home.
    if (basis)
        leaveOutTheHome(locations, measure, home, basis->homeTwin);

    std::vector<StorageCoverageGap> gaps =
        os.coverageGaps(home, fullDiskAccess, basis ? basis->issues : std::vector<CoverageIssue>{});
    UnlinkedOpenFileReport unlinked = os.openDeletedFiles(Date::now());

    // The advanced diagnostics: lsof's count, told but never added, and the extents.
    std::vector<std::string> lsofTexts;
    // Absent in an ordinary pass, which differs from an advanced pass that had no candidates: that
    // one gives a summary with no files.
    std::optional<ExtentAnalysisSummary> extents;
    if (options.advanced) {
        const UnlinkedFileReport listed = os.listedDeletedFiles();
        if (listed.problem)
            lsofTexts.push_back("lsof: " + *listed.problem);
        // Independent of the test above, so a listing that met a problem and still found files
        // yields both texts.
        if (!listed.files.empty())
            lsofTexts.push_back(lsofNote(listed.files.size()));
        extents =
            extentAnalysis(options.extentCandidates, options.extentLimits, cancellation,
                           [&os](const RawPath& path, const PhysicalExtentProbe::Limits& limits,
                                 const ScanCancellation* token) { return os.extents(path, limits, token); });
    }

    std::optional<SwapUsage> swap = os.swap(Date::now());
    // Without a data mount the capacity is asked of the root.
    CapacityEstimate capacity = os.capacity(dataMount ? dataMount->mountPath : RawPath("/"), Date::now());

    // What the scan counted as purgeable on the startup data volume.
    if (startupDataVolume && basis) {
        // Both device nodes go through volumeIdentifier, so they are compared in the same form.
        // The first match supplies both counts.
        for (const VolumeUsage& usage : basis->measured.volumes) {
            if (usage.deviceNode && APFSVolume::volumeIdentifier(*usage.deviceNode) == *startupDataVolume) {
                in.scannedPurgeableBytes = usage.purgeableAllocatedBytes;
                in.scannedPurgeableFiles = usage.purgeableFiles;
                break;
            }
        }
    }

    // The fields are filled by position, so this order must follow the declaration of the claim;
    // the last one marks a cache.
    std::vector<OwnedStorageClaim> claims;
    if (ownership)
        for (const AppOwnedPath& owned : ownership->ownedPaths)
            claims.push_back({owned.path, owned.ownerBundleIdentifier, owned.ownerDisplayName, owned.isShared,
                              owned.isRunning, owned.evidence, owned.kind == AssociatedItemKind::caches});

    // Kept apart from catalogPaths: these roots pass through `firmlinked`, while `locations` is
    // keyed by the plain resolved paths.
    std::vector<RawPath> catalogRoots;
    for (const SystemDataLocation& location : SystemDataClassifier::catalog())
        catalogRoots.push_back(SystemDataClassifier::firmlinked(location.resolved(home)));
    DynamicDiscoveryReport discovery = DynamicStorageDiscovery::build(
        basis ? basis->discoveredDirectories : std::vector<DynamicStorageDiscovery::Candidate>{},
        basis ? basis->discoveredFiles : std::vector<DynamicStorageDiscovery::Candidate>{}, catalogRoots,
        home, claims, options.cleanupRules, discoveryLimit, basis ? basis->homeTwin : std::nullopt);

    // A set given by the caller is taken as it stands, even an empty one; the identifiers from the
    // ownership read are used when the caller gave none.
    std::set<std::string> active;
    if (options.runningBundleIdentifiers)
        active = *options.runningBundleIdentifiers;
    else if (ownership)
        active = ownership->runningBundleIdentifiers;

    // try_emplace keeps the first name when two applications share an identifier; an application
    // without one is left out.
    std::map<std::string, std::string> names;
    if (ownership)
        for (const InstalledApplication& application : ownership->installedApplications)
            if (application.bundleIdentifier)
                names.try_emplace(*application.bundleIdentifier, application.name);

    std::map<RawPath, LocationMeasurement> leftovers =
        basis ? basis->leftoverMeasurements : std::map<RawPath, LocationMeasurement>{};
    if (basis && ownership) {
        // The limit counts positions, not measurements. Of 620 leftovers the first 500 are
        // considered, and if the basis already holds 30 of those, at most 470 are asked for.
        const std::size_t count = std::min(ownership->leftovers.size(), leftoverMeasureLimit);
        for (std::size_t i = 0; i < count; ++i) {
            const RawPath& path = ownership->leftovers[i].path;
            if (leftovers.contains(path))
                continue;
            // An unreadable or unknown leftover gets no entry, so a missing key means "not
            // measured" and not zero bytes.
            if (std::optional<LocationMeasurement> measured =
                    measuredInEitherForm(measure, path, home, basis->homeTwin);
                measured && !measured->isUnreadable)
                leftovers.emplace(path, *measured);
        }
    }

    std::vector<RecoveryEstimator::Candidate> candidates =
        basis ? basis->recoveryCandidates : std::vector<RecoveryEstimator::Candidate>{};
    if (options.evaluateRules) {
        // The paths already proposed by the basis go to the rule builder along with the findings,
        // so that it can tell which ones are taken.
        std::set<RawPath> existing;
        for (const RecoveryEstimator::Candidate& candidate : candidates)
            existing.insert(candidate.path);
        std::vector<RecoveryEstimator::Candidate> found =
            RuleCandidateBuilder::candidates(options.evaluateRules(), existing);
        candidates.insert(candidates.end(), found.begin(), found.end());
    }
    // Comes after the rule findings are appended, so that both sources of candidates are weighed
    // together.
    std::vector<RecoveryOpportunity> opportunities =
        RecoveryRecommendationEngine::opportunities(candidates, active, names, {});

    // Taken after the gathering is done; the readings above that carry a time have their own,
    // earlier one.
    in.createdAt = Date::now();
    in.layout = std::move(layout);
    in.startupDataVolume = startupDataVolume;
    in.startupGroup = std::move(passLayout.madeVolumes);
    in.volumeUsage = std::move(volumeUsage);
    // Without a basis these fields keep their defaults: absent values and a dropped count of 0.
    if (basis) {
        in.scan = basis->measured;
        in.scanID = basis->scanID;
        in.scanStartedAt = basis->startedAt;
        in.droppedCoverageGaps = basis->droppedIssues;
    }
    in.locations = std::move(locations);
    in.home = home;
    in.coverageGaps = std::move(gaps);
    in.fullDiskAccess = fullDiskAccess;
    in.protectedVolumes = std::move(protectedVolumes);
    in.snapshots = std::move(snapshots);
    in.swap = swap;
    in.capacity = capacity;
    in.unlinked = std::move(unlinked);
    in.extentAnalysis = std::move(extents);
    in.appleObservation = options.appleObservation;
    // The caller's own set, absent if none was given. The set with the fallback applied goes into
    // activeBundleIdentifiers.
    in.runningBundleIdentifiers = options.runningBundleIdentifiers;
    in.problems = std::move(volumeProblems);
    // The order is fixed: volume problems, then the lsof texts, then swap.
    in.problems.insert(in.problems.end(), lsofTexts.begin(), lsofTexts.end());
    if (!swap)
        in.problems.emplace_back(swapProblem);
    // Moved this late because the claims, names, active identifiers and leftovers above were all
    // read from it.
    in.appOwnership = std::move(ownership);
    in.coverageComparison = std::move(comparison);
    in.protectedVolumeContent = std::move(protectedContent);
    in.discovery = std::move(discovery);
    in.leftoverMeasurements = std::move(leftovers);
    in.recoveryCandidates = std::move(candidates);
    in.activeBundleIdentifiers = std::move(active);
    in.applicationNames = std::move(names);
    in.opportunities = std::move(opportunities);
    return in;
}

// The token is not consulted between the two steps, so a cancelled gathering is still built into a
// report.
SystemDataReport Inspector::collect(const std::optional<ScanBasis>& basis, const Options& options,
                                    const ScanCancellation* cancellation, const Measure& measure) const {
    return SystemDataReportBuilder::build(inputs(basis, options, cancellation, measure));
}

} // namespace brevanto::SystemDataInspector
