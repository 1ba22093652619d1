#pragma once
// The fixed-width panel beside the explorer's content that explains one item at a time:
// the selected node, or the current folder when nothing is selected (with its size, its
// share of the scan, its path, its details and its five largest children), or, for
// several selected nodes, their number and total size, with the actions the explorer and
// the application model offer for them.
//
// Everything but two facts comes from the nodes the explorer holds. The path and the
// largest children are loaded for the one item shown, keyed by a `Request` of the node
// and the explorer's size settings; stored details are shown only while their request is
// the current one, so a metric change or another node hides them until their own load
// ends, and an earlier node's answer never shows.

#include "Explorer/ExplorerModel.h"
#include "Model/ScanTarget.h"

#include <QScrollArea>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QVBoxLayout;

namespace brevanto {

class AppModel;

class ItemInspector final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int panelWidth = 280;
    static constexpr int largestLimit = 5;

    /// The key of one load of details.
    struct Request {
        int64_t scanID = 0;
        int64_t nodeID = 0;
        SizeMetric metric = SizeMetric::allocated;
        bool includeHidden = true;

        bool operator==(const Request&) const = default;
    };
    /// What a finished load found for its request.
    struct Details {
        Request request;
        std::optional<RawPath> path;
        std::vector<FileNode> largest;
    };

    enum class Presentation { nothing, single, multiple };

    /// The symbol image and kind text of a node: by its kind and, for a file, by the
    /// type group of its name; a folder named "….app" is an application bundle.
    static std::string_view symbol(const FileNode& node);
    static QString kind(const FileNode& node);
    /// The share of `part` in `total`: "< 0.1%" for a sliver above nothing, else a
    /// percentage with one fraction digit below 10 % and none from there.
    static QString percent(int64_t part, int64_t total);
    static QString percent(int64_t part, int64_t total, std::string_view localeID);
    /// A scan's only root is titled by the chosen target (the volume's name, the folder's
    /// last component); every other node by its display name.
    static QString title(const FileNode& node, const std::vector<FileNode>& roots,
                         const std::optional<ScanTarget>& target);
    /// What is said of a node flagged incomplete: a stopped scan names the stop, and a
    /// folder it never reached is not measured at all; otherwise part of it could not be
    /// read.
    static QString incompleteText(const FileNode& node, bool scanStopped);
    /// The sizes of `nodes` under `metric` added up, stopping at the limits of Int64.
    static int64_t total(std::span<const FileNode> nodes, SizeMetric metric);
    /// What the bars of the largest children are measured against: the first (largest)
    /// child's size, at least 1.
    static int64_t barScale(const std::vector<FileNode>& largest, SizeMetric metric);

    explicit ItemInspector(AppModel& app, QWidget* parent = nullptr);
    ~ItemInspector() override;

    Presentation presentation() const { return presentation_; }
    /// The node of the one-item presentation.
    const std::optional<FileNode>& shownNode() const { return shown_; }
    /// The last details loaded while the panel has been on screen.
    const std::optional<Details>& details() const { return details_; }
    /// The details, when they belong to the node shown under the present settings.
    const Details* currentDetails() const;
    /// Builds the panel again from the models now (it does so by itself, once per turn
    /// of the event loop, after every change it hears of).
    void rebuild();

signals:
    /// A load stored its details.
    void detailsChanged();
    /// The panel was built again.
    void rebuilt();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Task;

    void scheduleRebuild();
    std::optional<Request> requestFor(const FileNode& node) const;
    void follow(const std::optional<FileNode>& node);
    void cancelTask();
    void addSingle(QVBoxLayout& column, const FileNode& node, bool isSelection);
    void addActions(QVBoxLayout& column, const FileNode& node, bool isSelection);
    /// The path is on the Cleanup list.
    bool isStaged(const RawPath& path) const;
    void addMultiple(QVBoxLayout& column, const std::vector<FileNode>& nodes);

    AppModel& app_;
    ExplorerModel& explorer_;
    Presentation presentation_ = Presentation::nothing;
    std::optional<FileNode> shown_;
    std::optional<Details> details_;
    std::shared_ptr<Task> task_;
    bool rebuildPending_ = false;
};

} // namespace brevanto
