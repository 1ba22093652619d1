// The explorer's loading: queued reloads and the search debounce, the load of each view
// mode, search, further pages of lists and columns. Every load takes the revision as its
// token and applies an answer only while the revision still holds it.

#include "Explorer/ExplorerModel.h"
#include "Explorer/ExplorerModelSupport.h"

#include <QPointer>
#include <algorithm>

namespace brevanto {

using namespace explorer;
using NodeList = std::vector<FileNode>;

namespace {

// Turns the index's UTF-8 location strings into QStrings and leaves the ids as they are. Both the
// first page of a search and later pages pass their parentLocations answer through here before it
// reaches setLocations.
std::unordered_map<int64_t, QString>
displayLocations(const std::unordered_map<int64_t, std::string>& locations) {
    std::unordered_map<int64_t, QString> result;
    result.reserve(locations.size());
    for (const auto& [id, location] : locations)
        result.emplace(id, text(location));
    return result;
}

} // namespace

// Asks for a reload on a later turn of the event loop, so several changes made in a row end in one
// load: each call runs cancelSearchTask and puts a new task in its place, and a posted call whose
// task is cancelled does nothing.
void ExplorerModel::queueReload() {
    if (restoring_)
        return;
    // Stepping the revision here, and not only in reload, makes a load already in flight stale at
    // once. Otherwise its answer could still be applied between this call and the queued one.
    stepRevision();
    cancelSearchTask();
    viewOutdated_ = true;
    auto task = std::make_shared<SearchTask>();
    searchTask_ = task;
    // With this as the context object, Qt drops the queued call if the model is destroyed first,
    // so the lambda may use this without a guard.
    QMetaObject::invokeMethod(
        this,
        [this, task] {
            if (!task->cancelled)
                reload(pageSize);
        },
        Qt::QueuedConnection);
}

// Debounces typing: each call throws away the pending task and starts the delay again, so the
// search runs once no call has come for searchDebounceSeconds. The selection and the last duration
// are cleared right away, and the loading flag goes up before any read has begun.
void ExplorerModel::scheduleSearch() {
    if (restoring_)
        return;
    stepRevision();
    setSelection({});
    setSearchDuration(std::nullopt);
    setIsLoading(true);
    cancelSearchTask();
    viewOutdated_ = true;
    auto task = std::make_shared<SearchTask>();
    // searchTask_ is the same slot queueReload uses, so a queued reload replaces a pending search
    // and the other way round; the two never wait side by side.
    searchTask_ = task;
    // Without a clock nothing is timed here. The loading flag and viewOutdated_ then stay set
    // until a reload ends and clears them.
    if (!services_.clock)
        return;
    // The timer belongs to the task, so its call holds the task only weakly.
    QPointer<ExplorerModel> self(this);
    task->timer =
        services_.clock->after(searchDebounceSeconds, [self, weak = std::weak_ptr<SearchTask>(task)] {
            // The lock fails once the task has been released, and self is null once the model is
            // gone. Both are tested because the clock's call is not bound to the model's lifetime
            // as a queued Qt call is.
            auto pending = weak.lock();
            if (self && pending && !pending->cancelled)
                self->reload(pageSize);
        });
}

QFuture<void> ExplorerModel::reload(int64_t limit) {
    return reload(limit, std::nullopt);
}

// Starts the load for the current mode and returns a future that finishes when that load ends,
// fails or is overtaken. The message is replaced by keep at the start, so a text passed in
// outlives the reload unless the read fails, in which case finish overwrites it.
QFuture<void> ExplorerModel::reload(int64_t limit, std::optional<QString> keep) {
    if (!attached()) {
        setIsLoading(false);
        return readyFuture();
    }
    int64_t token = stepRevision();
    setIsLoading(true);
    setMessage(std::move(keep));

    // Largest Files has no folder listing of its own: it goes through search even when no search
    // is active. Both cases need the location of each row, as their rows come from many folders.
    bool searching = isSearching() || mode_ == Mode::largestFiles;
    Done done = makeDone();
    // The common end of each load path. The paths publish their rows first and call this last,
    // because it reads rows_ to remember the nodes and to find the largest size. When overtaken it
    // still finishes done, so a caller waiting on the future is not left hanging.
    LoadDone finish = [this, token, searching, done](LoadEnd end) {
        // A newer navigation, load or `clear` owns the state, the loading flag included.
        if (revision_ != token)
            return done->finish();
        // A failed read empties the view instead of leaving rows of an earlier state under an
        // error message. The steps after it still run, so the loading flag is cleared after a
        // failure too.
        if (end.error) {
            setRows({});
            setTotalRowCount(0);
            setMessage(readFailedPrefix + text(end.error->text()));
        }
        remember(rows_);
        if (searching)
            setLargestVisibleSize(largestSize(rows_, metric_));
        else
            setLocations({});
        viewOutdated_ = false;
        setIsLoading(false);
        resolveUnknownSelection();
        done->finish();
    };

    if (searching) {
        search(token, limit, std::move(finish));
        return done->future();
    }
    switch (mode_) {
    case Mode::list:
    case Mode::cards:
    case Mode::topSizes:
    case Mode::ageMap:
    case Mode::largestFiles: // searched above
        loadRows(token, limit, std::move(finish));
        break;
    case Mode::columns:
        loadColumns(token, std::move(finish));
        break;
    case Mode::treemap:
        // The number is how many levels of children are read: 2 gives the children of the current
        // folder and their children, 3 goes one level further.
        loadVisual(token, 2, std::move(finish));
        break;
    case Mode::sunburst:
    case Mode::bubbles:
    case Mode::mindMap:
        loadVisual(token, 3, std::move(finish));
        break;
    }
    return done->future();
}

// Two reads in a row: the page of matches with its total count, then the parent locations of just
// those matches. Nothing is published until both have answered, so rows never appear without their
// locations.
void ExplorerModel::search(int64_t token, int64_t limit, LoadDone done) {
    QElapsedTimer started;
    started.start();
    // The reader and the scan id are copied so that both reads go to the same index and scan, even
    // if the model's own members change in between.
    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    ExplorerIndex::Cancellation cancellation = revisionCancellation_;
    auto found =
        reader->find(scan, indexQuery(), effectiveFilter(), includeHidden_, order_, limit, 0, cancellation);
    whenReady(found, this, [=, this](ExplorerIndex::Result<FindPage> page) {
        // The revision is tested after each wait. An overtaken load reports no error, since
        // done({}) leads to finish, which ignores a stale token anyway.
        if (revision_ != token)
            return done({});
        if (!page)
            return done({page.error()});
        // This call needs page->nodes, so it has to stand before the lambda below, whose capture
        // moves the page away.
        auto locations = reader->parentLocations(scan, page->nodes, cancellation);
        whenReady(
            locations, this,
            [=, this, page = std::move(*page)](std::unordered_map<int64_t, std::string> parents) mutable {
                if (revision_ != token)
                    return done({});
                // The timer was copied into the lambdas with its start time, so the duration
                // covers the find and the location lookup together.
                setSearchDuration(std::chrono::nanoseconds(started.nsecsElapsed()));
                setLocations(displayLocations(parents));
                setRows(std::move(page.nodes));
                setTotalRowCount(page.count);
                setHiddenSummary(std::nullopt);
                done({});
            });
    });
}

// Reads the children of the last folder in the trail in up to three steps: the rows, the full
// child count, and a summary of the hidden children when these are left out. An error at one step
// skips the rest. The model's rows change only in apply, after the last read.
void ExplorerModel::loadRows(int64_t token, int64_t limit, LoadDone done) {
    if (trail_.empty()) {
        setRows({});
        return done({});
    }
    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    int64_t folder = trail_.back().id;
    // Copied once so that the rows, the count and the choice to read a summary agree, even if the
    // setting changes while the reads run.
    bool hidden = includeHidden_;
    auto children = reader->children(scan, folder, order_, hidden, limit, 0, revisionCancellation_);
    whenReady(children, this, [=, this](ExplorerIndex::Result<NodeList> rows) {
        if (!rows)
            return done({rows.error()});
        whenReady(
            reader->childCount(scan, folder, hidden), this,
            [=, this, rows = std::move(*rows)](ExplorerIndex::Result<int64_t> count) mutable {
                if (!count)
                    return done({count.error()});
                // The single place that publishes, and so the single revision test this function
                // needs: the steps before it only collect values. The count is the total in the
                // folder, which can exceed the rows loaded; loadMore compares the two.
                auto apply = [=, this, rows = std::move(rows)](std::optional<HiddenSummary> summary) mutable {
                    if (revision_ != token)
                        return done({});
                    setRows(std::move(rows));
                    setTotalRowCount(*count);
                    setHiddenSummary(summary);
                    done({});
                };
                // With hidden items shown there is nothing left out to sum up, so the third read
                // is skipped and the summary is cleared.
                if (hidden)
                    return apply(std::nullopt);
                whenReady(reader->hiddenChildrenTotal(scan, folder), this,
                          [=, apply = std::move(apply)](ExplorerIndex::Result<HiddenSummary> total) mutable {
                              if (!total)
                                  return done({total.error()});
                              apply(*total);
                          });
            });
    });
}

void ExplorerModel::loadColumns(int64_t token, LoadDone done) {
    loadColumn(token, 0, std::make_shared<std::vector<BrowserColumn>>(), std::move(done));
}

// Builds one column for each folder in the trail, from the root down, and calls itself with the
// next index after each read. A trail of two folders and a file gives two columns, because the
// file is passed over. built gathers the columns out of sight until the whole trail is done.
void ExplorerModel::loadColumn(int64_t token, size_t trailIndex,
                               std::shared_ptr<std::vector<BrowserColumn>> built, LoadDone done) {
    // Cached columns, and entries that are not folders, need no read.
    for (; trailIndex < trail_.size(); ++trailIndex) {
        const FileNode& entry = trail_[trailIndex];
        if (entry.kind != NodeKind::directory)
            continue;
        auto cached = columnCache_.find(entry.id);
        if (cached == columnCache_.end())
            break;
        // A cached column is taken with all the pages loadNextColumnPage has added to it, so a
        // folder scrolled far down keeps its rows.
        built->push_back(cached->second);
    }
    // The end of the trail publishes all columns at once. The model's rows and count mirror the
    // deepest column; an empty trail arrives here directly with no columns and a count of 0.
    if (trailIndex == trail_.size()) {
        setColumns(*built);
        setRows(built->empty() ? NodeList() : built->back().rows);
        setTotalRowCount(built->empty() ? 0 : built->back().total);
        return done({});
    }

    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    // A copy, not a reference as in the loop: the lambdas below run later, when trail_ may have
    // changed.
    FileNode entry = trail_[trailIndex];
    bool hidden = includeHidden_;
    auto children = reader->children(scan, entry.id, order_, hidden, pageSize, 0, revisionCancellation_);
    whenReady(children, this, [=, this](ExplorerIndex::Result<NodeList> rows) {
        if (!rows)
            return done({rows.error()});
        whenReady(reader->childCount(scan, entry.id, hidden), this,
                  [=, this, rows = std::move(*rows)](ExplorerIndex::Result<int64_t> count) mutable {
                      if (!count)
                          return done({count.error()});
                      // Tested before the cache is written, so an overtaken read cannot put its
                      // rows there, and before the recursion, which indexes trail_ again.
                      if (revision_ != token)
                          return done({});
                      BrowserColumn column{entry, std::move(rows), *count};
                      columnCache_.insert_or_assign(entry.id, column);
                      emit columnCacheChanged();
                      // The cache took a copy above. Remembering must come before the next line,
                      // which moves the column's rows away.
                      remember(column.rows);
                      built->push_back(std::move(column));
                      loadColumn(token, trailIndex + 1, built, done);
                  });
    });
}

// Prepares the tree for the treemap and the other drawn modes. The current folder is the root and
// the only entry of the first frontier; loadVisualLevel then fills the tree level by level.
void ExplorerModel::loadVisual(int64_t token, int depth, LoadDone done) {
    if (trail_.empty()) {
        setVisual(std::nullopt);
        return done({});
    }
    const FileNode& root = trail_.back();
    // The threshold is fixed from the root and holds for all levels. A root of 5000 gives 50; one
    // of 80 would divide to 0 and let in folders of size 0, so it gets 1.
    int64_t rootSize = root.size(metric_);
    // Only folders of at least a hundredth of the current one are worth opening up.
    int64_t threshold = rootSize < 100 ? 1 : rootSize / 100;
    auto tree = std::make_shared<VisualTree>(VisualTree{root, {}, metric_, includeHidden_});
    loadVisualLevel(token, 0, depth, threshold, std::move(tree), {root.id}, std::move(done));
}

// Reads one level per call, breadth first: the frontier holds the folders whose children are
// wanted, and the large folders among the answers form the next frontier. At the full depth, or
// when no folder is left to open, it publishes the tree. Metric and hidden setting come from the
// tree, so all levels use the same ones.
void ExplorerModel::loadVisualLevel(int64_t token, int level, int depth, int64_t threshold,
                                    std::shared_ptr<VisualTree> tree, std::vector<int64_t> frontier,
                                    LoadDone done) {
    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    if (level < depth && !frontier.empty()) {
        // The index is the level, capped at 2, so deeper levels would share the last limit.
        int64_t limit = visualChildrenPerLevel[std::min<size_t>(static_cast<size_t>(level), 2)];
        auto answer = reader->largestChildren(scan, frontier, tree->metric, tree->includeHidden, limit);
        whenReady(answer, this,
                  [=, this](ExplorerIndex::Result<std::unordered_map<int64_t, NodeList>> children) mutable {
                      if (!children)
                          return done({children.error()});
                      if (revision_ != token)
                          return done({});
                      std::vector<int64_t> next;
                      for (int64_t parent : frontier) {
                          auto found = children->find(parent);
                          if (found == children->end())
                              continue;
                          // Small children and files stay in the tree as rows; they are just not
                          // opened. With a threshold of 50, a folder of 49 is kept without
                          // children.
                          for (const FileNode& child : found->second)
                              if (child.kind == NodeKind::directory && child.size(tree->metric) >= threshold)
                                  next.push_back(child.id);
                          // Remembered before the next line moves the list into the tree.
                          remember(found->second);
                          tree->childrenByParent.insert_or_assign(parent, std::move(found->second));
                      }
                      loadVisualLevel(token, level + 1, depth, threshold, tree, std::move(next), done);
                  });
        return;
    }

    // The root's id and its rows are copied out first, because setVisual takes the tree by move.
    int64_t rootID = tree->root.id;
    auto top = tree->childrenByParent.find(rootID);
    NodeList rows = top == tree->childrenByParent.end() ? NodeList() : top->second;
    setVisual(std::move(*tree));
    setRows(rows);
    whenReady(reader->childCount(scan, rootID, includeHidden_), this,
              [=, this](ExplorerIndex::Result<int64_t> count) {
                  // A count that cannot be read is the number of children loaded.
                  if (revision_ == token)
                      setTotalRowCount(count ? *count : static_cast<int64_t>(rows_.size()));
                  done({});
              });
}

// Appends the next page to the rows shown. It does nothing while a load runs: with 200 rows
// loaded, two calls at once would both ask from offset 200 and append the same rows twice.
QFuture<void> ExplorerModel::loadMore() {
    if (!attached() || trail_.empty() || isLoading_ || static_cast<int64_t>(rows_.size()) >= totalRowCount_)
        return readyFuture();
    // The current revision is used without stepping it, since a page continues the view and does
    // not replace it. A reload started later steps it, and this page is then dropped.
    int64_t token = revision_;
    setIsLoading(true);

    Done done = makeDone();
    // Unlike the end of a reload, a failure here keeps the rows already loaded and sets only a
    // message. The loading flag is touched only while the revision holds; otherwise it belongs to
    // the newer load.
    auto finish = [this, token, done](std::optional<IndexQueryError> error) {
        if (revision_ == token) {
            if (error)
                setMessage(moreFailedPrefix + text(error->text()));
            setIsLoading(false);
            resolveUnknownSelection();
        }
        done->finish();
    };
    auto append = [this](NodeList nodes) {
        // The largest size can only grow as pages arrive: the order need not be by size, so a
        // later page may hold a bigger node than the earlier ones.
        setLargestVisibleSize(std::max(largestVisibleSize_, largestSize(nodes, metric_)));
        // Appended in place: the rows loaded before are not copied for every page.
        if (!nodes.empty()) {
            rows_.insert(rows_.end(), nodes.begin(), nodes.end());
            emit rowsChanged();
        }
        remember(nodes);
    };

    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    int64_t offset = static_cast<int64_t>(rows_.size());
    ExplorerIndex::Cancellation cancellation = revisionCancellation_;
    if (isSearching() || mode_ == Mode::largestFiles) {
        // The page after the last row loaded: the index reads on from that row instead
        // of through every match before it, and counts nothing (the first page did). No
        // row has a negative id: without rows the page is the one at the offset.
        int64_t after = rows_.empty() ? -1 : rows_.back().id;
        auto found = reader->findAfter(scan, indexQuery(), effectiveFilter(), includeHidden_, order_,
                                       pageSize, after, offset, cancellation);
        whenReady(found, this, [=, this](ExplorerIndex::Result<NodeList> page) {
            if (!page)
                return finish(page.error());
            auto parentsOfPage = reader->parentLocations(scan, *page, cancellation);
            whenReady(parentsOfPage, this,
                      [=, this, nodes = std::move(*page)](std::unordered_map<int64_t, std::string> parents) {
                          if (revision_ == token) {
                              // setLocations takes the whole map, so the new entries are merged
                              // into a copy of the present one; passing just this page's would
                              // lose those of the earlier rows. They are set before the rows that
                              // need them are appended.
                              auto locations = locations_;
                              for (auto& [id, location] : displayLocations(parents))
                                  locations.insert_or_assign(id, std::move(location));
                              setLocations(std::move(locations));
                              append(nodes);
                          }
                          finish(std::nullopt);
                      });
        });
    } else {
        auto children =
            reader->children(scan, trail_.back().id, order_, includeHidden_, pageSize, offset, cancellation);
        whenReady(children, this, [=, this](ExplorerIndex::Result<NodeList> nodes) {
            if (!nodes)
                return finish(nodes.error());
            if (revision_ == token)
                append(std::move(*nodes));
            finish(std::nullopt);
        });
    }
    return done->future();
}

// Loads the next page of one column. It works on a snapshot of the column and is not tied to the
// revision, so other columns can page at the same time and the loading flag is left alone.
QFuture<void> ExplorerModel::loadNextColumnPage(BrowserColumn column) {
    if (!attached() || static_cast<int64_t>(column.rows.size()) >= column.total)
        return readyFuture();
    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    auto offset = static_cast<int64_t>(column.rows.size());
    Done done = makeDone();
    auto page = reader->children(scan, column.parent.id, order_, includeHidden_, pageSize, offset, {});
    whenReady(
        page, this, [=, this, column = std::move(column)](ExplorerIndex::Result<NodeList> nodes) mutable {
            if (!nodes) {
                setMessage(columnPageFailedPrefix + text(nodes.error().text()));
                return done->finish();
            }
            int64_t parent = column.parent.id;
            // Comparing the rows as well as the id catches a column that changed meanwhile. If two
            // requests start from the same 200 rows, the first answer extends the column, and the
            // second no longer finds its snapshot and is dropped.
            auto shown = std::find_if(columns_.begin(), columns_.end(), [&](const BrowserColumn& candidate) {
                return candidate.id() == parent && candidate.rows == column.rows;
            });
            // The page belongs to the column it was asked for, as that column still stands.
            bool current = scanID_ == scan && explorerIndex_ == reader && mode_ == Mode::columns &&
                           shown != columns_.end() && columnCache_.contains(parent);
            if (!current)
                return done->finish();
            column.rows.insert(column.rows.end(), nodes->begin(), nodes->end());
            *shown = column;
            emit columnsChanged();
            // The cache gets the longer column too, or the next reload in this mode would bring
            // back the shorter one. When the column is the last of the trail, the model's rows
            // follow below.
            columnCache_.insert_or_assign(parent, column);
            emit columnCacheChanged();
            remember(*nodes);
            if (!trail_.empty() && trail_.back().id == parent)
                setRows(column.rows);
            done->finish();
        });
    return done->future();
}

} // namespace brevanto
