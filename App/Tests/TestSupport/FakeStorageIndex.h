/*
 * Stands in for the scan index and its opener, so that code using them runs without a database. A
 * query notes some of its arguments in the `last...` members or appends them to a list, then
 * returns what its own `FakeCall` gives; the answer never depends on the arguments. `makeWriter`
 * is the exception: it answers at once from a plain member and cannot be held. Several methods
 * share `lastScanID` and `lastRoots`, so a test has to check them before another call overwrites
 * them. Nothing is locked.
 */
#pragma once
// A scan index whose every call answers what the test set, fails when told to, or holds
// its caller until released; the arguments of the last call of each are kept.

#include "Model/StorageIndexInterface.h"
#include "TestSupport/FakeCall.h"

#include <tuple>

namespace brevanto::test {

class FakeStorageIndex final : public StorageIndexInterface {
public:
    explicit FakeStorageIndex(RawPath url = RawPath("/fake/Index/index.sqlite"))
        : url_(std::move(url)) {}

    FakeCall<Result<int64_t>> beginScanCall;
    FakeCall<Result<NodeList>> childrenCall;
    FakeCall<Result<std::unordered_map<int64_t, int64_t>>> cloneDuplicateBytesCall;
    FakeCall<std::expected<ScanCoverage, IndexFailure>> coverageCall;
    FakeCall<QueryResult<std::vector<FileTypeTotal>>> fileTypeTotalsCall;
    FakeCall<Result<std::vector<CoverageIssue>>> issuesCall;
    FakeCall<Result<std::unordered_map<int64_t, NodeList>>> largestChildrenCall;
    FakeCall<Result<std::optional<ScanSession>>> latestScanCall;
    FakeCall<Result<std::optional<StorageSnapshot>>> makeSnapshotCall;
    FakeCall<Result<int64_t>> markInterruptedScansCall;
    FakeCall<Result<std::optional<FileNode>>> nodeCall;
    FakeCall<Result<std::optional<RawPath>>> pathCall;
    FakeCall<Result<std::vector<std::optional<RawPath>>>> pathsCall;
    FakeCall<Result<IndexMaintenance>> pruneScansCall;
    FakeCall<Result<std::vector<QuickWin>>> quickWinsCall;
    FakeCall<QueryResult<std::vector<ScanRecommendation>>> recommendationsCall;
    FakeCall<Result<IndexMaintenance>> resetIndexCall;
    FakeCall<Result<NodeList>> rootNodesCall;
    FakeCall<Result<std::optional<ScanSession>>> scanCall;
    FakeCall<Result<std::vector<ScanSession>>> scansCall;
    /// What `makeWriter` answers; a failure unless a test gives a writer.
    Result<std::shared_ptr<ScanWriter>> writer =
        std::unexpected(SQLiteError{14, "unable to open database file"});

    // Empty until a method that stores its scan ID is called. `makeWriter` is given an ID too but
    // does not store it, so this cannot tell which scan a writer was made for.
    std::optional<int64_t> lastScanID;
    // Written by both `beginScan` and `latestScan`; to check the roots of a begun scan after a
    // later lookup, use the options kept in `begun`.
    std::vector<ScanRoot> lastRoots;
    /// Every scan begun, with its options and volume.
    std::vector<std::pair<ScanOptions, std::optional<Volume>>> begun;
    /// What the last `makeWriter` was given (on the thread that runs the scan).
    std::optional<IndexSpacePolicy> writerSpace;
    // Only `quickWins` sets this; the path given to `recommendations` is dropped.
    std::optional<RawPath> lastHome;
    /// The paths the last quick wins were asked to leave out.
    std::vector<RawPath> lastLeftOut;
    /// The parent, limit and offset of the last `children`.
    std::optional<std::tuple<int64_t, int64_t, int64_t>> lastChildren;
    std::vector<std::pair<std::string, StorageSnapshot::Source>> snapshotsMade; // title and source
    // Lets a test play a writer that fails midway by calling it with a message. It is empty until
    // `makeWriter` has run, and calling an empty `std::function` throws.
    std::function<void(const std::string&)> writerFailureHandler;

    /// Cancels every held call: a task waiting for one would keep this index alive.
    void dropHeld() {
        // Each call is named by hand, so a new `FakeCall` member must be added here as well. The
        // opener's `openCall` is not covered and has to be dropped separately.
        beginScanCall.drop();
        childrenCall.drop();
        cloneDuplicateBytesCall.drop();
        coverageCall.drop();
        fileTypeTotalsCall.drop();
        issuesCall.drop();
        largestChildrenCall.drop();
        latestScanCall.drop();
        makeSnapshotCall.drop();
        markInterruptedScansCall.drop();
        nodeCall.drop();
        pathCall.drop();
        pathsCall.drop();
        pruneScansCall.drop();
        quickWinsCall.drop();
        recommendationsCall.drop();
        resetIndexCall.drop();
        rootNodesCall.drop();
        scanCall.drop();
        scansCall.drop();
    }

    RawPath url() const override { return url_; }
    QFuture<Result<int64_t>> beginScan(const ScanOptions& options,
                                       const std::optional<Volume>& volume) override {
        // The scan's ID comes from `beginScanCall` and `lastScanID` stays as it was, so a test
        // that needs the ID must set that answer itself.
        lastRoots = options.roots;
        begun.emplace_back(options, volume);
        return beginScanCall();
    }
    QFuture<Result<NodeList>> children(int64_t scanID, int64_t parentID, SizeMetric, int64_t limit,
                                       int64_t offset) override {
        lastScanID = scanID;
        // The size metric is not kept. For example, `children(7, 42, metric, 100, 200)` leaves
        // `lastScanID` at 7 and this at (42, 100, 200).
        lastChildren = std::tuple(parentID, limit, offset);
        return childrenCall();
    }
    QFuture<Result<std::unordered_map<int64_t, int64_t>>> cloneDuplicateBytes(int64_t scanID) override {
        lastScanID = scanID;
        return cloneDuplicateBytesCall();
    }
    QFuture<std::expected<ScanCoverage, IndexFailure>> coverage(int64_t scanID, int64_t) override {
        lastScanID = scanID;
        return coverageCall();
    }
    QFuture<QueryResult<std::vector<FileTypeTotal>>> fileTypeTotals(int64_t scanID, Cancellation) override {
        // The cancellation is ignored, here and in `recommendations`: cancelling it neither
        // changes the answer nor frees a held caller, which takes a release or `dropHeld`.
        lastScanID = scanID;
        return fileTypeTotalsCall();
    }
    QFuture<Result<std::vector<CoverageIssue>>> issues(int64_t scanID, std::optional<CoverageIssueKind>,
                                                       int64_t) override {
        lastScanID = scanID;
        return issuesCall();
    }
    QFuture<Result<std::unordered_map<int64_t, NodeList>>>
    largestChildren(int64_t scanID, std::vector<int64_t>, SizeMetric, bool, int64_t) override {
        lastScanID = scanID;
        return largestChildrenCall();
    }
    QFuture<Result<std::optional<ScanSession>>> latestScan(std::vector<ScanRoot> roots) override {
        lastRoots = std::move(roots);
        return latestScanCall();
    }
    QFuture<Result<std::optional<StorageSnapshot>>>
    makeSnapshot(int64_t scanID, std::string title, StorageSnapshot::Source source, int, int64_t) override {
        lastScanID = scanID;
        // Appended rather than overwritten, so a test can count the snapshots asked for. An entry
        // is there even when the answer is a failure or no snapshot.
        snapshotsMade.emplace_back(std::move(title), source);
        return makeSnapshotCall();
    }
    Result<std::shared_ptr<ScanWriter>>
    makeWriter(int64_t, IndexSpacePolicy space, std::function<void(const std::string&)> onFailure) override {
        // Both arguments are kept even when `writer` is a failure. These plain writes happen on
        // the scan's thread, so a test should read them only after something has synchronised with
        // that thread, such as the end of the scan.
        writerSpace = std::move(space);
        writerFailureHandler = std::move(onFailure);
        return writer;
    }
    QFuture<Result<int64_t>> markInterruptedScans() override { return markInterruptedScansCall(); }
    QFuture<Result<std::optional<FileNode>>> node(int64_t scanID, RawPath) override {
        lastScanID = scanID;
        return nodeCall();
    }
    QFuture<Result<std::optional<RawPath>>> path(int64_t scanID, int64_t) override {
        lastScanID = scanID;
        return pathCall();
    }
    QFuture<Result<std::vector<std::optional<RawPath>>>> paths(int64_t scanID,
                                                               std::vector<int64_t>) override {
        lastScanID = scanID;
        return pathsCall();
    }
    QFuture<Result<IndexMaintenance>> pruneScans(int64_t) override { return pruneScansCall(); }
    QFuture<Result<std::vector<QuickWin>>> quickWins(int64_t scanID, RawPath home, int64_t,
                                                     std::vector<RawPath> leftOut) override {
        lastScanID = scanID;
        // Home and exclusions are only recorded, not applied: the wins in `quickWinsCall` come
        // back unfiltered, so a test of the exclusions has to look at `lastLeftOut`.
        lastHome = std::move(home);
        lastLeftOut = std::move(leftOut);
        return quickWinsCall();
    }
    QFuture<QueryResult<std::vector<ScanRecommendation>>> recommendations(int64_t scanID, RawPath,
                                                                          Cancellation) override {
        lastScanID = scanID;
        return recommendationsCall();
    }
    QFuture<Result<IndexMaintenance>> resetIndex() override { return resetIndexCall(); }
    QFuture<Result<NodeList>> rootNodes(int64_t scanID) override {
        lastScanID = scanID;
        return rootNodesCall();
    }
    QFuture<Result<std::optional<ScanSession>>> scan(int64_t scanID) override {
        lastScanID = scanID;
        return scanCall();
    }
    QFuture<Result<std::vector<ScanSession>>> scans(int64_t) override { return scansCall(); }

private:
    // Fixed at construction. Opening the index through the opener with another URL does not change
    // it, so compare requested URLs with `opened`.
    RawPath url_;
};

/// Opens `index` (or fails, or holds) for every URL; the URLs asked for are kept.
class FakeStorageIndexOpener final : public StorageIndexOpener {
public:
    std::shared_ptr<FakeStorageIndex> index = std::make_shared<FakeStorageIndex>();
    // The same path as the default of `FakeStorageIndex`, so an index opened at the default
    // location reports the URL it was opened with. Keep the two equal, or set an error here to
    // make `defaultURL` fail.
    std::expected<RawPath, IndexError> defaultPath = RawPath("/fake/Index/index.sqlite");
    FakeCall<Opened> openCall;
    std::vector<RawPath> opened;

    std::expected<RawPath, IndexError> defaultURL() const override { return defaultPath; }
    QFuture<Opened> open(RawPath url) override {
        opened.push_back(std::move(url));
        // Filled in at the call rather than at construction, so an `index` replaced before the
        // first open is the one handed out. The pointer is copied, which leaves the test and the
        // opened caller sharing one index. An absent answer is not touched, so it is not turned
        // into a success.
        if (openCall.answer.has_value() && !*openCall.answer)
            openCall.answer = index;
        return openCall();
    }
};

} // namespace brevanto::test
