// The children of a System Data location, read from the stored scan a page at a time.
// They are only for looking: their space is counted in the location they belong to, so
// each says so and offers nothing back.

#include "StorageAccounting/StorageAttributionResolver.h"
#include "SystemData/SystemDataModel.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace brevanto {

namespace {

constexpr std::string_view childEvidence = "Indexed descendant; its allocation is part of the parent's.";
constexpr std::string_view childReason =
    "Shown from the scan index; eligibility is decided on the candidate, not the directory.";

} // namespace

// Builds one child from an index node, its parent and the cleanup rules. The job in readChildren
// calls this without capturing `this`, so it can use only its arguments and must not reach for the
// model's members.
SystemDataItem SystemDataModel::childItem(const FileNode& node, const SystemDataItem& parent,
                                          const std::optional<RawPath>& home,
                                          const std::vector<CleanupRule>& rules) {
    SystemDataItem child;
    // Node 42 becomes "node:42". When this child is opened in turn, the same id is its key in
    // expandedChildren_ and remaining_, so it has to be the same on every load.
    child.id = "node:" + std::to_string(node.id);
    child.title = DisplayName::render(node.name);
    child.category = parent.category;
    // The child's path is the parent's plus the node's own name. loadChildren turns away a parent
    // without a path, so on that route the bare name is not used.
    RawPath path = parent.path ? parent.path->appending(node.name) : RawPath(node.name);
    // Without a home folder nothing is attributed to the user's own folders.
    StorageAttribution attribution =
        StorageAttributionResolver::attribute(path, home.value_or(RawPath()), {}, rules);
    child.path = path;
    child.ownerBundleIdentifier = attribution.ownerBundleIdentifier;
    child.ownerDisplayName = attribution.ownerDisplayName;
    child.cleanupRuleID = attribution.cleanupRuleID;
    child.isShared = attribution.isShared;
    child.explanation = attribution.explanation;
    child.removalConsequences = attribution.removalConsequences;
    child.contentType = std::string(brevanto::rawValue(attribution.storageType));
    child.logicalBytes = node.measurement.logicalBytes;
    child.allocatedBytes = node.measurement.allocatedBytes;
    // Either flag makes the size partial, but only the incomplete flag also lowers the evidence
    // below from measured to bounded.
    bool incomplete = node.flags.contains(NodeFlags::incomplete);
    child.isPartial = incomplete || node.flags.contains(NodeFlags::unreadable);
    child.modifiedAt = node.modificationTime;
    child.nodeID = node.id;
    child.disposition = CleanupDisposition::reviewRequired;
    // The node's bytes are reported, yet nothing of them counts as recoverable: they are already
    // inside the parent's figure, and offering them here would count the same space twice.
    child.recoveryEstimate = RecoveryEstimate{.logicalBytes = node.measurement.logicalBytes,
                                              .allocatedBytes = node.measurement.allocatedBytes,
                                              .maximumRecoverableBytes = 0,
                                              .isPartial = child.isPartial,
                                              .confidence = EvidenceConfidence::unknown,
                                              .reasons = {std::string(childReason)}};
    // An empty directory is not offered for opening, since a read of it would bring no rows.
    child.hasChildren = node.kind == NodeKind::directory && node.measurement.descendantCount > 0;
    child.evidence = {
        StorageEvidence{.source = MeasurementSource::scan,
                        .confidence = incomplete ? EvidenceConfidence::bounded : EvidenceConfidence::measured,
                        .summary = std::string(childEvidence),
                        .bytes = node.measurement.allocatedBytes}};
    return child;
}

// Answers at once where it can and starts a read only for a first page, or for a further one when
// `more` is set. An absent answer means that the question did not fit the report on screen; an
// empty list means that the location has no children to show.
QFuture<std::optional<std::vector<SystemDataItem>>>
SystemDataModel::loadChildren(SystemDataItem parent, std::shared_ptr<StorageIndexInterface> index,
                              std::int64_t scanID, std::int64_t limit, bool more) {
    using Answer = std::optional<std::vector<SystemDataItem>>;
    if (!parent.nodeID || !parent.path || !basis_ || basis_->id != scanID || !index)
        return readyFuture(Answer());
    // Rows already loaded are returned as they are, unless more are asked for and the last page
    // left the parent in remaining_.
    auto loaded = expandedChildren_.find(parent.id);
    if (loaded != expandedChildren_.end() && (!more || !remaining_.contains(parent.id)))
        return readyFuture(Answer(loaded->second));
    // A negative limit becomes 0, which keeps the page arithmetic and the resize in readChildren
    // valid.
    return readChildren(std::move(parent), std::move(index), scanID, std::max<std::int64_t>(limit, 0));
}

// The parameters are taken by value because the coroutine outlives the call: after each co_await
// it still needs the parent and the index, which then live in its frame.
Task<std::optional<std::vector<SystemDataItem>>>
SystemDataModel::readChildren(SystemDataItem parent, std::shared_ptr<StorageIndexInterface> index,
                              std::int64_t scanID, std::int64_t limit) {
    using Answer = std::optional<std::vector<SystemDataItem>>;
    // Looks the list up anew on each call, as it may have grown or gone while the coroutine
    // waited.
    auto current = [this, &parent]() -> Answer {
        auto found = expandedChildren_.find(parent.id);
        return found == expandedChildren_.end() ? Answer() : Answer(found->second);
    };
    // The number of rows kept is the offset of the next page: with 200 loaded, reading goes on at
    // row 200, counted from 0.
    auto loaded = expandedChildren_.find(parent.id);
    std::size_t offset = loaded == expandedChildren_.end() ? 0 : loaded->second.size();
    // One row more than a page tells whether more follow, without counting them.
    QFuture<StorageIndexInterface::Result<StorageIndexInterface::NodeList>> reading = index->children(
        scanID, *parent.nodeID, SizeMetric::allocated, limit + 1, static_cast<std::int64_t>(offset));
    auto read = co_await reading;
    // A failed read is an empty page: nothing is added and no more rows are offered.
    StorageIndexInterface::NodeList nodes = read ? std::move(*read) : StorageIndexInterface::NodeList();
    // With a limit of 200, 201 rows mean that more follow and the extra one is cut off; 200 or
    // fewer mean that this was the last page.
    bool hasMore = static_cast<std::int64_t>(nodes.size()) > limit;
    if (hasMore)
        nodes.resize(static_cast<std::size_t>(limit));
    // The job owns the nodes and has its own copies of the parent, the home folder and the rules,
    // so the model may change them while it runs.
    QFuture<std::vector<SystemDataItem>> making =
        services_.work->run([nodes = std::move(nodes), parent, home = services_.home, rules = rules_] {
            std::vector<SystemDataItem> items;
            items.reserve(nodes.size());
            for (const FileNode& node : nodes)
                items.push_back(childItem(node, parent, home, rules));
            return items;
        });
    std::vector<SystemDataItem> page = co_await making;

    // A page of a scan that is no longer shown, or one that another load for the same
    // parent (or a new report) overtook, is dropped.
    if (!basis_ || basis_->id != scanID)
        co_return current();
    // The earlier iterator may be stale after the waits, so the entry is searched again. If two
    // loads both began at offset 0 and the other one has added 200 rows, 200 differs from 0 and
    // this page is not added a second time.
    loaded = expandedChildren_.find(parent.id);
    std::size_t now = loaded == expandedChildren_.end() ? 0 : loaded->second.size();
    if (now != offset)
        co_return current();

    if (hasMore)
        remaining_.insert(parent.id);
    else
        remaining_.erase(parent.id);
    // This creates the entry even for an empty page, so the parent counts as loaded and
    // loadChildren does not read it again.
    std::vector<SystemDataItem>& list = expandedChildren_[parent.id];
    list.insert(list.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    // The answer is a copy of the whole list so far, not just the new page.
    co_return list;
}

} // namespace brevanto
