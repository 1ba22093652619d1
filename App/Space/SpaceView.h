#pragma once
// The Space page, "Where Space Goes": how the startup disk is divided into disks,
// partitions, containers and volumes as the system reports them, reconciled with the
// newest scan of the startup disk, line by line with the source of every figure. A bar
// with the title, the scan the figures rest on, Refresh and Open Files (the sheet of
// deleted files still held open); a header with the startup
// volume's figures, notes on what the figures rest on and on what the scan could not
// read, the guidance filter with the totals by guidance, and the layout's problems; the
// tree of lines; and beside it the detail of the selected line.
//
// The page keeps only its view state (the selected line, the open lines, the guidance
// filter, whether the open-files sheet is shown), made afresh with the page; the figures are the Space
// model's, which it asks the application to refresh each time it is shown. It never changes anything on disk.

#include "Design/StyledButton.h"
#include "Model/AppModel.h"
#include "Space/SpaceModel.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QStackedWidget;
class QTreeView;

namespace brevanto {

class ActivitySpinner;
class Banner;
class EmptyState;
class Metric;
class SpaceBreakdownModel;
class SpaceGuidanceBar;
class SpaceLineDetail;
class SheetPresentation;
class SpaceRequests;
class StyledButton;
class WrappedText;

class SpaceView final : public QWidget {
    Q_OBJECT

public:
    // Lengths of the layout.
    static constexpr int headerHorizontalInset = 16;
    static constexpr int headerVerticalInset = 12;
    static constexpr int headerSpacing = 10;
    static constexpr int figureSpacing = 20;
    static constexpr int noteSpacing = 6;
    static constexpr int gapNoteSpacing = 5;
    static constexpr int captionLines = 3;

    /// `space` is the application model's own Space model; both outlive the page.
    /// `requests` reaches the application's operations the page starts.
    SpaceView(AppModel& model, SpaceModel& space, std::shared_ptr<SpaceRequests> requests,
              QWidget* parent = nullptr);
    ~SpaceView() override;

    /// Moves the page's toolbar items (Refresh, Open Files) into the layout of `toolbar`, the
    /// window's group for the page on screen. Until then they sit in the page's own bar.
    void placeToolbarItems(QWidget* toolbar);

    /// The line under the page's title: the scan the figures rest on.
    QString windowSubtitle() const;
    /// The view state.
    const std::optional<std::string>& selectedID() const { return selectedID_; }
    void setSelectedID(std::optional<std::string> id);
    const std::set<std::string>& expanded() const { return expanded_; }
    void setExpanded(std::set<std::string> expanded);
    std::optional<SpaceCategoryPolicy> guidance() const;
    void setGuidance(std::optional<SpaceCategoryPolicy> guidance);
    /// Opens the lines that start open, closing every other.
    void expandDefaults();
    /// The sheet of deleted files still in use is on screen.
    bool showingOpenFiles() const;
    void setShowingOpenFiles(bool showing);
    /// The presentation of that sheet (its dialog while shown).
    SheetPresentation* openFilesSheet() const { return openFilesSheet_; }

    // The parts.
    StyledButton* refreshButton() const { return refresh_.data(); }
    StyledButton* openFilesButton() const { return openFiles_.data(); }
    WrappedText* subtitleText() const { return subtitle_; }
    QWidget* figuresRow() const { return figures_; }
    const std::vector<Metric*>& figureViews() const { return figureViews_; }
    QWidget* readingNote() const { return reading_; }
    Banner* earlierVersionBanner() const { return earlierVersion_; }
    QWidget* noScanNote() const { return noScan_; }
    Banner* noScanBanner() const { return noScanBanner_; }
    StyledButton* scanButton() const { return scanButton_; }
    QWidget* permissionGap() const { return permissionGap_; }
    WrappedText* permissionGapText() const { return gapText_; }
    StyledButton* rescanButton() const { return rescan_; }
    StyledButton* fullDiskAccessButton() const { return fullDiskAccess_; }
    StyledButton* checkAgainButton() const { return checkAgain_; }
    SpaceGuidanceBar* guidanceBar() const { return guidanceBar_; }
    /// Null without problems.
    Banner* problemsBanner() const { return problems_; }
    WrappedText* captionText() const { return caption_; }
    EmptyState* emptyState() const { return empty_; }
    QTreeView* tree() const { return tree_; }
    SpaceBreakdownModel* lines() const { return lines_; }
    SpaceLineDetail* detail() const { return detail_; }

signals:
    void windowSubtitleChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* makeBar();
    QWidget* makeHeader();
    QWidget* makeTree();
    void requestRefresh();
    void scan(const Volume& volume);
    /// The scannable volume that is the startup volume, when one is.
    std::optional<Volume> startupScanTarget() const;

    void breakdownChanged();
    void refreshHeader();
    void refreshControls();
    void refreshDetail();
    void restoreTree();

    AppModel& model_;
    SpaceModel& space_;
    std::shared_ptr<SpaceRequests> requests_;
    std::optional<std::string> selectedID_;
    std::set<std::string> expanded_;
    std::vector<std::string> topLevelIDs_;
    bool restoring_ = false;
    std::optional<QString> problemsShown_;

    WrappedText* subtitle_ = nullptr;
    /// In the window's toolbar once placed there, which may go before the page.
    QPointer<StyledButton> refresh_;
    QPointer<StyledButton> openFiles_;
    SheetPresentation* openFilesSheet_ = nullptr;
    QWidget* figures_ = nullptr;
    std::vector<Metric*> figureViews_;
    QWidget* reading_ = nullptr;
    ActivitySpinner* spinner_ = nullptr;
    Banner* earlierVersion_ = nullptr;
    QWidget* noScan_ = nullptr;
    Banner* noScanBanner_ = nullptr;
    StyledButton* scanButton_ = nullptr;
    QWidget* permissionGap_ = nullptr;
    WrappedText* gapText_ = nullptr;
    StyledButton* fullDiskAccess_ = nullptr;
    StyledButton* checkAgain_ = nullptr;
    StyledButton* rescan_ = nullptr;
    SpaceGuidanceBar* guidanceBar_ = nullptr;
    QWidget* problemsSlot_ = nullptr;
    Banner* problems_ = nullptr;
    WrappedText* caption_ = nullptr;
    QStackedWidget* treeStack_ = nullptr;
    EmptyState* empty_ = nullptr;
    QTreeView* tree_ = nullptr;
    SpaceBreakdownModel* lines_ = nullptr;
    QWidget* detailDivider_ = nullptr;
    SpaceLineDetail* detail_ = nullptr;
};

} // namespace brevanto
