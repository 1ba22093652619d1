/*
 * Collects the inputs of the usage bar in a coroutine and publishes the result through setters
 * that signal only real changes. Each refresh cancels the flag of the one before and hands its own
 * flag to gather, which checks it after the waits and before it touches the published fields.
 * measuredSession_ remembers which scan the shown figures belong to; it decides whether old
 * figures may stay during loading and whether they can serve as the previous gap.
 */
#include "Model/OverviewModel.h"

#include "Model/Observed.h"

#include <algorithm>

namespace brevanto {

OverviewModel::OverviewModel(AsyncWork& work, std::shared_ptr<Clock> clock, OverviewSources sources,
                             QObject* parent)
    : QObject(parent)
    , work_(work)
    , clock_(std::move(clock))
    , sources_(std::move(sources)) {}

void OverviewModel::refresh(std::optional<Volume> volume, std::optional<ScanSession> session,
                            std::vector<Volume> volumes, std::shared_ptr<StorageIndexInterface> index,
                            std::optional<StorageLayout> layout, bool readLayout,
                            std::optional<bool> fullDiskAccessGranted, bool includeUnlinked) {
    if (taskCancellation_)
        taskCancellation_->cancel();
    if (!session) {
        setUsage(std::nullopt);
        setIsLoading(false);
        return;
    }
    // No figures of another location stay on screen while this one's load.
    if (!measuredSession_ || measuredSession_->roots != session->roots) {
        setUsage(std::nullopt);
        setGaps({});
    }
    setIsLoading(true);
    // Each run gets its own flag, shared with its coroutine. Resetting a single common flag would
    // bring a superseded run back to life.
    auto cancelled = std::make_shared<ScanCancellation>();
    taskCancellation_ = cancelled;
    Request request{std::move(volume), std::move(*session), std::move(volumes),    std::move(index),
                    std::move(layout), readLayout,          fullDiskAccessGranted, includeUnlinked};
    task_ = gather(std::move(request), std::move(cancelled));
}

Task<void> OverviewModel::gather(Request request, std::shared_ptr<ScanCancellation> cancelled) {
    // The request is a by-value parameter, so it stays in the coroutine's frame and its shared
    // pointer keeps the index reference below valid across every wait.
    const int64_t scanID = request.session.id;
    StorageIndexInterface& index = *request.index;

    // The open-file inspection runs beside everything below.
    QFuture<std::optional<UnlinkedOpenFileReport>> inspecting =
        request.includeUnlinked ? work_.run([inspect = sources_.inspectOpenFiles, now = clock_->now()] {
            return std::optional<UnlinkedOpenFileReport>(inspect(now));
        })
                                : readyFuture(std::optional<UnlinkedOpenFileReport>());

    std::optional<StorageLayout> layout = std::move(request.layout);
    if (request.readLayout || !layout) {
        QFuture<StorageLayout> reading = work_.run(sources_.readLayout);
        layout = co_await reading;
        if (cancelled->isCancelled()) {
            // The inspection is already running, so it is awaited even here; the task does not
            // finish while that work is still going on.
            co_await inspecting;
            co_return;
        }
    }

    // Candidates: the largest children of every root, largest first.
    auto listingRoots = index.rootNodes(scanID);
    auto roots = co_await listingRoots;
    std::vector<int64_t> rootIDs;
    if (roots)
        for (const FileNode& root : *roots)
            rootIDs.push_back(root.id);
    // With 3 roots this holds at most 36 nodes, 12 for each. A failed query leaves it empty and
    // the run goes on.
    std::vector<FileNode> candidates;
    if (!rootIDs.empty()) {
        auto listingChildren =
            index.largestChildren(scanID, rootIDs, SizeMetric::allocated, true, candidatesPerRoot);
        auto children = co_await listingChildren;
        if (children)
            for (auto& [parent, nodes] : *children)
                candidates.insert(candidates.end(), nodes.begin(), nodes.end());
    }
    // The lists arrive grouped by parent, so they are merged by size here. Equal sizes fall back
    // to the identifier, because std::sort keeps no order among equals: sizes 50, 80, 80 with
    // identifiers 1, 9, 4 come out as 4, 9, 1.
    std::sort(candidates.begin(), candidates.end(), [](const FileNode& a, const FileNode& b) {
        if (a.measurement.allocatedBytes != b.measurement.allocatedBytes)
            return a.measurement.allocatedBytes > b.measurement.allocatedBytes;
        return a.id < b.id;
    });

    auto summingClones = index.cloneDuplicateBytes(scanID);
    auto clones = co_await summingClones;
    OverviewUsage::CloneDuplicates cloneDuplicates;
    if (clones)
        cloneDuplicates.insert(clones->begin(), clones->end());

    // The limit applies before the filter below, so it counts issues of all kinds and not just
    // gaps.
    auto readingIssues = index.issues(scanID, std::nullopt, issueLimit);
    auto issues = co_await readingIssues;
    std::vector<CoverageIssue> gaps;
    if (issues)
        std::copy_if(issues->begin(), issues->end(), std::back_inserter(gaps),
                     [](const CoverageIssue& issue) { return isGap(issue.kind); });

    std::optional<UnlinkedOpenFileReport> unlinked = co_await inspecting;
    if (cancelled->isCancelled())
        co_return;

    OverviewUsage::Inputs inputs;
    inputs.volume = request.volume;
    inputs.layout = std::move(layout);
    inputs.session = request.session;
    inputs.volumes = std::move(request.volumes);
    inputs.candidates = std::move(candidates);
    inputs.cloneDuplicates = std::move(cloneDuplicates);
    // Copied, not moved, because the same list is published at the end.
    inputs.gaps = gaps;
    inputs.unlinked = std::move(unlinked);
    inputs.fullDiskAccessGranted = request.fullDiskAccessGranted;
    OverviewUsage usage = sources_.build(inputs);
    if (cancelled->isCancelled())
        co_return;

    const ScanSession& session = request.session;
    // A repeated refresh of the same scan skips this block, so it keeps the previous gap and the
    // expanded state instead of comparing the scan with itself.
    if (!measuredSession_ || measuredSession_->id != session.id) {
        setPreviousGap(std::nullopt);
        bool sameScope = measuredSession_ && measuredSession_->roots == session.roots;
        if (!sameScope)
            setInvestigationExpanded(false);
        // The figures still shown are the previous scan's of this scope: what it left
        // unexplained is the range to compare with.
        if (sameScope && measuredSession_->volumeID == session.volumeID && usage_) {
            const auto& segments = usage_->segments;
            auto notFound = std::find_if(segments.begin(), segments.end(), [](const auto& segment) {
                return segment.kind.value == OverviewUsage::Segment::Kind::Case::notFound;
            });
            // A segment without a range becomes a range of one value: 5,000 bytes gives 5,000 to
            // 5,000.
            if (notFound != segments.end())
                setPreviousGap(notFound->range.value_or(Int64Range{notFound->bytes, notFound->bytes}));
        }
        // Replaced only after the comparison above, which needs the old session, and before
        // setUsage, so that a slot on usageChanged gets the new identifier from usageScanID.
        measuredSession_ = session;
    }
    setGaps(std::move(gaps));
    setUsage(std::move(usage));
    setIsLoading(false);
}

void OverviewModel::clear() {
    if (taskCancellation_)
        taskCancellation_->cancel();
    // Dropping the pointer does not lose the cancellation: a running gather holds its own
    // reference to the flag.
    taskCancellation_.reset();
    task_ = QFuture<void>();
    // Without a measured session, the next scan has nothing to compare with and starts with no
    // previous gap.
    measuredSession_.reset();
    setInvestigationExpanded(false);
    setGaps({});
    setPreviousGap(std::nullopt);
    setUsage(std::nullopt);
    setIsLoading(false);
}

std::optional<int64_t> OverviewModel::usageScanID() const {
    // Both are needed: a refresh without a session removes the usage but leaves measuredSession_
    // in place.
    if (!usage_ || !measuredSession_)
        return std::nullopt;
    return measuredSession_->id;
}

void OverviewModel::setInvestigationExpanded(bool expanded) {
    assignObserved(this, investigationExpanded_, expanded, &OverviewModel::investigationExpandedChanged);
}

void OverviewModel::setUsage(std::optional<OverviewUsage> usage) {
    assignObserved(this, usage_, std::move(usage), &OverviewModel::usageChanged);
}

void OverviewModel::setGaps(std::vector<CoverageIssue> gaps) {
    assignObserved(this, gaps_, std::move(gaps), &OverviewModel::gapsChanged);
}

void OverviewModel::setPreviousGap(std::optional<Int64Range> gap) {
    assignObserved(this, previousGap_, gap, &OverviewModel::previousGapChanged);
}

void OverviewModel::setIsLoading(bool loading) {
    assignObserved(this, isLoading_, loading, &OverviewModel::isLoadingChanged);
}

} // namespace brevanto
