#pragma once
// The explorer under the scan status bar, top to bottom: the navigation bar, the search
// criteria bar (while searching or in All Files), the explorer's message, the content of
// the view mode with the inspector beside it, the selection's action bar and the footer.
// One node table serves List, All Files and every search, so its column choices survive
// switching among them; the column browser and each visual pane are made anew when the
// content changes kind. The panes of the visual modes are not built yet: each shows a
// placeholder that names its mode. The view also shows the explorer's Quick Look file
// in the built-in preview.

#include "Explorer/ExplorerModel.h"
#include "Explorer/FilePreview.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace brevanto {

class AppModel;
class Banner;
class Divider;
class ExplorerFooter;
class ExplorerNavigationBar;
class FilePreview;
class ItemInspector;
class NodeTable;
class PreviewReading;
class SearchCriteriaBar;
class StyledButton;

class ExplorerView final : public QWidget {
    Q_OBJECT

public:
    /// What fills the main area.
    enum class Content { table, columns, pane };
    static Content contentOf(ExplorerModel::Mode mode, bool searching);
    /// The accessibility identifier of a mode's content, where it has one.
    static QString contentIdentifier(ExplorerModel::Mode mode);
    static bool showsCriteriaBar(ExplorerModel::Mode mode, bool searching) {
        return searching || mode == ExplorerModel::Mode::largestFiles;
    }
    static bool showsInspector(bool shows, ExplorerModel::Mode mode, bool searching) {
        return shows && (mode != ExplorerModel::Mode::columns || searching);
    }
    /// Whether the inspector fits beside content that needs `content` pixels in a view
    /// `width` wide; where it does not, it gives way and the content keeps its room.
    static bool inspectorFits(int width, int content);
    /// The action bar is held back while a plan is made, a load runs or a root is selected.
    static bool actionBarEnabled(bool planning, bool loading, const std::vector<FileNode>& selected);
    static QString reviewListText(int64_t count);

    /// Makes the painted pane of a picture mode, or nothing for a mode without one (it
    /// then shows what the mode would show). The panes' library provides it, because it
    /// builds on this one; the explorer page hands it to its view.
    using PaneMaker =
        std::function<QWidget*(AppModel&, ExplorerModel&, ExplorerModel::Mode, QWidget* parent)>;

    ExplorerView(AppModel& app, std::shared_ptr<PreviewReading> previewReader = nullptr,
                 QWidget* parent = nullptr, PaneMaker makePane = nullptr);
    ~ExplorerView() override;

    ExplorerNavigationBar* navigationBar() const { return navigation_; }
    SearchCriteriaBar* criteriaBar() const { return criteria_; }
    /// Null without a message.
    Banner* messageBanner() const { return banner_; }
    QWidget* content() const { return content_; }
    Content contentKind() const { return contentKind_; }
    /// The table while it is the content; null otherwise.
    NodeTable* table() const;
    ItemInspector* inspector() const { return inspector_; }
    bool inspectorShown() const;
    QWidget* actionBar() const { return actionBar_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* reviewListButton() const { return reviewList_; }
    QPushButton* trashButton() const { return trash_; }
    ExplorerFooter* footer() const { return footer_; }
    /// Null until the first Quick Look.
    FilePreview* preview() const { return preview_; }

    /// What the parts need, the content's own room included and the inspector's not: the
    /// inspector gives way before the content goes under its minimum.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    int contentMinimum() const;
    void refreshInspector();
    void refresh();
    void refreshContent();
    void refreshBanner();
    void refreshActionBar();
    void refreshPreview();

    AppModel& app_;
    ExplorerModel& explorer_;
    std::shared_ptr<PreviewReading> previewReader_;
    PaneMaker makePane_;
    QVBoxLayout* column_;
    ExplorerNavigationBar* navigation_;
    SearchCriteriaBar* criteria_;
    QVBoxLayout* bannerSlot_;
    Banner* banner_ = nullptr;
    QHBoxLayout* main_;
    QWidget* content_ = nullptr;
    Content contentKind_ = Content::table;
    std::optional<ExplorerModel::Mode> paneMode_;
    Divider* inspectorDivider_;
    ItemInspector* inspector_;
    Divider* actionDivider_;
    QWidget* actionBar_;
    QPushButton* add_;
    QPushButton* reviewList_;
    QPushButton* trash_;
    ExplorerFooter* footer_;
    QPointer<FilePreview> preview_;
};

} // namespace brevanto
