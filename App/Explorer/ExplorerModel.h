#pragma once
// The explorer's state: the scan it reads, where the user stands in the scan's tree, the
// rows, browser columns or visual tree loaded for the view mode, the selection, the
// search text and criteria, the sort order, the back and forward history and a
// transient message. It lives on the GUI thread; every read of the index is a job whose
// answer comes back there, and a revision counter throws away every answer that arrives
// after a newer navigation, load, search or `clear()`. Setting the revision apart also
// cancels the jobs of the one before, so a superseded search gives the index up.
//
// Every field has a getter and a changed signal. A plain assignment tells observers only
// when the value differs, except for the fields that say "always" (values without
// equality and counters). Views may write `mode`, `showsInspector`, `findFilter`,
// `searchText`, `includeHidden`, `selection` and `tableSortOrder`; writing them runs
// their after-change actions.

#include "Explorer/ExplorerIndex.h"
#include "Explorer/ExplorerRecords.h"
#include "Model/Clock.h"
#include "Model/DesktopServices.h"
#include "Model/ExplorerModelInterface.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QUrl>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace brevanto {

/// What the explorer model is built from.
struct ExplorerServices {
    /// Runs the search debounce; also the "now" of the age summary.
    std::shared_ptr<Clock> clock;
    std::shared_ptr<DesktopServices> desktop;
    /// The explorer's reads of an index the application model opened; nothing when
    /// there are none (the explorer then stays detached).
    std::function<std::shared_ptr<ExplorerIndex>(const std::shared_ptr<StorageIndexInterface>&)> indexFor;
};

class ExplorerModel final : public ExplorerModelInterface {
    Q_OBJECT

public:
    /// Rows per page of every list, search and column.
    static constexpr int64_t pageSize = 1000;
    /// Typing pauses this long before a search runs.
    static constexpr double searchDebounceSeconds = 0.2;
    /// Children per folder in the visual tree, by level below the current folder.
    static constexpr std::array<int64_t, 3> visualChildrenPerLevel{300, 60, 30};
    /// At most this many nodes a single reveal shows.
    static constexpr size_t revealLimit = 50;
    /// At most this many untouched files the age summary lists.
    static constexpr int64_t untouchedLimit = 30;

    static inline const QString folderGoneMessage = QStringLiteral("This folder is no longer in the scan.");
    static inline const QString notScannedMessage =
        QStringLiteral("This folder wasn\u2019t scanned. See Coverage for details.");
    static inline const QString readFailedPrefix = QStringLiteral("Could not read the index: ");
    static inline const QString moreFailedPrefix = QStringLiteral("Cannot read more results: ");
    static inline const QString columnPageFailedPrefix = QStringLiteral("Could not load more items: ");

    /// One history entry: the current folder and how it was being looked at.
    struct Place {
        int64_t id = 0;
        Mode mode = Mode::list;
        QString text;
        FindFilter filter;
        std::vector<SortComparator> sort;
        bool hidden = true;
        std::set<int64_t> selected;
        int64_t loaded = 0;
    };

    /// The count and summed measurement of the current folder's hidden children.
    using HiddenSummary = HiddenChildrenTotal;

    /// The answer of `ageSummary`.
    struct AgeSummary {
        std::optional<AgeHistogram> histogram;
        std::vector<FileNode> untouched;
    };

    explicit ExplorerModel(ExplorerServices services, QObject* parent = nullptr);
    ~ExplorerModel() override;

    // The interface of the application model and the menus.
    bool canGoBack() const override { return !backStack_.empty(); }
    bool canGoForward() const override { return !forwardStack_.empty(); }
    void clear() override;
    QFuture<void> goBack() override;
    QFuture<void> goForward() override;
    QFuture<void> goUp() override;
    bool includeHidden() const override { return includeHidden_; }
    void setIncludeHidden(bool include) override;
    std::shared_ptr<StorageIndexInterface> index() const override { return index_; }
    Mode mode() const override { return mode_; }
    void setMode(Mode mode) override;
    QFuture<void> showFiles(FindFilter filter) override;
    QFuture<void> navigate(int64_t target, bool recordHistory, std::optional<int64_t> select,
                           int64_t pageLimit) override;
    void setOnExclude(std::function<void(const RawPath&)> onExclude) override;
    void setOnStageSelection(std::function<QFuture<void>()> onStage) override;
    void setOnReviewSelection(std::function<QFuture<void>()> onReview) override;
    QFuture<void> open(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                       SizeMetric metric) override;
    QFuture<void> reveal(std::vector<FileNode> nodes) override;
    std::optional<int64_t> scanID() const override { return scanID_; }
    QString searchText() const override { return searchText_; }
    void setSearchText(const QString& text) override;
    const std::set<int64_t>& selection() const override { return selection_; }
    /// Selecting a node the explorer has not loaded (a child beyond the first page)
    /// reads it from the index, so that it joins `selectedNodes` once it is known.
    void setSelection(std::set<int64_t> selection);
    /// Kept up to date as the selection, the known nodes and the metric change; it
    /// announces itself through `selectedNodesChanged` only when it differs.
    const std::vector<FileNode>& selectedNodes() const override { return selectedNodes_; }
    void setMetric(SizeMetric metric) override;
    QFuture<void> toggleQuickLook() override;
    std::vector<FileNode> trail() const override { return trail_; }

    // The rest of the state, in declaration order.
    const std::vector<FileNode>& roots() const { return roots_; }
    const std::vector<FileNode>& rows() const { return rows_; }
    int64_t totalRowCount() const { return totalRowCount_; }
    int64_t largestVisibleSize() const { return largestVisibleSize_; }
    const std::optional<HiddenSummary>& hiddenSummary() const { return hiddenSummary_; }
    const std::vector<BrowserColumn>& columns() const { return columns_; }
    const std::optional<VisualTree>& visual() const { return visual_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& message() const { return message_; }
    const std::unordered_map<int64_t, QString>& locations() const { return locations_; }
    const std::optional<QUrl>& quickLookURL() const { return quickLookURL_; }
    void setQuickLookURL(std::optional<QUrl> url);
    bool showsInspector() const { return showsInspector_; }
    void setShowsInspector(bool shows);
    const FindFilter& findFilter() const { return findFilter_; }
    void setFindFilter(FindFilter filter);
    const std::optional<std::chrono::nanoseconds>& searchDuration() const { return searchDuration_; }
    const std::vector<SortComparator>& tableSortOrder() const { return tableSortOrder_; }
    /// Writes the table's sort descriptors; the first one becomes the child order.
    void setTableSortOrder(std::vector<SortComparator> order);
    const ChildOrder& order() const { return order_; }
    SizeMetric metric() const { return metric_; }
    /// Every node seen since the scan was opened, by identifier.
    const std::unordered_map<int64_t, FileNode>& known() const { return known_; }

    // Derived values.
    /// A criterion is set, or the search text is more than horizontal blanks.
    bool isSearching() const;
    /// "Searching…" while a search has not finished, else "<count> result(s)".
    QString resultsSummary() const;
    /// The filter searches use: in the All Files mode, files only.
    FindFilter effectiveFilter() const;
    /// The search text as the index matches it (a whole path below the scan root).
    std::string indexQuery() const;
    /// Whether the sort menu is offered.
    bool supportsSorting() const;
    /// The node's share of the current folder (list and columns) or of the largest
    /// loaded result, 0 to 1.
    double fraction(const FileNode& node) const;

    /// Whether every node is of the scan on screen. When one is not (another scan was
    /// attached since the nodes were shown), the explorer says so and acting on them by
    /// identifier would reach other nodes: the caller does nothing.
    bool holdsNodes(const std::vector<FileNode>& nodes);

    /// The node's full path in its own scan; absent while no scan is shown.
    QFuture<std::optional<RawPath>> path(const FileNode& node);
    /// The file URL of a raw path, made from its bytes.
    static QUrl url(const RawPath& path) { return fileURL(path); }

    // Navigation.
    /// Enters a folder, or shows anything else in the file manager.
    QFuture<void> activate(const FileNode& node);
    /// A click on an item of column `column` of the column browser.
    QFuture<void> selectInColumn(int64_t column, const FileNode& node);

    // Loading.
    /// Loads the current view with a first page of `limit` rows.
    QFuture<void> reload(int64_t limit);
    /// Appends the next page to the rows of a list or of search results.
    QFuture<void> loadMore();
    /// Appends the next page to one browser column.
    QFuture<void> loadNextColumnPage(BrowserColumn column);

    // The sort menu.
    /// Sorts by `key`, in the given direction or the key's own.
    void sort(ChildOrder::Key key, std::optional<bool> ascending);

    // Item actions.
    /// Enters a folder and opens any other item with its default application, except a
    /// file that application could run (an execute bit, a script or program type, a
    /// desktop entry), which is shown in the file manager instead.
    QFuture<void> open(const FileNode& node);
    /// Puts the nodes' display paths on the clipboard, one a line.
    QFuture<void> copyPaths(std::vector<FileNode> nodes);
    /// Hands each folder's path to the Exclude callback; exclusions keep folders out of
    /// scans, so any other node is passed over.
    QFuture<void> exclude(std::vector<FileNode> nodes);
    /// Asks the application model to put the selection on the Cleanup list; nothing
    /// moves on disk.
    QFuture<void> stageSelection();
    /// Asks the application model to open the review of moving the selection to the
    /// Trash, where the user confirms or cancels.
    QFuture<void> reviewSelection();
    void dismissMessage();

    // Folder queries; none changes the view or sets a message.
    /// The largest children of a folder, by the metric.
    QFuture<std::vector<FileNode>> largestInside(const FileNode& node, int64_t limit);
    /// The largest files, or folders other than the roots, of the whole scan.
    QFuture<std::vector<FileNode>> largestAnywhere(bool files, int64_t limit);
    /// The age histogram of the current folder (of every root at a root) and the
    /// largest files of the scan unmodified for a year. A set `cancellation` stops the
    /// histogram query; the histogram is then absent.
    QFuture<AgeSummary> ageSummary(int64_t untouchedMinimum, ExplorerIndex::Cancellation cancellation = {});

signals:
    void scanIDChanged();
    void rootsChanged();
    void rowsChanged();
    void totalRowCountChanged();
    void largestVisibleSizeChanged();
    void hiddenSummaryChanged();
    void columnsChanged();
    void visualChanged();
    void isLoadingChanged();
    void messageChanged();
    void locationsChanged();
    void quickLookURLChanged();
    void showsInspectorChanged();
    void findFilterChanged();
    void searchDurationChanged();
    void revisionChanged();
    void tableSortOrderChanged();
    void onExcludeChanged();
    void orderChanged();
    void indexChanged();
    void metricChanged();
    void restoringChanged();
    void columnCacheChanged();
    /// Once per batch of nodes remembered, however many it holds.
    void knownChanged();
    void selectedNodesChanged();

private:
    /// The queued reload or debounced search; cancelling it keeps it from running.
    struct SearchTask {
        bool cancelled = false;
        std::unique_ptr<ClockTimer> timer;
    };
    /// How a load ended: its results applied, or the error to show.
    struct LoadEnd {
        std::optional<IndexQueryError> error;
    };
    using LoadDone = std::function<void(LoadEnd)>;

    // Setters of the private and read-only fields.
    void setScanID(std::optional<int64_t> scanID);
    void setRoots(std::vector<FileNode> roots);
    void setTrail(std::vector<FileNode> trail);
    void setRows(std::vector<FileNode> rows);
    void setTotalRowCount(int64_t count);
    void setLargestVisibleSize(int64_t size);
    void setHiddenSummary(std::optional<HiddenSummary> summary);
    void setColumns(std::vector<BrowserColumn> columns);
    void setVisual(std::optional<VisualTree> visual);
    void setIsLoading(bool loading);
    void setMessage(std::optional<QString> message);
    void setLocations(std::unordered_map<int64_t, QString> locations);
    void setSearchDuration(std::optional<std::chrono::nanoseconds> duration);
    void setOrder(ChildOrder order);
    void setMetricValue(SizeMetric metric);
    void setRestoring(bool restoring);
    void clearColumnCache();
    void changeHistory(const std::function<void()>& change);

    /// Steps the revision, cancels the jobs of the one before, and returns the new one.
    int64_t stepRevision();
    /// Whether the index can be read: an explorer index and a scan.
    bool attached() const { return explorerIndex_ && scanID_; }
    void cancelSearchTask();
    void remember(const std::vector<FileNode>& nodes);
    /// Makes `selectedNodes_` the selection's known nodes again; whether they changed.
    bool recomputeSelectedNodes();
    /// Announces a change of the selected nodes after their recomputation.
    void refreshSelectedNodes();
    /// Reads the selected identifiers that are not known from the index.
    void resolveUnknownSelection();
    std::optional<Place> place() const;
    void applySortOrder();
    void syncOrderMetric();
    void queueReload();
    void scheduleSearch();
    QFuture<void> restore(Place place);
    /// `reload` that shows `keep` as its message once it has cleared the old one.
    QFuture<void> reload(int64_t limit, std::optional<QString> keep);

    // The loaders of `reload`; each ends by calling `done` unless it was superseded.
    void search(int64_t token, int64_t limit, LoadDone done);
    void loadRows(int64_t token, int64_t limit, LoadDone done);
    void loadColumns(int64_t token, LoadDone done);
    void loadColumn(int64_t token, size_t trailIndex, std::shared_ptr<std::vector<BrowserColumn>> built,
                    LoadDone done);
    void loadVisual(int64_t token, int depth, LoadDone done);
    void loadVisualLevel(int64_t token, int level, int depth, int64_t threshold,
                         std::shared_ptr<VisualTree> tree, std::vector<int64_t> frontier, LoadDone done);

    /// The paths of the nodes that resolve, each in its own scan, one lookup after the other.
    QFuture<std::vector<RawPath>> resolvePaths(std::vector<FileNode> nodes);

    ExplorerServices services_;

    std::optional<int64_t> scanID_;
    std::vector<FileNode> roots_;
    std::vector<FileNode> trail_;
    std::vector<FileNode> rows_;
    int64_t totalRowCount_ = 0;
    int64_t largestVisibleSize_ = 0;
    std::optional<HiddenSummary> hiddenSummary_;
    std::vector<BrowserColumn> columns_;
    std::optional<VisualTree> visual_;
    bool isLoading_ = false;
    std::optional<QString> message_;
    std::unordered_map<int64_t, QString> locations_;
    std::set<int64_t> selection_;
    std::optional<QUrl> quickLookURL_;
    Mode mode_ = Mode::list;
    bool showsInspector_ = true;
    FindFilter findFilter_;
    std::optional<std::chrono::nanoseconds> searchDuration_;
    int64_t revision_ = 0;
    QString searchText_;
    bool includeHidden_ = true;
    std::vector<SortComparator> tableSortOrder_{SortComparator{SortKeyPath::sortAllocated, false}};
    std::function<void(const RawPath&)> onExclude_;
    std::function<QFuture<void>()> onStage_;
    std::function<QFuture<void>()> onReview_;
    ChildOrder order_ = ChildOrder::largestFirst();
    std::shared_ptr<StorageIndexInterface> index_;
    std::shared_ptr<ExplorerIndex> explorerIndex_;
    SizeMetric metric_ = SizeMetric::allocated;
    bool restoring_ = false;
    std::vector<Place> backStack_;
    std::vector<Place> forwardStack_;
    std::shared_ptr<SearchTask> searchTask_;
    std::unordered_map<int64_t, BrowserColumn> columnCache_;
    std::unordered_map<int64_t, FileNode> known_;
    std::vector<FileNode> selectedNodes_;
    /// Selected identifiers being read from the index, so each is asked for once.
    std::set<int64_t> resolving_;

    /// Set by the jobs of the current revision; cancelled when the revision steps on.
    std::shared_ptr<ScanCancellation> revisionCancellation_ = std::make_shared<ScanCancellation>();
    /// True from a change of what the view should show until a reload shows it: while
    /// it holds, the rows on screen belong to an older state.
    bool viewOutdated_ = false;
};

} // namespace brevanto
