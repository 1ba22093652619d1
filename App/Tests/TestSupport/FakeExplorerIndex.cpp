/*
 * Answers index queries from the in-memory list of nodes and logs each query as a Call. A query
 * builds its Call and a function that computes the result; answerOrFail swaps in an error if one
 * is set for that operation, and answer computes the value, logs the call and hands back a future.
 * Results arrive through the event loop, at once or after a test releases them when holding is
 * set. The searches and lists share the same helpers for climbing parents, sorting and building
 * paths.
 */
#include "TestSupport/FakeExplorerIndex.h"

#include "StorageIndex/KindLabel.h"

#include <QPromise>
#include <algorithm>
#include <cctype>
#include <memory>

namespace brevanto::test {

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes above 127 are where char is signed.
std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

FakeExplorerIndex::FakeExplorerIndex() = default;
FakeExplorerIndex::~FakeExplorerIndex() = default;

std::vector<FakeExplorerIndex::Call> FakeExplorerIndex::callsOf(const std::string& operation) const {
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.operation == operation)
            found.push_back(call);
    return found;
}

// Delivers one held answer, counted from the oldest at 0. The entry leaves the list first, so
// later ones move down: after release(0), the former 1 is the new 0. An index past the end throws
// std::out_of_range.
void FakeExplorerIndex::release(size_t index) {
    Held held = std::move(held_.at(index));
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
    held.deliver();
}

// Releases from the front, so answers are queued in the order in which the calls were made.
void FakeExplorerIndex::releaseAll() {
    while (!held_.empty())
        release(0);
}

// The path every query takes. The promise is shared because the delivering function is copied into
// std::function objects, which need copyable captures, while QPromise can only be moved.
template <class T>
QFuture<T> FakeExplorerIndex::answer(Call call, std::function<T()> compute) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    // Computed at the time of the call, not at delivery. A held answer therefore shows the nodes
    // as they were when asked, even if the test changes them before the release.
    auto value = std::make_shared<T>(compute());
    std::string operation = call.operation;
    calls.push_back(std::move(call));
    // Posts the result to the thread of context_ instead of finishing the promise here, so the
    // future is never finished when the caller gets it. A test must run the event loop to see the
    // answer, also after a release.
    auto deliver = [this, promise, value] {
        QMetaObject::invokeMethod(
            &context_,
            [promise, value] {
                promise->addResult(*value);
                promise->finish();
            },
            Qt::QueuedConnection);
    };
    if (holding)
        held_.push_back({operation, deliver});
    else
        deliver();
    return future;
}

// Looks the operation up by name when the call is made, so a later change to `failing` does not
// alter a held answer. A failing call is still logged and can be held like any other, and its
// compute function is never run.
template <class T>
QFuture<ExplorerIndex::Result<T>> FakeExplorerIndex::answerOrFail(Call call, std::function<T()> compute) {
    auto failure = failing.find(call.operation);
    if (failure != failing.end()) {
        IndexQueryError error = failure->second;
        return answer<Result<T>>(std::move(call), [error]() -> Result<T> { return std::unexpected(error); });
    }
    return answer<Result<T>>(std::move(call), [compute]() -> Result<T> { return compute(); });
}

// Searches the list for the pair of scan and node, since the same node id may occur in more than
// one scan. Returns null when there is none, which ends the climbing loops below. The pointer goes
// into `nodes` and holds only while that list is unchanged.
const FileNode* FakeExplorerIndex::node(int64_t scanID, int64_t nodeID) const {
    for (const FileNode& candidate : nodes)
        if (candidate.scanID == scanID && candidate.id == nodeID)
            return &candidate;
    return nullptr;
}

// Climbs from the node through its parents, starting with the node itself, so a folder counts as
// inside its own subtree. A parent that is not in the list ends the climb with false.
bool FakeExplorerIndex::inSubtree(const FileNode& start, int64_t folderID) const {
    for (const FileNode* at = &start; at; at = at->parentID ? node(start.scanID, *at->parentID) : nullptr)
        if (at->id == folderID)
            return true;
    return false;
}

// True when the node or a folder above it is hidden. Searches use this, while the child queries
// look at the child's own flag alone: a plain file in a hidden folder is listed among that
// folder's children but not found by a search without hidden items.
bool FakeExplorerIndex::hiddenOnTheWay(const FileNode& start) const {
    for (const FileNode* at = &start; at; at = at->parentID ? node(start.scanID, *at->parentID) : nullptr)
        if (at->flags.contains(NodeFlags::hidden))
            return true;
    return false;
}

// Sorts a copy by the order's key. When the key ties, most cases have a second rule, and the node
// id settles the rest, so the result does not depend on the order of `nodes`.
FakeExplorerIndex::NodeList FakeExplorerIndex::sorted(NodeList list, const ChildOrder& order) const {
    using Case = ChildOrder::Key::Case;
    // Applies only to the main key. Tie-breakers compare directly and keep their direction when
    // the order is reversed.
    auto directed = [&order](auto a, auto b) { return order.ascending ? a < b : b < a; };
    std::stable_sort(list.begin(), list.end(), [&](const FileNode& a, const FileNode& b) {
        switch (order.key.kase) {
        case Case::size:
            if (a.size(order.key.metric) != b.size(order.key.metric))
                return directed(a.size(order.key.metric), b.size(order.key.metric));
            // Equal sizes go by name from A on, also with the largest first: 50 b, 90 c, 50 a
            // becomes 90 c, 50 a, 50 b.
            if (a.displayName != b.displayName)
                return a.displayName < b.displayName;
            break;
        case Case::name:
            if (lowered(a.displayName) != lowered(b.displayName))
                return directed(lowered(a.displayName), lowered(b.displayName));
            break;
        case Case::itemCount:
            if (a.measurement.descendantCount != b.measurement.descendantCount)
                return directed(a.measurement.descendantCount, b.measurement.descendantCount);
            // Equal item counts put the larger allocated size first in both directions.
            if (a.measurement.allocatedBytes != b.measurement.allocatedBytes)
                return a.measurement.allocatedBytes > b.measurement.allocatedBytes;
            break;
        case Case::kind:
            if (indexedKind(a) != indexedKind(b))
                return directed(indexedKind(a), indexedKind(b));
            if (lowered(a.displayName) != lowered(b.displayName))
                return lowered(a.displayName) < lowered(b.displayName);
            break;
        case Case::modified:
            // Nodes without a modification time come last whether the order ascends or descends.
            if (a.modificationTime.has_value() != b.modificationTime.has_value())
                return a.modificationTime.has_value();
            // Past the check above, both have a time or neither has, so testing one is enough
            // before reading both.
            if (a.modificationTime && *a.modificationTime != *b.modificationTime)
                return directed(*a.modificationTime, *b.modificationTime);
            break;
        }
        return a.id < b.id;
    });
    return list;
}

// Gathers the nodes from the given one up to its root, then joins their names downwards. Returns
// nothing when the node or one of its ancestors is not in the list, rather than a partial path.
std::optional<RawPath> FakeExplorerIndex::pathOf(int64_t scanID, int64_t nodeID) const {
    std::vector<const FileNode*> chain;
    for (const FileNode* at = node(scanID, nodeID); at;
         at = at->parentID ? node(scanID, *at->parentID) : nullptr) {
        chain.push_back(at);
        if (!at->parentID) {
            // The root is the last node gathered and its name starts the path. For a chain of "b",
            // "a", "/", the loop then appends "a" and "b".
            RawPath path(chain.back()->name);
            for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
                path = path.appending((*it)->name);
            return path;
        }
    }
    return std::nullopt;
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>> FakeExplorerIndex::rootNodes(int64_t scanID) {
    return answerOrFail<NodeList>({.operation = "rootNodes", .scanID = scanID}, [this, scanID] {
        NodeList roots;
        for (const FileNode& candidate : nodes)
            if (candidate.scanID == scanID && !candidate.parentID)
                roots.push_back(candidate);
        // By id, so roots come in a fixed order however the test listed its nodes.
        std::sort(roots.begin(), roots.end(),
                  [](const FileNode& a, const FileNode& b) { return a.id < b.id; });
        return roots;
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>> FakeExplorerIndex::ancestors(int64_t scanID,
                                                                                     int64_t nodeID) {
    return answerOrFail<NodeList>({.operation = "ancestors", .scanID = scanID, .nodeID = nodeID}, [=, this] {
        NodeList chain;
        // Each ancestor goes in at the front, so the chain runs from the root down to the node
        // itself, which is included.
        for (const FileNode* at = node(scanID, nodeID); at;
             at = at->parentID ? node(scanID, *at->parentID) : nullptr)
            chain.insert(chain.begin(), *at);
        // A first node that still has a parent means the climb stopped at a missing one. The
        // answer is then empty, as it is for an unknown node.
        if (!chain.empty() && chain.front().parentID)
            chain.clear();
        return chain;
    });
}

QFuture<ExplorerIndex::Result<std::optional<RawPath>>> FakeExplorerIndex::path(int64_t scanID,
                                                                               int64_t nodeID) {
    return answerOrFail<std::optional<RawPath>>({.operation = "path", .scanID = scanID, .nodeID = nodeID},
                                                [=, this] { return pathOf(scanID, nodeID); });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
FakeExplorerIndex::children(int64_t scanID, int64_t parentID, ChildOrder order, bool includeHidden,
                            int64_t limit, int64_t offset, Cancellation cancellation) {
    Call call{.operation = "children",
              .scanID = scanID,
              .nodeID = parentID,
              .order = order,
              .includeHidden = includeHidden,
              .limit = limit,
              .offset = offset,
              .cancellation = cancellation};
    // Filters, then sorts, then cuts the page, so that successive pages continue one another. A
    // child is left out for its own hidden flag only, not for that of a folder above it.
    return answerOrFail<NodeList>(std::move(call), [=, this] {
        NodeList list;
        for (const FileNode& candidate : nodes)
            if (candidate.scanID == scanID && candidate.parentID == parentID &&
                (includeHidden || !candidate.flags.contains(NodeFlags::hidden)))
                list.push_back(candidate);
        list = sorted(std::move(list), order);
        NodeList page;
        // With 5 children, offset 3 and limit 4, this takes rows 3 and 4. An offset at or past the
        // end gives an empty page.
        for (int64_t i = offset; i < static_cast<int64_t>(list.size()) && i < offset + limit; ++i)
            page.push_back(list[static_cast<size_t>(i)]);
        return page;
    });
}

QFuture<ExplorerIndex::Result<int64_t>> FakeExplorerIndex::childCount(int64_t scanID, int64_t parentID,
                                                                      bool includeHidden) {
    Call call{
        .operation = "childCount", .scanID = scanID, .nodeID = parentID, .includeHidden = includeHidden};
    return answerOrFail<int64_t>(std::move(call), [=, this] {
        // Uses the same test as children(), so the count equals the number of rows that all its
        // pages hold together.
        return static_cast<int64_t>(std::count_if(nodes.begin(), nodes.end(), [&](const FileNode& candidate) {
            return candidate.scanID == scanID && candidate.parentID == parentID &&
                   (includeHidden || !candidate.flags.contains(NodeFlags::hidden));
        }));
    });
}

QFuture<ExplorerIndex::Result<HiddenChildrenTotal>> FakeExplorerIndex::hiddenChildrenTotal(int64_t scanID,
                                                                                           int64_t parentID) {
    return answerOrFail<HiddenChildrenTotal>(
        {.operation = "hiddenChildrenTotal", .scanID = scanID, .nodeID = parentID}, [=, this] {
            HiddenChildrenTotal total;
            // Adds up the direct children that are hidden themselves; hidden items deeper down are
            // not visited.
            for (const FileNode& candidate : nodes)
                if (candidate.scanID == scanID && candidate.parentID == parentID &&
                    candidate.flags.contains(NodeFlags::hidden)) {
                    ++total.count;
                    total.measurement.add(candidate.measurement);
                }
            return total;
        });
}

QFuture<ExplorerIndex::Result<std::unordered_map<int64_t, ExplorerIndex::NodeList>>>
FakeExplorerIndex::largestChildren(int64_t scanID, std::vector<int64_t> parentIDs, SizeMetric metric,
                                   bool includeHidden, int64_t limitPerParent) {
    Call call{.operation = "largestChildren",
              .scanID = scanID,
              .parentIDs = parentIDs,
              .includeHidden = includeHidden,
              .limit = limitPerParent};
    return answerOrFail<std::unordered_map<int64_t, NodeList>>(std::move(call), [=, this] {
        std::unordered_map<int64_t, NodeList> result;
        for (int64_t parent : parentIDs) {
            NodeList list;
            for (const FileNode& candidate : nodes)
                if (candidate.scanID == scanID && candidate.parentID == parent &&
                    (includeHidden || !candidate.flags.contains(NodeFlags::hidden)))
                    list.push_back(candidate);
            list = sorted(std::move(list), ChildOrder{ChildOrder::Key::size(metric), false});
            // A negative limit is treated as 0, because the cast to size_t would turn it into a
            // huge size.
            if (static_cast<int64_t>(list.size()) > limitPerParent)
                list.resize(static_cast<size_t>(std::max<int64_t>(limitPerParent, 0)));
            // A parent with no rows to show gets no entry, so callers must look it up rather than
            // expect an empty list. With a limit of 0, the map is empty.
            if (!list.empty())
                result.emplace(parent, std::move(list));
        }
        return result;
    });
}

// Shared by find() and findAfter(), so both are logged as "find", and one error set under that
// name fails both.
FakeExplorerIndex::Call FakeExplorerIndex::findCall(int64_t scanID, const std::string& query,
                                                    const FindFilter& filter, bool includeHidden,
                                                    const ChildOrder& order, int64_t limit, int64_t offset,
                                                    const Cancellation& cancellation) {
    return {.operation = "find",
            .scanID = scanID,
            .query = query,
            .filter = filter,
            .order = order,
            .includeHidden = includeHidden,
            .limit = limit,
            .offset = offset,
            .cancellation = cancellation};
}

// Everything find() and findAfter() page through: a node must pass each condition that is set, and
// the rest is sorted. Keeping it in one place gives both the same rows in the same order.
FakeExplorerIndex::NodeList FakeExplorerIndex::matches(int64_t scanID, const std::string& query,
                                                       const FindFilter& filter, bool includeHidden,
                                                       const ChildOrder& order) const {
    NodeList found;
    for (const FileNode& candidate : nodes) {
        if (candidate.scanID != scanID)
            continue;
        // Matches a part of the display name without regard to case: "REP" finds "report.txt". An
        // empty query lets every name through.
        if (!query.empty() && lowered(candidate.displayName).find(lowered(query)) == std::string::npos)
            continue;
        if (filter.kind && candidate.kind != *filter.kind)
            continue;
        if (filter.folderID && !inSubtree(candidate, *filter.folderID))
            continue;
        // The minimum itself passes: with 100, a node of 100 bytes stays and one of 99 goes.
        if (filter.minimum && candidate.measurement.allocatedBytes < *filter.minimum)
            continue;
        if (!includeHidden && hiddenOnTheWay(candidate))
            continue;
        // The path is built only when there are locations to leave out, since that climbs to the
        // root for each node. A node whose path cannot be built is kept.
        if (!filter.leftOut.empty()) {
            std::optional<RawPath> path = pathOf(scanID, candidate.id);
            if (path && std::any_of(filter.leftOut.begin(), filter.leftOut.end(),
                                    [&](const RawPath& out) { return out.isPrefix(*path); }))
                continue;
        }
        found.push_back(candidate);
    }
    return sorted(std::move(found), order);
}

QFuture<ExplorerIndex::Result<FindPage>> FakeExplorerIndex::find(int64_t scanID, std::string query,
                                                                 FindFilter filter, bool includeHidden,
                                                                 ChildOrder order, int64_t limit,
                                                                 int64_t offset, Cancellation cancellation) {
    Call call = findCall(scanID, query, filter, includeHidden, order, limit, offset, cancellation);
    return answerOrFail<FindPage>(std::move(call), [=, this] {
        NodeList all = matches(scanID, query, filter, includeHidden, order);
        FindPage page;
        // Counts all matches, not just those on the page: 10 matches with offset 8 and limit 5
        // give a count of 10 and 2 nodes.
        page.count = static_cast<int64_t>(all.size());
        for (int64_t i = offset; i < page.count && i < offset + limit; ++i)
            page.nodes.push_back(all[static_cast<size_t>(i)]);
        return page;
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
FakeExplorerIndex::findAfter(int64_t scanID, std::string query, FindFilter filter, bool includeHidden,
                             ChildOrder order, int64_t limit, int64_t after, int64_t offset,
                             Cancellation cancellation) {
    // Logged as a find, with the row it continues after.
    Call call = findCall(scanID, query, filter, includeHidden, order, limit, offset, cancellation);
    call.after = after;
    return answerOrFail<NodeList>(std::move(call), [=, this] {
        NodeList all = matches(scanID, query, filter, includeHidden, order);
        auto last =
            std::find_if(all.begin(), all.end(), [&](const FileNode& node) { return node.id == after; });
        // Continues behind the row with the id `after`. If that row is no longer among the
        // matches, the offset is used instead, capped at the number of rows so that the iterator
        // stays in range. For ids 7, 8, 9 and `after` 8, the page starts at 9.
        auto start = last != all.end() ? last + 1 : all.begin() + std::min<int64_t>(offset, std::ssize(all));
        // Takes at most the rows that remain, so a limit of 5 with one row left returns that one.
        return NodeList(start, start + std::min<int64_t>(limit, all.end() - start));
    });
}

// Goes through answer() directly, as its result type carries no error; an entry in `failing` has
// no effect on it. The ids of the rows asked about are logged in parentIDs, not the ids of their
// parents.
QFuture<std::unordered_map<int64_t, std::string>>
FakeExplorerIndex::parentLocations(int64_t scanID, NodeList rows, Cancellation cancellation) {
    Call call{.operation = "parentLocations", .scanID = scanID, .cancellation = cancellation};
    for (const FileNode& row : rows)
        call.parentIDs.push_back(row.id);
    return answer<std::unordered_map<int64_t, std::string>>(std::move(call), [=, this] {
        std::unordered_map<int64_t, std::string> locations;
        // Keyed by the row's id. Roots, and rows whose parent path cannot be built, have no entry.
        for (const FileNode& row : rows)
            if (row.parentID)
                if (auto parent = pathOf(scanID, *row.parentID))
                    locations.emplace(row.id, parent->displayString());
        return locations;
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
FakeExplorerIndex::largestFiles(int64_t scanID, SizeMetric metric, bool includeHidden, int64_t limit,
                                Cancellation cancellation) {
    Call call{.operation = "largestFiles",
              .scanID = scanID,
              .includeHidden = includeHidden,
              .limit = limit,
              .cancellation = cancellation};
    return answerOrFail<NodeList>(std::move(call), [=, this] {
        NodeList files;
        // Takes files from the whole scan at any depth, so the hidden check must climb through the
        // folders above and not stop at the file's own flag.
        for (const FileNode& candidate : nodes)
            if (candidate.scanID == scanID && candidate.kind == NodeKind::file &&
                (includeHidden || !hiddenOnTheWay(candidate)))
                files.push_back(candidate);
        files = sorted(std::move(files), ChildOrder{ChildOrder::Key::size(metric), false});
        // Bounded by the current size because resize() would otherwise add blank nodes: 3 files
        // with a limit of 10 stay 3.
        files.resize(std::min(files.size(), static_cast<size_t>(std::max<int64_t>(limit, 0))));
        return files;
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
FakeExplorerIndex::largestDirectories(int64_t scanID, int64_t limit, int64_t offset) {
    Call call{.operation = "largestDirectories", .scanID = scanID, .limit = limit, .offset = offset};
    return answerOrFail<NodeList>(std::move(call), [=, this] {
        NodeList folders;
        // Folders at any depth count, but a root, having no parent, does not.
        for (const FileNode& candidate : nodes)
            if (candidate.scanID == scanID && candidate.kind == NodeKind::directory && candidate.parentID)
                folders.push_back(candidate);
        folders = sorted(std::move(folders), ChildOrder::largestFirst());
        folders.resize(std::min(folders.size(), static_cast<size_t>(std::max<int64_t>(limit, 0))));
        return folders;
    });
}

QFuture<ExplorerIndex::Result<AgeHistogram>> FakeExplorerIndex::ageHistogram(int64_t scanID,
                                                                             std::optional<int64_t> under,
                                                                             Date now, AgeHistogram::Calendar,
                                                                             Cancellation cancellation) {
    Call call{.operation = "ageHistogram",
              .scanID = scanID,
              .under = under,
              .date = now,
              .cancellation = cancellation};
    // Adds up the allocated bytes of the files, below `under` when it is given and in the whole
    // scan otherwise. Only the total is set; `now` is logged with the call and does not affect the
    // sum.
    return answerOrFail<AgeHistogram>(std::move(call), [=, this] {
        AgeHistogram histogram;
        for (const FileNode& candidate : nodes)
            if (candidate.scanID == scanID && candidate.kind == NodeKind::file &&
                (!under || inSubtree(candidate, *under)))
                histogram.totalBytes += candidate.measurement.allocatedBytes;
        return histogram;
    });
}

QFuture<ExplorerIndex::Result<ExplorerIndex::NodeList>>
FakeExplorerIndex::largeUntouchedFiles(int64_t scanID, Date olderThan, int64_t minimumBytes, int64_t limit) {
    Call call{.operation = "largeUntouchedFiles", .scanID = scanID, .limit = limit, .date = olderThan};
    return answerOrFail<NodeList>(std::move(call), [=, this] {
        NodeList files;
        // The size limit is inclusive and the date is not: a file of exactly minimumBytes passes,
        // one modified exactly at olderThan does not. Files without a modification time are left
        // out, and that check must come before the time is read.
        for (const FileNode& candidate : nodes)
            if (candidate.scanID == scanID && candidate.kind == NodeKind::file &&
                candidate.measurement.allocatedBytes >= minimumBytes && candidate.modificationTime &&
                *candidate.modificationTime < olderThan)
                files.push_back(candidate);
        files = sorted(std::move(files), ChildOrder::largestFirst());
        files.resize(std::min(files.size(), static_cast<size_t>(std::max<int64_t>(limit, 0))));
        return files;
    });
}

} // namespace brevanto::test
