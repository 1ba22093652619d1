#include "Scanner/ScanEngine.h"

#include "Scanner/AdaptiveMutex.h"
#include "Scanner/EngineIO.h"
#include "Scanner/EntryProcessor.h"
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/ListingInParts.h"
#include "Scanner/ListingLimit.h"
#include "Scanner/ListingProgress.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/ScanThread.h"
#include "StorageAccounting/CategoryMatcher.h"
#include "StorageAccounting/EntryAccounting.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace brevanto {
namespace detail {
namespace {

using Clock = std::chrono::steady_clock;

// Counters of real file systems stay far below the limit; a reader that reports
// absurd figures must still not make the sums undefined.
void addSaturating(std::int64_t& sum, std::int64_t value) {
    sum = saturatingAdd(sum, value);
}

void addMeasurement(StorageMeasurement& sum, const StorageMeasurement& value) {
    addSaturating(sum.logicalBytes, value.logicalBytes);
    addSaturating(sum.allocatedBytes, value.allocatedBytes);
    addSaturating(sum.descendantCount, value.descendantCount);
    addSaturating(sum.fileCount, value.fileCount);
}

/// One child of a root as the live view shows it.
struct LiveSlot {
    std::int64_t id = 0;
    std::string name;
    NodeKind kind = NodeKind::directory;
    NodeFlags flags;
    StorageMeasurement measurement;
    bool complete = false;
    /// Its place among the root's children in the order they were met: its identifier,
    /// which follows the listing's order also when the listing comes in parts that are
    /// committed in another order.
    std::int64_t order = 0;
    /// A worker began to list it (a folder); what is not a folder needs no listing.
    bool entered = false;
};

/// Whether `a` is shown before `b` when only the largest children are shown: more
/// allocated bytes first, and of equal ones the child met first.
bool shownBefore(const LiveSlot& a, const LiveSlot& b) {
    if (a.measurement.allocatedBytes != b.measurement.allocatedBytes)
        return a.measurement.allocatedBytes > b.measurement.allocatedBytes;
    return a.order < b.order;
}

/// One root that could be opened.
struct RootContext {
    RawPath path;
    std::int64_t nodeID = 0;
    std::unordered_set<RawPath> covered; // fixed once seeded
    StorageMeasurement measured;
    /// The children met so far.
    std::size_t slotCount = 0;
    /// The slot of every child folder the walk goes into: it changes until the folder's
    /// subtree is done.
    std::vector<std::shared_ptr<LiveSlot>> folderSlots;
    /// Of the children complete at once (files, links, folders left out), only those
    /// that can still be shown: while no more children than the snapshots show were
    /// met, all of them; later the largest ones, as many as are shown, which nothing
    /// met later can push out of view except a larger one. A heap with the one that
    /// would be shown last on top, so that a folder of a million files keeps a few
    /// hundred slots.
    std::vector<std::shared_ptr<LiveSlot>> largestSlots;
    bool complete = false;
    /// A worker took the root's own listing.
    bool taken = false;
};

/// One directory to be listed. The fields set at creation never change afterwards,
/// except `path`; the rest is guarded by the engine's mutex.
struct DirTask {
    std::int64_t id = 0;
    std::shared_ptr<DirTask> parent;
    /// Let go once the listing is committed (under the mutex, by the worker that listed
    /// it): only the listing and its failure reports need it, and a folder waits for its
    /// subtree with every ancestor, so in a deep tree the paths alone would grow with
    /// the square of the depth.
    RawPath path;
    std::string name;
    std::int32_t depth = 0;
    std::optional<FileIdentity> expectedIdentity;
    std::uint32_t linkCount = 1;
    std::optional<double> modificationTime;
    std::shared_ptr<RootContext> root;
    std::shared_ptr<LiveSlot> slot;
    std::optional<std::uint64_t> realDevice;
    CategoryMatcher::Position category;

    FileIdentity identity;
    NodeFlags flags;
    std::int64_t pending = 1;
    /// Parts of its listing not yet committed, the reading of further names counted as
    /// one: 1 until the listing is done. The path goes when the last is committed.
    std::int32_t openParts = 1;
    StorageMeasurement aggregate;
    std::optional<std::int32_t> errorCode;
    bool finalized = false;
    /// A worker took it from the stack.
    bool taken = false;
    /// A part of its listing was given up: its issue and count are made once.
    bool timedOut = false;
    /// Its record went to the sink as unfinished, ahead of what lies in it.
    bool sentUnfinished = false;

    DirTask() = default;
    DirTask(const DirTask&) = delete;
    DirTask& operator=(const DirTask&) = delete;

    // Releasing a deep chain of parents one by one, so that no destructor recurses
    // however deep the tree.
    ~DirTask() {
        std::shared_ptr<DirTask> next = std::move(parent);
        while (next && next.use_count() == 1) {
            std::shared_ptr<DirTask> above = std::move(next->parent);
            next = std::move(above);
        }
    }

    /// The directory's node, taking its name: emitted once, it needs the name no more.
    NodeRecord takeNode() {
        NodeRecord record;
        record.id = id;
        if (parent)
            record.parentID = parent->id;
        record.name = std::move(name);
        record.kind = NodeKind::directory;
        record.flags = flags;
        record.measurement = aggregate;
        record.identity = identity;
        record.linkCount = linkCount;
        record.modificationTime = modificationTime;
        record.errorCode = errorCode;
        record.depth = depth;
        return record;
    }

    /// Its record while it is still being measured: no totals yet, marked incomplete.
    NodeRecord unfinishedNode() const {
        NodeRecord record;
        record.id = id;
        if (parent)
            record.parentID = parent->id;
        record.name = name;
        record.kind = NodeKind::directory;
        record.flags = flags | NodeFlags::incomplete;
        record.identity = identity;
        record.linkCount = linkCount;
        record.modificationTime = modificationTime;
        record.errorCode = errorCode;
        record.depth = depth;
        return record;
    }
};

/// Names of a listing in parts that wait for their status calls, with their
/// identifiers reserved.
struct ListingPart {
    std::shared_ptr<DirectorySession> session;
    DirectoryNames names;
    std::int64_t blockStart = 0;
    /// The first part carries the directory's own allocation.
    bool first = false;
};

/// What a worker takes from the stack: a directory to list, or a part of a listing.
struct Work {
    std::shared_ptr<DirTask> task;
    std::shared_ptr<ListingPart> part;
    explicit operator bool() const { return task != nullptr; }
};

/// Where a worker stands. Only a worker in `listing` can be given up, and the move out
/// of it is a compare-and-swap on either side, so that a listing that returns needs no
/// pass through the lock to know whether it still counts.
enum class SlotState { idle, listing, measuring, abandoned };

/// One worker thread.
struct WorkerSlot {
    std::size_t index = 0;
    Work work;
    /// Start of the current listing, or of its last stretch with entries read.
    std::optional<Clock::time_point> listingSince;
    std::atomic<SlotState> state{SlotState::idle};
    /// Entries the worker's reader has read so far (written by the worker only).
    std::atomic<std::uint64_t> entriesRead{0};
    std::uint64_t entriesSeen = 0;

    bool abandoned() const { return state.load() == SlotState::abandoned; }
    /// The listing has returned: true when it still counts, false when it was given up.
    bool leaveListing() {
        SlotState expected = SlotState::listing;
        return state.compare_exchange_strong(expected, SlotState::measuring);
    }
};

/// What one critical section gives the sink, in the order it was committed.
struct SinkBatch {
    /// Given before the nodes, which may lie in them.
    std::vector<NodeRecord> unfinished;
    std::vector<NodeRecord> nodes;
    std::vector<CoverageIssue> issues;
};

} // namespace

class ScanEngineCore : public std::enable_shared_from_this<ScanEngineCore> {
public:
    ScanEngineCore(ScanOptions options, std::shared_ptr<const DirectoryReading> reader,
                   std::shared_ptr<ScanSink> sink, MountTable mountTable, const FirmlinkMap& firmlinks,
                   int liveEntryLimit, std::chrono::nanoseconds listingTimeout, std::size_t listingPartSize)
        : options_(std::move(options))
        , reader_(std::move(reader))
        , partsReader_(dynamic_cast<const DirectoryPartsReading*>(reader_.get()))
        , sink_(std::move(sink))
        , mountTable_(std::move(mountTable))
        , categories_(CategoryMatcher::standard())
        , exclusions_(options_.exclusions.begin(), options_.exclusions.end())
        , workerCount_(static_cast<int>(std::clamp<std::int64_t>(options_.maxConcurrency, 1, 1024)))
        , liveEntryLimit_(static_cast<std::size_t>(std::max(liveEntryLimit, 0)))
        , listingTimeout_(listingTimeout)
        , partSize_(std::max<std::size_t>(listingPartSize, 1))
        , listingLimit_(workerCount_) {
        for (const auto& link : firmlinks.links)
            firmlinkSources_.insert(link.systemPath);
    }

    ScanSummary run(std::shared_ptr<ScanCancellation> token, std::chrono::nanoseconds interval,
                    const std::function<void(const ScanProgress&)>& progress);

private:
    using Lock = std::unique_lock<AdaptiveMutex>;

    // Seeding and the end of the walk (coordinator).
    std::size_t seedRootsLocked(SinkBatch& batch);
    void abandonStalledListings(bool cancelled);
    void forceFinalizeRemainingLocked(bool cancelled, SinkBatch& batch);
    ScanProgress snapshotLocked(Clock::duration elapsed) const;
    std::vector<VolumeUsage> resolvedVolumeUsageLocked() const;
    /// The mount whose path and source name a device's usage; none when no mount
    /// holds the device.
    const MountEntry* namingMount(std::uint64_t device, const std::optional<RawPath>& samplePath) const;

    // Workers. Each `process` step runs without the lock and returns holding it, with
    // its results committed; false when the slot was given up meanwhile.
    void startWorkerLocked();
    void workerMain(const std::shared_ptr<WorkerSlot>& slot);
    /// Ends the slot's work, hands the sink what is waiting when nobody else does, and
    /// gives the slot its next work, waiting for some while others may still push any.
    Work finishWorkLocked(Lock& lock, const std::shared_ptr<WorkerSlot>& slot);
    Work takeWorkLocked(Lock& lock, const std::shared_ptr<WorkerSlot>& slot);
    bool process(const Work& work, const std::shared_ptr<WorkerSlot>& slot, Lock& lock);
    bool processListing(const std::shared_ptr<DirTask>& task, DirectoryListing& listing,
                        const std::shared_ptr<WorkerSlot>& slot, Lock& lock);
    bool processInParts(const std::shared_ptr<DirTask>& task,
                        const std::shared_ptr<DirectorySession>& session, DirectoryNames names,
                        const std::shared_ptr<WorkerSlot>& slot, Lock& lock);
    bool processPart(const Work& work, const std::shared_ptr<WorkerSlot>& slot, Lock& lock);
    /// Whether a listed directory may be measured: it is the one its parent saw, and no
    /// other path reached it first. Otherwise it has been failed or skipped (holding the
    /// lock then), and the answer is false.
    bool admitListing(const std::shared_ptr<DirTask>& task, const FileIdentity& listed, Lock& lock);
    MeasuredListing measure(const DirTask& task, const DirectoryListing& listing, std::int64_t blockStart,
                            bool first);
    /// Commits a measured listing or part of one; `endsPart` when it is the last piece of
    /// work of its part (not so while the reader goes on reading names).
    void commitLocked(const std::shared_ptr<DirTask>& task, MeasuredListing& measured, bool usedFallback,
                      bool endsPart);
    void endPartLocked(DirTask& task);
    void failDirectoryLocked(const std::shared_ptr<DirTask>& task, std::optional<std::int32_t> error,
                             CoverageIssueKind kind, Lock& lock);
    void skipDirectoryLocked(const std::shared_ptr<DirTask>& task, NodeFlags flag, CoverageIssueKind kind,
                             Lock& lock);
    /// The end of a listing that failed or was skipped: its one issue, and the folder
    /// finished when nothing else is left of it.
    void endListingLocked(const std::shared_ptr<DirTask>& task, CoverageIssue issue);
    /// Wakes up to `count` idle workers for new work on the stack.
    void wakeLocked(std::size_t count);

    // Bookkeeping under the lock.
    void finalizeCascadeLocked(std::shared_ptr<DirTask> task, std::vector<NodeRecord>& nodes);
    void emitLocked(DirTask& task, std::vector<NodeRecord>& nodes);
    void foldLocked(const DirTask& task);
    void markUnreadableLocked(DirTask& task, CoverageIssueKind kind);
    void recordIssueLocked(const CoverageIssue& issue);
    void recordGapLocked(const DirTask& task, const RawPath& path, SpaceCategory category);
    void mergeLocked(const ScanTotals& delta);
    void leaveGroupLocked();

    // The sink, always outside the lock and in commit order.
    enum class Delivery {
        /// After a listing: delivers when nobody else does, and otherwise waits while
        /// the queue is full, so that a slow sink holds the walk back.
        worker,
        /// The watchdog's pass: delivers at most what is queued now, never waits, so
        /// that the coordinator is back in time for the next pass.
        watchdog,
        /// Seeding and the end: waits for the thread delivering now, then empties the
        /// queue.
        all,
    };
    void enqueueLocked(SinkBatch batch);
    /// Whether a worker may commit more before the sink has taken some.
    bool sinkHasRoom() const;
    void deliverLocked(Lock& lock, Delivery role);
    void deliver(Delivery role);

    const ScanOptions options_;
    const std::shared_ptr<const DirectoryReading> reader_;
    // The same reader where it lists in parts, else null.
    const DirectoryPartsReading* const partsReader_;
    const std::shared_ptr<ScanSink> sink_;
    const MountTable mountTable_;
    HardLinkLedger ledger_;
    CloneLedger cloneLedger_;
    const CategoryMatcher categories_;
    const std::unordered_set<RawPath> exclusions_;
    std::unordered_set<RawPath> firmlinkSources_;
    const int workerCount_;
    const std::size_t liveEntryLimit_;
    const std::chrono::nanoseconds listingTimeout_;
    const std::size_t partSize_;

    // Taken by each listing before it is measured, without the engine's lock: the
    // identifiers of a listing are one addition, the test of whether a directory was
    // listed before has a lock of its own.
    std::atomic<std::int64_t> nextID_{1};
    // In shards by identity, each with a lock of its own, so that workers seldom meet.
    struct VisitedShard {
        std::mutex mutex;
        std::unordered_set<FileIdentity> identities; // guarded by mutex
    };
    std::array<VisitedShard, 16> visitedDirectories_;

    // Guards everything below and the mutable fields of the private records.
    mutable AdaptiveMutex mutex_;
    std::condition_variable_any condition_;
    // Signalled when a worker leaves the group; only the coordinator waits on it.
    std::condition_variable_any groupChanged_;
    std::vector<Work> stack_;
    std::map<std::int64_t, std::shared_ptr<DirTask>> live_;
    int activeWorkers_ = 0;
    // Workers waiting for work.
    std::size_t idleWorkers_ = 0;
    // Parts of listings on the stack. A reader hands a part over only while fewer than
    // one per worker wait, and lists it itself otherwise, so that the names read ahead
    // stay bounded however large a folder is.
    std::size_t queuedParts_ = 0;
    ScanTotals totals_;
    std::int64_t issueCount_ = 0;
    std::vector<CoverageIssue> retainedIssues_;
    std::optional<RawPath> currentPath_;
    std::int64_t fallbackCount_ = 0;
    std::vector<std::shared_ptr<RootContext>> rootContexts_;
    std::vector<std::shared_ptr<WorkerSlot>> workers_;
    int abandonedWorkers_ = 0;
    int groupCount_ = 0;
    std::shared_ptr<ScanCancellation> workerCancellation_;
    std::map<std::uint64_t, VolumeUsage> volumeUsage_;
    std::deque<SinkBatch> deliveries_;
    // Batches and their nodes committed and not yet handed over, those the delivering
    // thread holds included; changed under the lock when queued and without it when
    // handed over.
    std::atomic<std::size_t> outstandingBatches_{0};
    std::atomic<std::size_t> outstandingNodes_{0};
    // A thread is handing batches to the sink; only one at a time does.
    bool delivering_ = false;
    // Signalled when a batch has been delivered or the delivering thread stops, while
    // anyone waits for that.
    std::condition_variable_any deliveryChanged_;
    std::size_t deliveryWaiters_ = 0;
    // Of them, the workers waiting for room; the delivering thread looks without the lock.
    std::atomic<int> roomWaiters_{0};
    // Times a worker found the queue full and waited for room, and the count the
    // coordinator saw at its last look.
    std::atomic<std::uint64_t> roomWaits_{0};
    std::uint64_t roomWaitsSeen_ = 0;
    // Listings that may run at once (under the lock; the coordinator adjusts it).
    ListingLimit listingLimit_;
};

/// Batches waiting for the sink beyond which a worker waits before it lists on: the
/// index writer's own allowance, so that the walk never runs far ahead of the sink.
constexpr std::size_t maxQueuedBatches = 32;
/// Node records waiting for the sink beyond which a worker waits as well: the parts of a
/// huge listing are batches of thousands of nodes, and 32 of them would hold tens of
/// megabytes for nothing.
constexpr std::size_t maxQueuedNodes = 8'192;
/// How often the coordinator looks whether the sink held the walk back, to adjust the
/// listings that may run at once.
constexpr auto listingLimitPeriod = std::chrono::milliseconds(20);

// MARK: - Running a scan

ScanSummary ScanEngineCore::run(std::shared_ptr<ScanCancellation> token, std::chrono::nanoseconds interval,
                                const std::function<void(const ScanProgress&)>& progress) {
    if (!token)
        token = std::make_shared<ScanCancellation>();
    Date startedAt = Date::now();
    Clock::time_point start = Clock::now();

    std::vector<std::int64_t> rootIDs;
    std::size_t seeded = 0;
    {
        std::lock_guard lock(mutex_);
        SinkBatch batch;
        seeded = seedRootsLocked(batch);
        enqueueLocked(std::move(batch));
    }
    deliver(Delivery::all);

    if (seeded > 0) {
        {
            std::lock_guard lock(mutex_);
            workerCancellation_ = token;
            for (int i = 0; i < workerCount_; ++i)
                startWorkerLocked();
        }
        auto wait = std::clamp<std::chrono::nanoseconds>(interval, std::chrono::milliseconds(10),
                                                         std::chrono::milliseconds(100));
        Clock::time_point lastEmission = start;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (groupChanged_.wait_until(
                        lock, Clock::now() + std::min<Clock::duration>(wait, listingLimitPeriod),
                        [&] { return groupCount_ == 0; }))
                    break;
                std::uint64_t roomWaits = roomWaits_.load(std::memory_order_relaxed);
                if (listingLimit_.look(roomWaits != roomWaitsSeen_, outstandingBatches_.load() == 0))
                    condition_.notify_all();
                roomWaitsSeen_ = roomWaits;
            }
            abandonStalledListings(token->isCancelled());
            Clock::time_point now = Clock::now();
            if (now - lastEmission >= interval) {
                lastEmission = now;
                if (progress) {
                    ScanProgress snapshot;
                    {
                        std::lock_guard lock(mutex_);
                        snapshot = snapshotLocked(now - start);
                    }
                    progress(snapshot);
                }
            }
        }
    }

    bool cancelled = token->isCancelled();
    {
        std::lock_guard lock(mutex_);
        SinkBatch batch;
        forceFinalizeRemainingLocked(cancelled, batch);
        enqueueLocked(std::move(batch));
    }
    deliver(Delivery::all);

    if (progress) {
        ScanProgress snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = snapshotLocked(Clock::now() - start);
        }
        progress(snapshot);
    }

    ScanSummary summary;
    {
        std::lock_guard lock(mutex_);
        bool anyRootListed = std::any_of(rootContexts_.begin(), rootContexts_.end(),
                                         [](const auto& context) { return context->taken; });
        // A scan that measured nothing is no completed scan, whatever stopped it.
        if (seeded == 0 || (!cancelled && !anyRootListed))
            summary.state = ScanState::failed;
        else if (cancelled)
            summary.state = ScanState::cancelled;
        else
            summary.state = ScanState::completed;
        summary.totals = totals_;
        summary.issues = retainedIssues_;
        summary.droppedIssueCount =
            std::max<std::int64_t>(issueCount_ - static_cast<std::int64_t>(retainedIssues_.size()), 0);
        for (std::int64_t id = 1; id <= static_cast<std::int64_t>(options_.roots.size()); ++id)
            summary.rootNodeIDs.push_back(id);
        summary.startedAt = startedAt;
        summary.finishedAt = Date::now();
        summary.readerUsed = reader_->kind();
        summary.readerFallbacks = fallbackCount_;
        summary.volumeUsage = resolvedVolumeUsageLocked();
    }
    if (!sink_->finish(summary))
        summary.state = ScanState::failed;
    return summary;
}

std::size_t ScanEngineCore::seedRootsLocked(SinkBatch& batch) {
    std::size_t seeded = 0;
    for (const ScanRoot& root : options_.roots) {
        std::int64_t id = nextID_++;
        auto status = EngineIO::statWithoutFollowing(root.path);
        if (status && status->isDirectory) {
            auto context = std::make_shared<RootContext>();
            context->path = root.path;
            context->nodeID = id;
            context->covered.insert(root.coveredElsewhere.begin(), root.coveredElsewhere.end());
            rootContexts_.push_back(context);

            auto task = std::make_shared<DirTask>();
            task->id = id;
            task->path = root.path;
            task->name = root.path.bytes();
            task->depth = 0;
            task->expectedIdentity = status->identity;
            task->identity = status->identity;
            task->linkCount = 1;
            task->modificationTime = status->modificationTime;
            task->root = context;
            task->realDevice = PlatformIO::realDevice(root.path);
            task->category = categories_.position(root.path);
            live_.emplace(id, task);
            stack_.push_back(Work{std::move(task), nullptr});
            ++seeded;
            totals_.directories += 1;
            continue;
        }
        std::int32_t error = status ? ENOTDIR : status.error();
        NodeRecord node;
        node.id = id;
        node.name = root.path.bytes();
        node.kind = NodeKind::directory;
        node.flags = NodeFlags::unreadable | NodeFlags::incomplete;
        node.linkCount = 0;
        node.errorCode = error;
        node.depth = 0;
        batch.nodes.push_back(std::move(node));
        CoverageIssue issue{coverageKindForError(error), root.path, error, id};
        recordIssueLocked(issue);
        batch.issues.push_back(std::move(issue));
    }
    return seeded;
}

// MARK: - Workers

void ScanEngineCore::startWorkerLocked() {
    auto slot = std::make_shared<WorkerSlot>();
    slot->index = workers_.size();
    workers_.push_back(slot);
    ++groupCount_;
    auto self = shared_from_this();
    bool started =
        ScanThread::startDetached("brv-scan-" + std::to_string(slot->index), ScanThread::workerStackSize,
                                  [self, slot] { self->workerMain(slot); });
    if (!started) {
        // No thread: the slot counts as given up, and the work it would have done is
        // left to the others (or reported as never listed).
        slot->state = SlotState::abandoned;
        leaveGroupLocked();
    }
}

void ScanEngineCore::leaveGroupLocked() {
    if (--groupCount_ == 0)
        groupChanged_.notify_all();
}

void ScanEngineCore::workerMain(const std::shared_ptr<WorkerSlot>& slot) {
    // Every entry the worker's readers read counts for the watchdog.
    ListingProgress::Scope scope(slot->entriesRead);
    Lock lock(mutex_);
    // Work holds tasks, which are only ever released under the lock: releasing one may
    // walk up its chain of parents, whose fields the other workers read under the lock.
    Work work = takeWorkLocked(lock, slot);
    while (work) {
        lock.unlock();
        if (!process(work, slot, lock))
            return; // given up: the watchdog left the group for this worker
        work = finishWorkLocked(lock, slot);
    }
    if (!slot->abandoned())
        leaveGroupLocked();
}

Work ScanEngineCore::finishWorkLocked(Lock& lock, const std::shared_ptr<WorkerSlot>& slot) {
    slot->work = Work();
    slot->listingSince.reset();
    slot->state = SlotState::idle;
    // Idle workers wait for new work (announced when pushed) or for the end; work
    // still waiting, this worker takes the next itself.
    if (--activeWorkers_ == 0 && stack_.empty())
        condition_.notify_all();
    deliverLocked(lock, Delivery::worker);
    return takeWorkLocked(lock, slot);
}

Work ScanEngineCore::takeWorkLocked(Lock& lock, const std::shared_ptr<WorkerSlot>& slot) {
    if (workerCancellation_->isCancelled()) {
        condition_.notify_all();
        return Work();
    }
    while (!slot->abandoned()) {
        if (!stack_.empty() && activeWorkers_ < listingLimit_.value()) {
            Work work = std::move(stack_.back());
            stack_.pop_back();
            if (work.part) {
                --queuedParts_;
            } else {
                work.task->taken = true;
                if (!work.task->parent)
                    work.task->root->taken = true;
                else if (!work.task->parent->parent && work.task->slot)
                    work.task->slot->entered = true;
            }
            ++activeWorkers_;
            // Assigned over, so that the path's storage is reused.
            if (currentPath_)
                *currentPath_ = work.task->path;
            else
                currentPath_ = work.task->path;
            slot->work = work;
            slot->listingSince = Clock::now();
            slot->entriesSeen = slot->entriesRead.load(std::memory_order_relaxed);
            slot->state = SlotState::listing;
            return work;
        }
        if (activeWorkers_ == 0)
            break;
        ++idleWorkers_;
        condition_.wait_until(lock, Clock::now() + std::chrono::milliseconds(50));
        --idleWorkers_;
        if (workerCancellation_->isCancelled())
            break;
    }
    condition_.notify_all();
    return Work();
}

void ScanEngineCore::wakeLocked(std::size_t count) {
    // Only as many as may list now; the others would only wait again.
    count = std::min(count, static_cast<std::size_t>(std::max(listingLimit_.value() - activeWorkers_, 0)));
    for (std::size_t i = 0; i < std::min(count, idleWorkers_); ++i)
        condition_.notify_one();
}

bool ScanEngineCore::process(const Work& work, const std::shared_ptr<WorkerSlot>& slot, Lock& lock) {
    if (work.part)
        return processPart(work, slot, lock);
    const std::shared_ptr<DirTask>& task = work.task;
    std::expected<DirectoryListing, DirectoryReadError> whole = std::unexpected(DirectoryReadError{});
    if (partsReader_) {
        std::expected<DirectoryPartsReading::Opened, DirectoryReadError> opened =
            partsReader_->open(task->path);
        if (!opened) {
            whole = std::unexpected(std::move(opened.error()));
        } else if (auto* listing = std::get_if<DirectoryListing>(&*opened)) {
            whole = std::move(*listing);
        } else {
            const auto& session = std::get<std::shared_ptr<DirectorySession>>(*opened);
            DirectoryNames names;
            std::expected<bool, DirectoryReadError> more = session->readNames(names, partSize_);
            if (!more) {
                whole = std::unexpected(std::move(more.error()));
            } else if (*more) {
                return processInParts(task, session, std::move(names), slot, lock);
            } else {
                // All of it in one part: listed as a whole.
                DirectoryListing listing;
                listing.identity = session->identity;
                listing.ownAllocatedBytes = session->ownAllocatedBytes;
                session->readStatus(names, listing.entries);
                whole = std::move(listing);
            }
        }
    } else {
        whole = reader_->list(task->path);
    }
    if (!slot->leaveListing()) {
        lock.lock();
        return false; // given up meanwhile: the late result counts for nothing
    }
    if (!whole) {
        std::int32_t error = whole.error().errorCode;
        failDirectoryLocked(task, error, coverageKindForError(error), lock);
        return true;
    }
    return processListing(task, *whole, slot, lock);
}

bool ScanEngineCore::admitListing(const std::shared_ptr<DirTask>& task, const FileIdentity& listed,
                                  Lock& lock) {
    if (task->expectedIdentity && listed != *task->expectedIdentity) {
        bool accepted = false;
        if (firmlinkSources_.contains(task->path)) {
            auto status = EngineIO::statWithoutFollowing(task->path);
            accepted = status && status->isDirectory && status->identity == listed;
        }
        if (!accepted) {
            failDirectoryLocked(task, std::nullopt, CoverageIssueKind::changedDuringScan, lock);
            return false;
        }
    }
    bool firstVisit = false;
    {
        VisitedShard& shard =
            visitedDirectories_[std::hash<FileIdentity>{}(listed) % visitedDirectories_.size()];
        std::lock_guard visited(shard.mutex);
        firstVisit = shard.identities.insert(listed).second;
    }
    if (!firstVisit) {
        skipDirectoryLocked(task, NodeFlags::coveredElsewhere, CoverageIssueKind::alreadyVisited, lock);
        return false;
    }
    return true;
}

MeasuredListing ScanEngineCore::measure(const DirTask& task, const DirectoryListing& listing,
                                        std::int64_t blockStart, bool first) {
    ListingContext context;
    context.directoryID = task.id;
    context.path = task.path;
    context.childDepth = task.depth + 1;
    context.blockStart = blockStart;
    context.position = task.category;
    context.realDevice = task.realDevice;
    context.isRoot = task.parent == nullptr;
    context.countsDirectory = first;
    context.crossMountPoints = options_.crossMountPoints;
    context.exclusions = &exclusions_;
    context.covered = &task.root->covered;
    context.mountTable = &mountTable_;
    context.categories = &categories_;
    context.hardLinks = &ledger_;
    context.clones = &cloneLedger_;
    return measureListing(context, listing);
}

bool ScanEngineCore::processListing(const std::shared_ptr<DirTask>& task, DirectoryListing& listing,
                                    const std::shared_ptr<WorkerSlot>&, Lock& lock) {
    if (!admitListing(task, listing.identity, lock))
        return true;
    std::int64_t blockStart = nextID_.fetch_add(static_cast<std::int64_t>(listing.entries.size()));
    MeasuredListing measured = measure(*task, listing, blockStart, true);
    lock.lock();
    task->identity = listing.identity;
    commitLocked(task, measured, listing.usedFallback, true);
    return true;
}

bool ScanEngineCore::processInParts(const std::shared_ptr<DirTask>& task,
                                    const std::shared_ptr<DirectorySession>& session, DirectoryNames names,
                                    const std::shared_ptr<WorkerSlot>& slot, Lock& lock) {
    // The directory is checked before any part of it goes anywhere.
    if (!slot->leaveListing()) {
        lock.lock();
        return false;
    }
    if (!admitListing(task, session->identity, lock))
        return true;
    bool first = true;
    bool more = true;
    for (;;) {
        // `names` holds the next names, and more may follow them. Another worker takes
        // their status calls when one may; past one part waiting per worker, this one
        // lists the part itself, so that it never reads far ahead.
        lock.lock();
        if (workerCancellation_->isCancelled())
            return true; // the directory stays unfinished and is emitted incomplete
        bool handOver = more && queuedParts_ < static_cast<std::size_t>(workerCount_);
        if (handOver) {
            auto part = std::make_shared<ListingPart>();
            part->session = session;
            part->blockStart = nextID_.fetch_add(static_cast<std::int64_t>(names.size()));
            part->names = std::move(names);
            part->first = std::exchange(first, false);
            task->pending += 1;
            task->openParts += 1;
            ++queuedParts_;
            stack_.push_back(Work{task, std::move(part)});
            wakeLocked(1);
        }
        slot->state = SlotState::listing;
        slot->listingSince = Clock::now();
        lock.unlock();
        if (!handOver) {
            DirectoryListing listing;
            listing.identity = session->identity;
            listing.ownAllocatedBytes = session->ownAllocatedBytes;
            session->readStatus(names, listing.entries);
            if (!slot->leaveListing()) {
                lock.lock();
                return false;
            }
            std::int64_t blockStart = nextID_.fetch_add(static_cast<std::int64_t>(listing.entries.size()));
            MeasuredListing measured = measure(*task, listing, blockStart, std::exchange(first, false));
            listing = DirectoryListing();
            lock.lock();
            task->identity = session->identity;
            commitLocked(task, measured, false, !more);
            if (!more)
                return true;
            slot->state = SlotState::listing;
            slot->listingSince = Clock::now();
            lock.unlock();
        }
        names = DirectoryNames();
        std::expected<bool, DirectoryReadError> next = session->readNames(names, partSize_);
        if (!slot->leaveListing()) {
            lock.lock();
            return false;
        }
        if (!next) {
            // The names read before are measured and stay; the directory is unreadable
            // from here on.
            std::int32_t error = next.error().errorCode;
            failDirectoryLocked(task, error, coverageKindForError(error), lock);
            return true;
        }
        more = *next;
    }
}

bool ScanEngineCore::processPart(const Work& work, const std::shared_ptr<WorkerSlot>& slot, Lock& lock) {
    const ListingPart& part = *work.part;
    DirectoryListing listing;
    listing.identity = part.session->identity;
    listing.ownAllocatedBytes = part.session->ownAllocatedBytes;
    part.session->readStatus(part.names, listing.entries);
    if (!slot->leaveListing()) {
        lock.lock();
        return false;
    }
    MeasuredListing measured = measure(*work.task, listing, part.blockStart, part.first);
    listing = DirectoryListing();
    lock.lock();
    commitLocked(work.task, measured, false, true);
    return true;
}

void ScanEngineCore::commitLocked(const std::shared_ptr<DirTask>& task, MeasuredListing& measured,
                                  bool usedFallback, bool endsPart) {
    const StorageMeasurement& sums = measured.sums;
    addMeasurement(task->aggregate, sums);
    if (measured.unreadable)
        task->flags |= NodeFlags::incomplete;

    StorageMeasurement reached = sums;
    addSaturating(reached.descendantCount, static_cast<std::int64_t>(measured.directories.size()));
    addMeasurement(task->root->measured, reached);
    if (task->slot) {
        addMeasurement(task->slot->measurement, reached);
        if (measured.unreadable)
            task->slot->flags |= NodeFlags::incomplete;
    }

    std::vector<std::shared_ptr<LiveSlot>> childSlots;
    if (!task->parent)
        childSlots.resize(measured.directories.size());
    RootContext& root = *task->root;
    auto byShownOrder = [](const std::shared_ptr<LiveSlot>& a, const std::shared_ptr<LiveSlot>& b) {
        return shownBefore(*a, *b);
    };
    for (RootChild& child : measured.rootChildren) {
        ++root.slotCount;
        std::int64_t order = child.id;
        if (child.directory) {
            auto slot =
                std::make_shared<LiveSlot>(LiveSlot{child.id, std::move(child.name), child.kind, child.flags,
                                                    child.measurement, child.complete, order});
            childSlots[*child.directory] = slot;
            root.folderSlots.push_back(std::move(slot));
            continue;
        }
        if (root.largestSlots.size() >= liveEntryLimit_) {
            // Shown only if larger than the one shown last now, which then goes.
            LiveSlot candidate{child.id, {}, child.kind, child.flags, child.measurement, true, order, true};
            if (root.largestSlots.empty() || !shownBefore(candidate, *root.largestSlots.front()))
                continue;
            std::pop_heap(root.largestSlots.begin(), root.largestSlots.end(), byShownOrder);
            root.largestSlots.pop_back();
        }
        // Complete at once, or a folder left out: nothing of it is listed.
        root.largestSlots.push_back(
            std::make_shared<LiveSlot>(LiveSlot{child.id, std::move(child.name), child.kind, child.flags,
                                                child.measurement, child.complete, order, true}));
        std::push_heap(root.largestSlots.begin(), root.largestSlots.end(), byShownOrder);
    }

    mergeLocked(measured.totals);
    for (auto& [device, usage] : measured.usage) {
        auto [it, inserted] = volumeUsage_.try_emplace(device, VolumeUsage(device));
        it->second.add(usage);
    }
    if (usedFallback)
        ++fallbackCount_;
    for (const CoverageIssue& issue : measured.issues)
        recordIssueLocked(issue);

    stack_.reserve(stack_.size() + measured.directories.size());
    for (std::size_t i = 0; i < measured.directories.size(); ++i) {
        DescendedDirectory& directory = measured.directories[i];
        auto child = std::make_shared<DirTask>();
        child->id = directory.id;
        child->parent = task;
        child->path = std::move(directory.path);
        child->name = std::move(directory.name);
        child->depth = task->depth + 1;
        child->expectedIdentity = directory.identity;
        child->identity = directory.identity;
        child->linkCount = directory.linkCount;
        child->modificationTime = directory.modificationTime;
        child->root = task->root;
        child->slot = task->parent ? task->slot : childSlots[i];
        child->realDevice = directory.realDevice;
        child->category = directory.position;
        child->flags = directory.flags;
        live_.emplace(child->id, child);
        stack_.push_back(Work{std::move(child), nullptr});
    }

    SinkBatch batch;
    batch.nodes = std::move(measured.nodes);
    batch.issues = std::move(measured.issues);
    task->pending += static_cast<std::int64_t>(measured.directories.size()) - (endsPart ? 1 : 0);
    if (endsPart)
        endPartLocked(*task);
    finalizeCascadeLocked(task, batch.nodes);
    // A folder that waits for its subfolders goes to the sink now, ahead of its entries,
    // so that what a scan killed half-way stored hangs together; its totals follow.
    if (!task->finalized && !task->sentUnfinished) {
        task->sentUnfinished = true;
        batch.unfinished.push_back(task->unfinishedNode());
    }
    // A worker whose work ends here takes the last child itself: only further ones need
    // another worker. Waking every idle worker for a folder's only subfolder would hand
    // a deep chain from thread to thread at every step.
    std::size_t pushed = measured.directories.size();
    wakeLocked(endsPart && pushed > 0 ? pushed - 1 : pushed);
    enqueueLocked(std::move(batch));
}

void ScanEngineCore::endPartLocked(DirTask& task) {
    // Moved out (not assigned over), so that its bytes are freed.
    if (--task.openParts == 0)
        RawPath released = std::move(task.path);
}

void ScanEngineCore::markUnreadableLocked(DirTask& task, CoverageIssueKind kind) {
    task.flags |= NodeFlags::unreadable | NodeFlags::incomplete;
    if (kind == CoverageIssueKind::permissionDenied || kind == CoverageIssueKind::vanished ||
        kind == CoverageIssueKind::changedDuringScan || kind == CoverageIssueKind::ioError ||
        kind == CoverageIssueKind::timedOut)
        recordGapLocked(task, task.path, task.category.category);
    if (task.slot)
        task.slot->flags |= NodeFlags::incomplete;
    totals_.unreadableDirectories += 1;
}

void ScanEngineCore::failDirectoryLocked(const std::shared_ptr<DirTask>& task,
                                         std::optional<std::int32_t> error, CoverageIssueKind kind,
                                         Lock& lock) {
    CoverageIssue issue{kind, task->path, error, task->id};
    lock.lock();
    markUnreadableLocked(*task, kind);
    if (kind == CoverageIssueKind::changedDuringScan)
        task->flags |= NodeFlags::changedDuringScan;
    task->errorCode = error;
    endListingLocked(task, std::move(issue));
}

void ScanEngineCore::skipDirectoryLocked(const std::shared_ptr<DirTask>& task, NodeFlags flag,
                                         CoverageIssueKind kind, Lock& lock) {
    CoverageIssue issue{kind, task->path, std::nullopt, task->id};
    lock.lock();
    task->flags |= flag;
    endListingLocked(task, std::move(issue));
}

void ScanEngineCore::endListingLocked(const std::shared_ptr<DirTask>& task, CoverageIssue issue) {
    SinkBatch batch;
    recordIssueLocked(issue);
    task->pending -= 1;
    endPartLocked(*task);
    finalizeCascadeLocked(task, batch.nodes);
    batch.issues.push_back(std::move(issue));
    enqueueLocked(std::move(batch));
}

// MARK: - Finalising directories

void ScanEngineCore::emitLocked(DirTask& task, std::vector<NodeRecord>& nodes) {
    task.finalized = true;
    live_.erase(task.id);
    nodes.push_back(task.takeNode());
    if (!task.parent) {
        task.root->measured = task.aggregate;
        task.root->complete = true;
        return;
    }
    if (!task.parent->parent && task.slot) {
        task.slot->measurement = task.aggregate;
        task.slot->flags = task.flags;
        task.slot->complete = true;
    }
    foldLocked(task);
}

void ScanEngineCore::foldLocked(const DirTask& task) {
    DirTask& parent = *task.parent;
    addSaturating(parent.aggregate.logicalBytes, task.aggregate.logicalBytes);
    addSaturating(parent.aggregate.allocatedBytes, task.aggregate.allocatedBytes);
    addSaturating(parent.aggregate.fileCount, task.aggregate.fileCount);
    addSaturating(parent.aggregate.descendantCount, task.aggregate.descendantCount);
    addSaturating(parent.aggregate.descendantCount, 1);
    if (task.flags.contains(NodeFlags::incomplete) || task.flags.contains(NodeFlags::unreadable))
        parent.flags |= NodeFlags::incomplete;
}

void ScanEngineCore::finalizeCascadeLocked(std::shared_ptr<DirTask> task, std::vector<NodeRecord>& nodes) {
    if (task->pending != 0)
        return;
    while (task && !task->finalized) {
        emitLocked(*task, nodes);
        std::shared_ptr<DirTask> parent = task->parent;
        if (!parent)
            return;
        parent->pending -= 1;
        if (parent->pending != 0)
            return;
        task = std::move(parent);
    }
}

void ScanEngineCore::forceFinalizeRemainingLocked(bool cancelled, SinkBatch& batch) {
    // Parts of listings that no worker was left to take: their folders were measured
    // only in part, a gap as well.
    if (!cancelled)
        for (const Work& work : stack_)
            if (work.part && !work.task->timedOut) {
                work.task->timedOut = true;
                markUnreadableLocked(*work.task, CoverageIssueKind::timedOut);
                CoverageIssue issue{CoverageIssueKind::timedOut, work.task->path, std::nullopt,
                                    work.task->id};
                recordIssueLocked(issue);
                batch.issues.push_back(std::move(issue));
            }
    std::vector<std::shared_ptr<DirTask>> remaining;
    remaining.reserve(live_.size());
    for (auto& [id, task] : live_)
        remaining.push_back(task);
    std::stable_sort(remaining.begin(), remaining.end(),
                     [](const auto& a, const auto& b) { return a->depth > b->depth; });
    for (const auto& task : remaining) {
        if (task->finalized)
            continue;
        task->flags |= NodeFlags::incomplete;
        if (!task->taken && !cancelled) {
            // No worker was left to list it: a gap the coverage and retry views must
            // know of, not a silently empty folder.
            markUnreadableLocked(*task, CoverageIssueKind::timedOut);
            CoverageIssue issue{CoverageIssueKind::timedOut, task->path, std::nullopt, task->id};
            recordIssueLocked(issue);
            batch.issues.push_back(std::move(issue));
        }
        emitLocked(*task, batch.nodes);
        // Stopped before its subtree was measured: the live view must not call it done.
        if (cancelled) {
            if (!task->parent)
                task->root->complete = false;
            else if (!task->parent->parent && task->slot)
                task->slot->complete = false;
        }
    }
    stack_.clear();
    queuedParts_ = 0;
}

// MARK: - The watchdog

void ScanEngineCore::abandonStalledListings(bool cancelled) {
    Clock::time_point now = Clock::now();
    SinkBatch batch;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < workers_.size(); ++i) {
            std::shared_ptr<WorkerSlot> slot = workers_[i];
            if (slot->state.load() != SlotState::listing || !slot->listingSince || !slot->work)
                continue;
            if (!cancelled) {
                // A listing that read entries since the last look is still moving.
                std::uint64_t read = slot->entriesRead.load(std::memory_order_relaxed);
                if (read != slot->entriesSeen) {
                    slot->entriesSeen = read;
                    slot->listingSince = now;
                    continue;
                }
                if (now - *slot->listingSince < listingTimeout_)
                    continue;
            }
            // The listing may have returned just now; then it counts.
            SlotState expected = SlotState::listing;
            if (!slot->state.compare_exchange_strong(expected, SlotState::abandoned))
                continue;
            slot->listingSince.reset();
            ++abandonedWorkers_;
            --activeWorkers_;
            std::shared_ptr<DirTask> task = slot->work.task;
            if (cancelled) {
                task->flags |= NodeFlags::incomplete;
                if (task->slot)
                    task->slot->flags |= NodeFlags::incomplete;
            } else {
                // One issue and one count per folder, however many parts of its listing
                // were given up. The path stays: the given-up listing may still use it.
                if (!task->timedOut) {
                    task->timedOut = true;
                    CoverageIssue issue{CoverageIssueKind::timedOut, task->path, ETIMEDOUT, task->id};
                    markUnreadableLocked(*task, CoverageIssueKind::timedOut);
                    task->errorCode = ETIMEDOUT;
                    recordIssueLocked(issue);
                    batch.issues.push_back(std::move(issue));
                }
                task->pending -= 1;
                task->openParts -= 1;
                finalizeCascadeLocked(task, batch.nodes);
                if (abandonedWorkers_ <= ScanEngine::maxAbandonedWorkers)
                    startWorkerLocked();
            }
            leaveGroupLocked();
        }
        condition_.notify_all();
        enqueueLocked(std::move(batch));
    }
    deliver(Delivery::watchdog);
}

// MARK: - Counting

void ScanEngineCore::recordIssueLocked(const CoverageIssue& issue) {
    ++issueCount_;
    if (retainedIssues_.size() < ScanEngine::retainedIssueLimit)
        retainedIssues_.push_back(issue);
}

void ScanEngineCore::recordGapLocked(const DirTask& task, const RawPath& path, SpaceCategory category) {
    std::uint64_t device = task.realDevice         ? *task.realDevice
                           : task.expectedIdentity ? task.expectedIdentity->device
                                                   : task.identity.device;
    auto [it, inserted] = volumeUsage_.try_emplace(device, VolumeUsage(device));
    VolumeUsage& usage = it->second;
    if (!usage.samplePath)
        usage.samplePath = path;
    usage.unreadableItems[category] += 1;
}

void ScanEngineCore::mergeLocked(const ScanTotals& delta) {
    addSaturating(totals_.files, delta.files);
    addSaturating(totals_.directories, delta.directories);
    addSaturating(totals_.symlinks, delta.symlinks);
    addSaturating(totals_.otherObjects, delta.otherObjects);
    addSaturating(totals_.logicalBytesAllPaths, delta.logicalBytesAllPaths);
    addSaturating(totals_.allocatedBytes, delta.allocatedBytes);
    addSaturating(totals_.logicalBytes, delta.logicalBytes);
    addSaturating(totals_.hardLinkSecondaryPaths, delta.hardLinkSecondaryPaths);
    addSaturating(totals_.datalessFiles, delta.datalessFiles);
}

// MARK: - Progress and summary

ScanProgress ScanEngineCore::snapshotLocked(Clock::duration elapsed) const {
    ScanProgress progress;
    progress.totals = totals_;
    progress.directoriesPending = static_cast<std::int64_t>(stack_.size()) + activeWorkers_;
    progress.issues = issueCount_;
    progress.currentPath = currentPath_;
    progress.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    for (const auto& context : rootContexts_) {
        LiveRoot root;
        root.path = context->path;
        root.nodeID = context->nodeID;
        root.measuredSoFar = context->measured;
        root.entryCount = static_cast<std::int64_t>(context->slotCount);
        root.isComplete = context->complete;
        std::vector<const LiveSlot*> shown;
        shown.reserve(context->folderSlots.size() + context->largestSlots.size());
        for (const auto& slot : context->folderSlots)
            shown.push_back(slot.get());
        for (const auto& slot : context->largestSlots)
            shown.push_back(slot.get());
        if (context->slotCount > liveEntryLimit_) {
            std::sort(shown.begin(), shown.end(),
                      [](const LiveSlot* a, const LiveSlot* b) { return shownBefore(*a, *b); });
            if (shown.size() > liveEntryLimit_)
                shown.resize(liveEntryLimit_);
        } else {
            std::sort(shown.begin(), shown.end(),
                      [](const LiveSlot* a, const LiveSlot* b) { return a->order < b->order; });
        }
        for (const LiveSlot* slot : shown)
            root.entries.push_back(LiveEntry{slot->id, slot->name, slot->kind, slot->flags, slot->measurement,
                                             slot->complete, slot->entered});
        progress.live.push_back(std::move(root));
    }
    return progress;
}

const MountEntry* ScanEngineCore::namingMount(std::uint64_t device,
                                              const std::optional<RawPath>& samplePath) const {
    const std::vector<MountEntry>& entries = mountTable_.entries();
    const MountEntry* firstVisible = nullptr;
    const MountEntry* firstHidden = nullptr;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MountEntry& entry = entries[i];
        if (entry.deviceID != device)
            continue;
        if (!mountTable_.isVisible(i)) {
            if (!firstHidden)
                firstHidden = &entry;
            continue;
        }
        // The file system's own mount, "/" included, names it before any bind mount of
        // one of its folders.
        if (entry.mountRoot.bytes() == "/")
            return &entry;
        if (!firstVisible)
            firstVisible = &entry;
    }
    if (firstVisible)
        return firstVisible;
    if (firstHidden)
        return firstHidden;
    // No mount holds the device. A btrfs subvolume still lies in the file system mounted
    // around its first path; anything else (a mount made after the table was read) must
    // not take another volume's name.
    if (samplePath)
        if (const MountEntry* around = mountTable_.mount(*samplePath);
            around && numbersSubvolumesApart(around->filesystemType))
            return around;
    return nullptr;
}

std::vector<VolumeUsage> ScanEngineCore::resolvedVolumeUsageLocked() const {
    std::vector<VolumeUsage> result;
    for (const auto& [device, stored] : volumeUsage_) {
        VolumeUsage usage = stored;
        if (const MountEntry* found = namingMount(device, usage.samplePath)) {
            usage.deviceNode = found->deviceNode;
            usage.mountPath = found->mountPath;
        }
        result.push_back(std::move(usage));
    }
    std::stable_sort(result.begin(), result.end(), [](const VolumeUsage& a, const VolumeUsage& b) {
        return a.allocatedBytes > b.allocatedBytes;
    });
    return result;
}

// MARK: - Handing batches to the sink

void ScanEngineCore::enqueueLocked(SinkBatch batch) {
    if (!batch.nodes.empty() || !batch.issues.empty() || !batch.unfinished.empty()) {
        outstandingBatches_.fetch_add(1);
        outstandingNodes_.fetch_add(batch.nodes.size());
        deliveries_.push_back(std::move(batch));
    }
}

bool ScanEngineCore::sinkHasRoom() const {
    return outstandingBatches_.load() <= maxQueuedBatches && outstandingNodes_.load() <= maxQueuedNodes;
}

void ScanEngineCore::deliver(Delivery role) {
    Lock lock(mutex_);
    deliverLocked(lock, role);
}

void ScanEngineCore::deliverLocked(Lock& lock, Delivery role) {
    // Batches go out one thread at a time, in the order they were committed, so a
    // directory's node always follows everything below it. The thread delivering takes
    // all that is queued at once and hands it over without the lock; until each batch is
    // handed over it still counts against the room of the queue.
    for (;;) {
        if (delivering_) {
            if (role == Delivery::watchdog)
                return; // the thread delivering now takes these batches too
            if (role == Delivery::worker) {
                // Counted before the room is looked at: the delivering thread makes room
                // before it looks whether anyone waits, so one of them sees the other.
                roomWaiters_.fetch_add(1);
                if (sinkHasRoom()) {
                    roomWaiters_.fetch_sub(1);
                    return; // as above
                }
                roomWaits_.fetch_add(1, std::memory_order_relaxed);
                deliveryChanged_.wait(lock);
                roomWaiters_.fetch_sub(1);
                continue;
            }
            ++deliveryWaiters_;
            deliveryChanged_.wait(lock);
            --deliveryWaiters_;
            continue;
        }
        if (deliveries_.empty())
            return;
        delivering_ = true;
        std::deque<SinkBatch> round;
        round.swap(deliveries_);
        lock.unlock();
        for (SinkBatch& batch : round) {
            if (!batch.unfinished.empty())
                sink_->acceptUnfinishedFolders(batch.unfinished);
            if (!batch.nodes.empty())
                sink_->accept(batch.nodes);
            if (!batch.issues.empty())
                sink_->accept(batch.issues);
            std::size_t nodes = batch.nodes.size();
            batch = SinkBatch();
            outstandingNodes_.fetch_sub(nodes);
            outstandingBatches_.fetch_sub(1);
            // Workers held back go on once there is room again, not at every batch. The
            // call under the lock reaches a worker that has not begun to wait yet.
            if (roomWaiters_.load() > 0 && sinkHasRoom()) {
                std::lock_guard wake(mutex_);
                deliveryChanged_.notify_all();
            }
        }
        round.clear();
        lock.lock();
        delivering_ = false;
        if (deliveryWaiters_ > 0 || roomWaiters_.load() > 0)
            deliveryChanged_.notify_all();
        if (role == Delivery::watchdog)
            return; // what was queued when the pass came is out
    }
}

} // namespace detail

ScanEngine::ScanEngine(ScanOptions options, std::shared_ptr<const DirectoryReading> reader,
                       std::shared_ptr<ScanSink> sink, MountTable mountTable, const FirmlinkMap& firmlinks,
                       int liveEntryLimit, std::chrono::nanoseconds listingTimeout,
                       std::size_t listingPartSize)
    : core_(std::make_shared<detail::ScanEngineCore>(std::move(options), std::move(reader), std::move(sink),
                                                     std::move(mountTable), firmlinks, liveEntryLimit,
                                                     listingTimeout, listingPartSize)) {}

ScanEngine::~ScanEngine() = default;

ScanSummary ScanEngine::run(std::shared_ptr<ScanCancellation> cancellation,
                            std::chrono::nanoseconds progressInterval,
                            std::function<void(const ScanProgress&)> progress) {
    return core_->run(std::move(cancellation), progressInterval, progress);
}

} // namespace brevanto
