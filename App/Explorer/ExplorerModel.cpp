// The explorer's state, its after-change actions and derived values, the sort order,
// and navigation with its history.

#include "Explorer/ExplorerModel.h"

#include "Explorer/ExplorerModelSupport.h"
#include "Explorer/FullPathQuery.h"

#include <QLocale>
#include <algorithm>

namespace brevanto {

using namespace explorer;
using NodeList = std::vector<FileNode>;

namespace {

/// Folders with these flags were not measured inside, so they cannot be entered.
constexpr NodeFlags notScannedFlags{NodeFlags::mountPointSkipped, NodeFlags::unreadable,
                                    NodeFlags::dataless,          NodeFlags::coveredElsewhere,
                                    NodeFlags::excluded,          NodeFlags::changedDuringScan};

/// Spaces, tabs and the other horizontal blanks; line breaks are not blanks here.
bool isHorizontalBlank(QChar c) {
    // The tab is a control character in Unicode, not a space separator, so it needs its own test.
    // The category covers the rest, the no-break space included.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

ExplorerModel::ExplorerModel(ExplorerServices services, QObject* parent)
    : ExplorerModelInterface(parent)
    , services_(std::move(services)) {}

ExplorerModel::~ExplorerModel() {
    // Jobs still running for this model have nobody to answer.
    revisionCancellation_->cancel();
}

// MARK: - Setters

void ExplorerModel::setScanID(std::optional<int64_t> scanID) {
    // An equal value returns before the signal, here and in the setters that compare, so watchers
    // do no work for it and a slot that writes the same value back cannot loop.
    if (scanID == scanID_)
        return;
    scanID_ = scanID;
    emit scanIDChanged();
}

void ExplorerModel::setRoots(std::vector<FileNode> roots) {
    if (roots == roots_)
        return;
    roots_ = std::move(roots);
    emit rootsChanged();
}

void ExplorerModel::setTrail(std::vector<FileNode> trail) {
    if (trail == trail_)
        return;
    trail_ = std::move(trail);
    emit trailChanged();
}

void ExplorerModel::setRows(std::vector<FileNode> rows) {
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    emit rowsChanged();
}

void ExplorerModel::setTotalRowCount(int64_t count) {
    if (count == totalRowCount_)
        return;
    totalRowCount_ = count;
    emit totalRowCountChanged();
}

void ExplorerModel::setLargestVisibleSize(int64_t size) {
    if (size == largestVisibleSize_)
        return;
    largestVisibleSize_ = size;
    emit largestVisibleSizeChanged();
}

// Stores and announces without comparing, as do setColumns and setVisual, so watchers also hear of
// an equal value.
void ExplorerModel::setHiddenSummary(std::optional<HiddenSummary> summary) {
    hiddenSummary_ = summary;
    emit hiddenSummaryChanged();
}

void ExplorerModel::setColumns(std::vector<BrowserColumn> columns) {
    columns_ = std::move(columns);
    emit columnsChanged();
}

void ExplorerModel::setVisual(std::optional<VisualTree> visual) {
    visual_ = std::move(visual);
    emit visualChanged();
}

void ExplorerModel::setIsLoading(bool loading) {
    if (loading == isLoading_)
        return;
    isLoading_ = loading;
    emit isLoadingChanged();
}

void ExplorerModel::setMessage(std::optional<QString> message) {
    if (message == message_)
        return;
    message_ = std::move(message);
    emit messageChanged();
}

void ExplorerModel::setLocations(std::unordered_map<int64_t, QString> locations) {
    if (locations == locations_)
        return;
    locations_ = std::move(locations);
    emit locationsChanged();
}

// The selection may hold ids whose nodes are not in known_ yet. They are left out of
// selectedNodes_ until resolveUnknownSelection or a load hands their nodes to remember.
void ExplorerModel::setSelection(std::set<int64_t> selection) {
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    // Observers of the selection read the nodes that go with it.
    bool nodesChanged = recomputeSelectedNodes();
    emit selectionChanged();
    if (nodesChanged)
        emit selectedNodesChanged();
    resolveUnknownSelection();
}

void ExplorerModel::setQuickLookURL(std::optional<QUrl> url) {
    if (url == quickLookURL_)
        return;
    quickLookURL_ = std::move(url);
    emit quickLookURLChanged();
}

void ExplorerModel::setMode(Mode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged();
    // While restoring_ is set, the caller is changing several settings together. It then sets the
    // selection itself and ends in one load, so clearing and reloading here would undo or repeat
    // that work.
    if (!restoring_) {
        setSelection({});
        queueReload();
    }
}

void ExplorerModel::setShowsInspector(bool shows) {
    if (shows == showsInspector_)
        return;
    showsInspector_ = shows;
    emit showsInspectorChanged();
}

void ExplorerModel::setFindFilter(FindFilter filter) {
    if (filter == findFilter_)
        return;
    findFilter_ = std::move(filter);
    emit findFilterChanged();
    scheduleSearch();
}

void ExplorerModel::setSearchDuration(std::optional<std::chrono::nanoseconds> duration) {
    if (duration == searchDuration_)
        return;
    searchDuration_ = duration;
    emit searchDurationChanged();
}

void ExplorerModel::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
    scheduleSearch();
}

void ExplorerModel::setIncludeHidden(bool include) {
    if (include == includeHidden_)
        return;
    includeHidden_ = include;
    emit includeHiddenChanged();
    // The cached columns were listed under the other setting and would show or lack the wrong
    // items.
    clearColumnCache();
    queueReload();
}

// The sort order is applied even when the comparators are unchanged, because order_ can have moved
// on its own through setOrder. applySortOrder does nothing if the two already agree.
void ExplorerModel::setTableSortOrder(std::vector<SortComparator> order) {
    if (order != tableSortOrder_) {
        tableSortOrder_ = std::move(order);
        emit tableSortOrderChanged();
    }
    applySortOrder();
}

void ExplorerModel::setOnExclude(std::function<void(const RawPath&)> onExclude) {
    onExclude_ = std::move(onExclude);
    emit onExcludeChanged();
}

void ExplorerModel::setOnStageSelection(std::function<QFuture<void>()> onStage) {
    onStage_ = std::move(onStage);
}

void ExplorerModel::setOnReviewSelection(std::function<QFuture<void>()> onReview) {
    onReview_ = std::move(onReview);
}

void ExplorerModel::setOrder(ChildOrder order) {
    if (order == order_)
        return;
    order_ = order;
    emit orderChanged();
}

// Changes the metric and what depends on it in the selection, but neither the sort order nor the
// rows. setMetric does those too; open uses this one because it loads the rows itself.
void ExplorerModel::setMetricValue(SizeMetric metric) {
    if (metric == metric_)
        return;
    metric_ = metric;
    emit metricChanged();
    // The selected nodes come largest first by the metric.
    refreshSelectedNodes();
}

void ExplorerModel::setRestoring(bool restoring) {
    if (restoring == restoring_)
        return;
    restoring_ = restoring;
    emit restoringChanged();
}

void ExplorerModel::clearColumnCache() {
    columnCache_.clear();
    emit columnCacheChanged();
}

// The signal comes once, after the whole change. When goBack moves a place from one stack and adds
// the current one to the other, watchers do not see the state in between.
void ExplorerModel::changeHistory(const std::function<void()>& change) {
    change();
    emit historyChanged();
}

void ExplorerModel::remember(const std::vector<FileNode>& nodes) {
    if (nodes.empty())
        return;
    bool selected = false;
    for (const FileNode& node : nodes) {
        // A newer copy replaces the one held, so sizes and flags follow the latest read. If a
        // selected node is among them, the selected nodes are worked out again below.
        known_.insert_or_assign(node.id, node);
        selected = selected || selection_.contains(node.id);
    }
    // One announcement for the batch: a page of rows is one change to whoever watches.
    emit knownChanged();
    if (selected)
        refreshSelectedNodes();
}

// Rebuilds selectedNodes_ from selection_ and known_ and tells whether it changed; the caller
// emits the signal, which lets setSelection announce the selection first.
bool ExplorerModel::recomputeSelectedNodes() {
    std::vector<FileNode> nodes;
    nodes.reserve(selection_.size());
    for (int64_t id : selection_)
        if (auto found = known_.find(id); found != known_.end())
            nodes.push_back(found->second);
    // The ids come from a set in ascending order and the sort is stable, so equal sizes stay in id
    // order: ids 1, 2, 3 with sizes 5, 9, 5 give 2, 1, 3. The comparison below therefore does not
    // report a change for mere reshuffling.
    std::stable_sort(nodes.begin(), nodes.end(), [metric = metric_](const FileNode& a, const FileNode& b) {
        return a.size(metric) > b.size(metric);
    });
    if (nodes == selectedNodes_)
        return false;
    selectedNodes_ = std::move(nodes);
    return true;
}

void ExplorerModel::refreshSelectedNodes() {
    if (recomputeSelectedNodes())
        emit selectedNodesChanged();
}

void ExplorerModel::resolveUnknownSelection() {
    // A load that runs may bring them (a navigation selects a child of the folder it
    // enters); what it does not bring is read once it has ended.
    if (!attached() || isLoading_ || selectedNodes_.size() == selection_.size())
        return;
    // The reader and scan are captured so that the answer can be checked against what is open when
    // it arrives.
    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    for (int64_t id : selection_) {
        // resolving_ holds the ids with a read under way, so repeated calls do not ask for the
        // same node twice.
        if (known_.contains(id) || resolving_.contains(id))
            continue;
        resolving_.insert(id);
        // The node is the last of its chain of ancestors.
        whenReady(reader->ancestors(scan, id), this,
                  [this, reader, scan, id](ExplorerIndex::Result<NodeList> chain) {
                      // Taken out whatever the answer was, so an id whose read failed can be asked
                      // for again by a later call.
                      resolving_.erase(id);
                      // Ids mean something only within their scan. An answer that arrives after
                      // another scan was opened, or after the node was deselected, is dropped.
                      bool current = scanID_ == scan && explorerIndex_ == reader;
                      if (current && chain && !chain->empty() && chain->back().id == id &&
                          selection_.contains(id))
                          remember({chain->back()});
                  });
    }
}

// Whether all the nodes belong to the open scan. Nodes of another scan, or any nodes while no scan
// is open, set the message and give false; an empty list gives true even without a scan.
bool ExplorerModel::holdsNodes(const std::vector<FileNode>& nodes) {
    bool held = scanID_ && std::all_of(nodes.begin(), nodes.end(), [scan = *scanID_](const FileNode& node) {
                    return node.scanID == scan;
                });
    if (!held && !nodes.empty()) {
        setMessage(staleSelectionMessage);
        return false;
    }
    return true;
}

// Makes the work under way stale in two ways: callbacks that compare their token with revision_
// give up, and jobs holding the old cancellation are told to stop. The cancellation is replaced,
// not reset, because those jobs still share the old one and must keep seeing it set.
int64_t ExplorerModel::stepRevision() {
    ++revision_;
    emit revisionChanged();
    revisionCancellation_->cancel();
    revisionCancellation_ = std::make_shared<ScanCancellation>();
    return revision_;
}

void ExplorerModel::cancelSearchTask() {
    if (!searchTask_)
        return;
    searchTask_->cancelled = true;
    searchTask_->timer.reset();
}

// MARK: - Derived values

bool ExplorerModel::isSearching() const {
    // A filter that differs from the default counts as a search even with no text. Text of blanks
    // alone does not: "  " gives false, " a" gives true.
    if (findFilter_ != FindFilter())
        return true;
    return std::any_of(searchText_.begin(), searchText_.end(), [](QChar c) { return !isHorizontalBlank(c); });
}

QString ExplorerModel::resultsSummary() const {
    // "Searching…" shows just while no duration is known. A load that runs with an earlier
    // duration still set keeps showing the count.
    if (isLoading_ && !searchDuration_)
        return QStringLiteral("Searching\u2026");
    QString count = QLocale().toString(static_cast<qlonglong>(totalRowCount_));
    return count + (totalRowCount_ == 1 ? QStringLiteral(" result") : QStringLiteral(" results"));
}

std::string ExplorerModel::indexQuery() const {
    std::string text = searchText_.toStdString();
    return findFilter_.path ? FullPathQuery::forIndex(text, roots_) : text;
}

// The kind is forced on a copy, so findFilter_ keeps the kind the user chose for when the mode
// changes again.
FindFilter ExplorerModel::effectiveFilter() const {
    FindFilter filter = findFilter_;
    if (mode_ == Mode::largestFiles)
        filter.kind = NodeKind::file;
    return filter;
}

bool ExplorerModel::supportsSorting() const {
    // Asked before the mode, since results can be sorted whichever mode is set.
    if (isSearching())
        return true;
    switch (mode_) {
    case Mode::largestFiles:
    case Mode::list:
    case Mode::columns:
    case Mode::cards:
        return true;
    default:
        return false;
    }
}

// The share a row's size takes, from 0 to 1. Browsing in list or columns mode measures against the
// current folder, other views against the largest visible row: a node of 250 is 0.25 in a folder
// of 1000, but 0.5 in a search whose largest row is 500.
double ExplorerModel::fraction(const FileNode& node) const {
    bool folderShare = (mode_ == Mode::list || mode_ == Mode::columns) && !isSearching() && !trail_.empty();
    int64_t denominator = folderShare ? trail_.back().size(metric_) : largestVisibleSize_;
    // Covers empty folders and an unset largest size, which would otherwise divide by zero.
    if (denominator < 1)
        return 0;
    // The cap matters in columns mode, where an item of an earlier column can be larger than the
    // last folder of the trail.
    return std::min(1.0, static_cast<double>(node.size(metric_)) / static_cast<double>(denominator));
}

// A place is tied to the folder at the end of the trail, so there is none without a trail. The
// number of loaded rows goes with it so that restore can load as many again.
std::optional<ExplorerModel::Place> ExplorerModel::place() const {
    if (trail_.empty())
        return std::nullopt;
    return Place{trail_.back().id, mode_,          searchText_, findFilter_,
                 tableSortOrder_,  includeHidden_, selection_,  static_cast<int64_t>(rows_.size())};
}

// MARK: - Sort order

void ExplorerModel::applySortOrder() {
    if (tableSortOrder_.empty())
        return;
    // The first comparator alone decides the order the index is asked for.
    ChildOrder order = childOrder(tableSortOrder_.front());
    // This return also ends the round trip from syncOrderMetric, which sets order_ before it sets
    // the matching comparators.
    if (order == order_)
        return;
    setOrder(order);
    clearColumnCache();
    queueReload();
}

// A size order carries its metric within the key, so it must follow metric_; other orders are left
// alone. The direction is kept. order_ is set before the comparators so that applySortOrder finds
// them in agreement and queues no extra reload.
void ExplorerModel::syncOrderMetric() {
    if (order_.key.kase != ChildOrder::Key::Case::size)
        return;
    setOrder(ChildOrder{ChildOrder::Key::size(metric_), order_.ascending});
    SortComparator wanted = comparator(order_);
    if (!tableSortOrder_.empty() && tableSortOrder_.front().keyPath == wanted.keyPath)
        return;
    setTableSortOrder({wanted});
}

void ExplorerModel::setMetric(SizeMetric metric) {
    // The metric must be set first, because syncOrderMetric builds the new key from metric_.
    setMetricValue(metric);
    syncOrderMetric();
    clearColumnCache();
    queueReload();
}

// Goes through the comparators, not order_ directly, so the table's sort order and the index order
// change together. Without a direction, the key's default is used.
void ExplorerModel::sort(ChildOrder::Key key, std::optional<bool> ascending) {
    setTableSortOrder({comparator(ChildOrder{key, ascending.value_or(defaultAscending(key))})});
}

// MARK: - Attaching and detaching

QFuture<void> ExplorerModel::open(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                                  SizeMetric metric) {
    // Must come first: it steps the revision, so answers for the previous scan are dropped, and it
    // empties known_, whose ids belong to that scan.
    clear();
    index_ = std::move(index);
    explorerIndex_ = services_.indexFor ? services_.indexFor(index_) : nullptr;
    emit indexChanged();
    setScanID(scanID);
    setMetricValue(metric);
    syncOrderMetric();
    if (!explorerIndex_)
        return readyFuture();

    Done done = makeDone();
    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    whenReady(reader->rootNodes(scanID), this,
              [this, done, reader, scanID](ExplorerIndex::Result<NodeList> roots) {
                  // Another `open` or `clear` owns the explorer now.
                  if (scanID_ != scanID || explorerIndex_ != reader)
                      return done->finish();
                  // An unreadable index is said as such: an empty explorer would pass for an empty scan.
                  if (!roots) {
                      setMessage(readFailedPrefix + text(roots.error().text()));
                      return done->finish();
                  }
                  setRoots(std::move(*roots));
                  // The roots are remembered before navigation so that their nodes can be looked
                  // up by id at once.
                  remember(roots_);
                  if (roots_.empty())
                      return done->finish();
                  // The first root is opened without a history entry, since there is nothing to go
                  // back to. The returned future finishes only after this navigation has.
                  finishAfter(navigate(roots_.front().id, false, std::nullopt, pageSize), this, done);
              });
    return done->future();
}

// Drops what belongs to the scan. The search text, the mode, the hidden-items setting and the
// filter apart from its folder stay for the next scan.
void ExplorerModel::clear() {
    stepRevision();
    cancelSearchTask();
    setRestoring(true);
    // The folder id points into the scan being left and would name another folder, or none, in the
    // next.
    if (findFilter_.folderID) {
        FindFilter filter = findFilter_;
        filter.folderID.reset();
        setFindFilter(std::move(filter));
    }
    setRestoring(false);
    setLocations({});
    // The load that set this flag has just been made stale, and a stale callback returns without
    // clearing it.
    setIsLoading(false);
    setScanID(std::nullopt);
    setRoots({});
    setTrail({});
    setRows({});
    setColumns({});
    setVisual(std::nullopt);
    setTotalRowCount(0);
    setHiddenSummary(std::nullopt);
    setSelection({});
    changeHistory([this] {
        backStack_.clear();
        forwardStack_.clear();
    });
    if (!known_.empty()) {
        known_.clear();
        emit knownChanged();
    }
    // An id still being read for the old scan must not keep the same id of the next scan from
    // being read.
    resolving_.clear();
    refreshSelectedNodes();
    clearColumnCache();
    setQuickLookURL(std::nullopt);
    viewOutdated_ = false;
}

// MARK: - Navigation

QFuture<void> ExplorerModel::navigate(int64_t target, bool recordHistory, std::optional<int64_t> select,
                                      int64_t pageLimit) {
    if (!attached())
        return readyFuture();
    // Taken now, because the settings, rows and selection may have changed by the time the chain
    // arrives.
    std::optional<Place> captured = place();
    int64_t token = stepRevision();
    cancelSearchTask();
    setIsLoading(true);

    Done done = makeDone();
    whenReady(explorerIndex_->ancestors(*scanID_, target), this,
              [=, this](ExplorerIndex::Result<NodeList> answer) {
                  // A newer navigation or clear has taken over the loading flag and the view, so
                  // this one just finishes its future.
                  if (revision_ != token)
                      return done->finish();
                  // A failed read and a missing node both give an empty chain and are handled
                  // alike.
                  NodeList chain = answer ? std::move(*answer) : NodeList();
                  if (chain.empty()) {
                      setIsLoading(false);
                      // This navigation may have cancelled a load of what the view should
                      // now show (a search typed, a restored place's settings): rows that
                      // stayed from before would disagree with them.
                      if (viewOutdated_)
                          return finishAfter(reload(pageSize, folderGoneMessage), this, done);
                      setMessage(folderGoneMessage);
                      return done->finish();
                  }
                  bool leavesSearch = isSearching() || mode_ == Mode::largestFiles;
                  // The history is touched only now that the folder is known to exist, so a failed
                  // navigation adds no entry. Opening the folder already shown adds none either,
                  // unless it leaves a search or the largest files, where the view does change.
                  if (recordHistory && captured && (captured->id != target || leavesSearch))
                      changeHistory([&] {
                          backStack_.push_back(*captured);
                          forwardStack_.clear();
                      });
                  remember(chain);
                  setTrail(std::move(chain));
                  // Without this, setMode would clear the selection and queue a reload of its own
                  // beside the one below.
                  setRestoring(true);
                  if (recordHistory && leavesSearch) {
                      setSearchText(QString());
                      setFindFilter(FindFilter());
                      setMode(Mode::list);
                  }
                  setRestoring(false);
                  setSelection(select ? std::set<int64_t>{*select} : std::set<int64_t>());
                  // Set before the load starts: the trail is already new while the rows are old.
                  // If another navigation cancels this load and then finds its own folder gone, it
                  // sees the flag and reloads.
                  viewOutdated_ = true;
                  finishAfter(reload(pageLimit), this, done);
              });
    return done->future();
}

QFuture<void> ExplorerModel::showFiles(FindFilter filter) {
    if (!attached()) {
        setSearchText(QString());
        setMode(Mode::largestFiles);
        return readyFuture();
    }
    // place() reads the text, filter and mode, so it must run before they are replaced.
    std::optional<Place> captured = place();
    cancelSearchTask();
    setRestoring(true);
    setSearchText(QString());
    setFindFilter(std::move(filter));
    setMode(Mode::largestFiles);
    setRestoring(false);
    // Back returns to what was on screen, unless it was this very list.
    if (captured &&
        (captured->mode != mode_ || captured->text != searchText_ || captured->filter != findFilter_))
        changeHistory([&] {
            // Asking for the same files with the same filter twice thus adds one entry, not two.
            backStack_.push_back(std::move(*captured));
            forwardStack_.clear();
        });
    // setMode left the selection alone while restoring_ was set, so it is cleared here.
    setSelection({});
    // With the old duration gone, resultsSummary says "Searching…" instead of giving the previous
    // list's count.
    setSearchDuration(std::nullopt);
    viewOutdated_ = true;
    return reload(pageSize);
}

QFuture<void> ExplorerModel::goUp() {
    if (trail_.size() < 2)
        return readyFuture();
    // Selects the folder being left in its parent's listing: from a trail of A, B, C this opens B
    // with C selected. At a root there is no parent and goUp does nothing.
    return navigate(trail_[trail_.size() - 2].id, true, trail_.back().id, pageSize);
}

QFuture<void> ExplorerModel::goBack() {
    if (backStack_.empty())
        return readyFuture();
    Place taken = std::move(backStack_.back());
    // The current place goes to the other stack before restore changes the settings it is read
    // from. restore navigates without recording, so the stacks are changed only here.
    changeHistory([&] {
        backStack_.pop_back();
        if (auto current = place())
            forwardStack_.push_back(std::move(*current));
    });
    return restore(std::move(taken));
}

QFuture<void> ExplorerModel::goForward() {
    if (forwardStack_.empty())
        return readyFuture();
    Place taken = std::move(forwardStack_.back());
    changeHistory([&] {
        forwardStack_.pop_back();
        if (auto current = place())
            backStack_.push_back(std::move(*current));
    });
    return restore(std::move(taken));
}

// Puts the settings back first and then navigates, so that the single load at the end uses all of
// them together.
QFuture<void> ExplorerModel::restore(Place place) {
    setRestoring(true);
    setMode(place.mode);
    setSearchText(place.text);
    setFindFilter(place.filter);
    setIncludeHidden(place.hidden);
    setTableSortOrder(place.sort);
    setRestoring(false);
    // The rows no longer match the settings just restored. If the folder turns out to be gone,
    // navigate reloads because of this flag.
    viewOutdated_ = true;

    Done done = makeDone();
    // Loads as many rows as were shown before, but at least a page: with pages of 200, a place
    // with 450 rows asks for 450 and one with 30 asks for 200.
    int64_t limit = std::max(place.loaded, pageSize);
    whenReady(navigate(place.id, false, std::nullopt, limit), this, [this, done, place = std::move(place)] {
        // Only when this restoration still owns the view: a newer navigation's selection stays.
        if (!trail_.empty() && trail_.back().id == place.id && !isLoading_) {
            std::set<int64_t> selected;
            // Only ids among the reloaded rows are selected again, so items that have left the
            // listing do not linger in the selection.
            for (const FileNode& row : rows_)
                if (place.selected.contains(row.id))
                    selected.insert(row.id);
            setSelection(std::move(selected));
        }
        done->finish();
    });
    return done->future();
}

QFuture<void> ExplorerModel::activate(const FileNode& node) {
    if (node.kind == NodeKind::directory) {
        // One shared flag is enough to refuse entry: an empty listing of such a folder would pass
        // for an empty folder.
        if (!node.flags.isDisjoint(notScannedFlags)) {
            setMessage(notScannedMessage);
            return readyFuture();
        }
        return navigate(node.id, true, std::nullopt, pageSize);
    }
    Done done = makeDone();
    // Anything but a folder is revealed on the desktop. If the path cannot be found nothing is
    // shown, but the future still finishes.
    whenReady(path(node), this, [this, done](std::optional<RawPath> found) {
        if (found && services_.desktop)
            services_.desktop->reveal({url(*found)});
        done->finish();
    });
    return done->future();
}

// Folders are entered from whichever column they are in. For other items the column number is an
// index into the trail, and one outside it is ignored.
QFuture<void> ExplorerModel::selectInColumn(int64_t column, const FileNode& node) {
    if (node.kind == NodeKind::directory)
        return activate(node);
    int64_t length = static_cast<int64_t>(trail_.size());
    if (column < 0 || column >= length)
        return readyFuture();
    // In the last column the folder stays, so selecting is enough. In an earlier one that column's
    // folder becomes the current one: with a trail of three, an item in column 0 navigates to
    // trail_[0] and is selected there.
    if (column == length - 1) {
        setSelection({node.id});
        return readyFuture();
    }
    return navigate(trail_[static_cast<size_t>(column)].id, true, node.id, pageSize);
}

} // namespace brevanto
