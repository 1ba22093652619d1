#pragma once
// What the application model and the menus use of the Explorer page's model; the
// Explorer's own model implements it, and the tests have stand-ins of their own.

#include "Model/StorageIndexInterface.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/FindFilter.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace brevanto {

class ExplorerModelInterface : public QObject {
    Q_OBJECT

public:
    /// The ten view modes, in menu order.
    enum class Mode {
        list,
        columns,
        treemap,
        sunburst,
        largestFiles,
        cards,
        bubbles,
        mindMap,
        topSizes,
        ageMap
    };
    static constexpr std::array<Mode, 10> modes{
        Mode::list,  Mode::columns, Mode::treemap, Mode::sunburst, Mode::largestFiles,
        Mode::cards, Mode::bubbles, Mode::mindMap, Mode::topSizes, Mode::ageMap};

    /// The title menus show: "List", "Columns", "Treemap", "Sunburst", "All Files",
    /// "Folder Cards", "Bubbles", "Mind Map", "Top Sizes", "Age Map".
    static std::string_view title(Mode mode);
    /// The first mode whose title equals `text` once both are lower-cased and stripped of
    /// every space (U+0020; other white space stays): "top sizes", "TopSizes" and
    /// "TOP SIZES" name `topSizes`; "top-sizes" and "largestFiles" name nothing.
    static std::optional<Mode> modeForLaunchTitle(std::string_view text);

    /// What a hand-off or an action says when its nodes are no longer the explorer's:
    /// another scan was attached, or the selection changed while the paths were looked up.
    static inline const QString staleSelectionMessage =
        QStringLiteral("The scan or selection changed. Select the items again.");

    /// The name of the file preview in the menus and buttons: Linux has no Quick Look.
    static constexpr PlatformText previewTitle{"Quick Look", "Preview"};

    using QObject::QObject;

    /// Whether the back and forward histories hold a place.
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;

    /// Detaches the explorer from its scan.
    virtual void clear() = 0;
    virtual QFuture<void> goBack() = 0;
    virtual QFuture<void> goForward() = 0;
    virtual QFuture<void> goUp() = 0;

    virtual bool includeHidden() const = 0;
    virtual void setIncludeHidden(bool include) = 0;

    virtual std::shared_ptr<StorageIndexInterface> index() const = 0;

    virtual Mode mode() const = 0;
    virtual void setMode(Mode mode) = 0;

    /// Makes the node with identifier `target` the current folder, recording the
    /// previous place for Back when asked, selecting `select` and loading at most
    /// `pageLimit` rows at first.
    virtual QFuture<void> navigate(int64_t target, bool recordHistory, std::optional<int64_t> select,
                                   int64_t pageLimit) = 0;

    /// Shows the files of the whole scan that `filter` admits, largest first, in the All
    /// Files mode and with no search text, in place of the search or folder on screen,
    /// which goes on the Back history.
    virtual QFuture<void> showFiles(FindFilter filter) = 0;

    /// The Exclude action's callback.
    virtual void setOnExclude(std::function<void(const RawPath&)> onExclude) = 0;
    /// The application model's staging of the explorer's selection on the Cleanup list,
    /// and its review of the selection for the Trash: the callbacks of the explorer's
    /// "Add to Cleanup" and "Move to Trash" actions.
    virtual void setOnStageSelection(std::function<QFuture<void>()> onStage) = 0;
    virtual void setOnReviewSelection(std::function<QFuture<void>()> onReview) = 0;

    /// Adopts the index, the scan and the metric and opens the scan's first root.
    virtual QFuture<void> open(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                               SizeMetric metric) = 0;
    /// Shows the nodes selected in the file manager.
    virtual QFuture<void> reveal(std::vector<FileNode> nodes) = 0;

    virtual std::optional<int64_t> scanID() const = 0;

    virtual QString searchText() const = 0;
    virtual void setSearchText(const QString& text) = 0;

    virtual const std::set<int64_t>& selection() const = 0;
    /// The selected nodes the explorer knows, largest first by its metric.
    virtual const std::vector<FileNode>& selectedNodes() const = 0;

    /// Stores the metric and reloads, on every call.
    virtual void setMetric(SizeMetric metric) = 0;
    virtual QFuture<void> toggleQuickLook() = 0;
    /// From the scan root down to the folder shown.
    virtual std::vector<FileNode> trail() const = 0;

signals:
    void historyChanged();
    void includeHiddenChanged();
    void modeChanged();
    void searchTextChanged();
    void selectionChanged();
    void trailChanged();
};

} // namespace brevanto
