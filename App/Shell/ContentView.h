#pragma once
// The whole content of the main window: the sidebar beside the page area in a split
// view, the page area holding the workspace bar, a divider, the error and notice
// banners and the page on screen; the coverage inspector at the trailing edge; toasts
// over everything; the cleanup and onboarding sheets; and the alert that asks before a
// scan whose index might not fit. It also makes the window's search field and the
// toolbar group of the page's own items, which the window places in its toolbar.
// It decides nothing about scanning: it turns what the user does into calls on the
// application model and its page models, and shows what they hold.

#include "Design/Banner.h"
#include "Model/Page.h"
#include "Model/SpaceConfirmation.h"
#include "Shell/ShellViews.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QSplitter;
class QVBoxLayout;

namespace brevanto {

class MessageBanners;
class PageHost;
class SheetDialog;
class SheetPresenter;
class ToastOverlay;

class ContentView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 820;
    static constexpr int minimumHeight = 520;
    static constexpr int sidebarMinimum = 230;
    static constexpr int sidebarIdeal = 250;
    static constexpr int sidebarMaximum = 320;
    static constexpr int inspectorMinimum = 280;
    static constexpr int inspectorIdeal = 340;
    static constexpr int inspectorMaximum = 480;
    static constexpr int searchMinimumWidth = 180;
    static constexpr int searchMaximumWidth = 260;

    /// `window` is the main window the sheets and the alert belong to.
    ContentView(ViewContext& context, const ShellViews& views, QWidget* window, QWidget* parent = nullptr);
    ~ContentView() override;

    QLineEdit* searchField() const { return searchField_; }
    /// The toolbar's slot for the page's own items.
    QWidget* pageToolbarSlot() const { return pageToolbarSlot_; }
    /// The height of the page's toolbar items, whatever the page puts there: as tall as
    /// the tallest of the controls pages use, so the page below never moves.
    static int toolbarItemHeight();
    QSplitter* splitView() const { return splitView_; }
    QWidget* sidebarColumn() const { return sidebarColumn_; }
    QWidget* inspectorColumn() const { return inspectorColumn_; }
    /// The page area beside the sidebar (and the inspector while it is a column).
    QWidget* detailColumn() const { return detailColumn_; }
    /// The inspector lies over the page, with a button that closes it, because the window
    /// leaves the page too little room beside it.
    bool inspectorOverlaid() const { return inspectorOverlaid_; }
    /// Null while the inspector is a column of the split view.
    QAbstractButton* inspectorCloseButton() const;
    PageHost* pageHost() const { return pageHost_; }
    /// Null while there is no message, or while the settings window shows it.
    Banner* errorBanner() const;
    Banner* noticeBanner() const;
    /// Null while no confirmation is pending.
    QMessageBox* spaceAlert() const { return spaceAlert_; }
    SheetDialog* cleanupSheet() const;
    SheetDialog* onboardingSheet() const;
    ToastOverlay* toastOverlay() const { return toasts_; }

    /// The pages that offer the coverage inspector's toggle, on which alone it is shown.
    static bool offersCoverage(Page page);

    /// Presents what the model asks for now that the window is on screen.
    void windowShown();

    /// Where the inspector goes when `room` pixels lie beside the sidebar and the page
    /// needs `page` of them: as a column of `width` (`preferred` while the page keeps its
    /// need, narrower down to the inspector's minimum), or, with less room still, over
    /// the page (no width).
    static std::optional<int> inspectorColumnWidth(int room, int page, int preferred);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeDetailColumn(const ShellViews& views);
    void makeSearchField();
    void showSearch();
    void showFind();
    void showInspector();
    void placeInspector();
    void setInspectorOverlaid(bool overlaid);
    void showSpaceAlert();
    void answerSpaceAlert(bool scan);
    void tint();

    ViewContext& context_;
    QWidget* window_;
    ViewFactory coverage_;
    QSplitter* splitView_ = nullptr;
    QWidget* sidebarColumn_ = nullptr;
    QWidget* detailColumn_ = nullptr;
    QWidget* inspectorColumn_ = nullptr;
    QVBoxLayout* inspectorLayout_ = nullptr;
    /// The bar with the close button, shown while the inspector is overlaid.
    QWidget* inspectorBar_ = nullptr;
    QAbstractButton* inspectorClose_ = nullptr;
    bool inspectorOverlaid_ = false;
    /// The column's width the user last gave it, kept for when there is room again.
    int inspectorWidth_ = inspectorIdeal;
    bool placingInspector_ = false;
    bool placementPending_ = false;
    QPointer<QWidget> inspectorView_;
    MessageBanners* banners_ = nullptr;
    PageHost* pageHost_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QWidget* pageToolbarSlot_ = nullptr;
    ToastOverlay* toasts_ = nullptr;
    SheetPresenter* cleanupSheet_ = nullptr;
    SheetPresenter* onboardingSheet_ = nullptr;
    QPointer<QMessageBox> spaceAlert_;
    std::optional<SpaceConfirmation> presented_;
    bool presentedOffersScan_ = false;
};

} // namespace brevanto
