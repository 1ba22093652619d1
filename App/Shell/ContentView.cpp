/*
 * Builds the main window's widget tree once, in the constructor, and from then on follows the
 * model: change signals lead to handlers that reread the model and bring the widgets into line
 * with it. User input goes the other way, from the search field, the inspector's close button and
 * the alert's buttons into setters on the model or the context, whose signals come back to those
 * handlers. The inspector's place is worked out afresh after a toggle, a resize or a change in the
 * page's layout. A request made before the window is on screen is presented when windowShown is
 * called.
 */
#include "Shell/ContentView.h"

#include "Design/Appearance.h"
#include "Design/Banner.h"
#include "Design/EmptyState.h"
#include "Design/Icons.h"
#include "Design/PlainButton.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/ToastOverlay.h"
#include "Design/ToastView.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Shell/MessageBanners.h"
#include "Shell/PageHost.h"
#include "Shell/SearchRouting.h"
#include "Shell/Sheet.h"
#include "Shell/SpaceAlert.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace brevanto {

namespace {

/// The line between the workspace bar and the rest of the page area.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::hairline.color());
    }
};

/// A column of the split view, painted with its surface; lying over the page, it draws
/// its leading edge, where no split handle is.
class Column final : public QWidget {
public:
    Column(DynamicColor surface, QWidget* parent)
        : QWidget(parent)
        , surface_(surface) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    // The one-pixel margin keeps child views off the edge line: they paint over their parent and
    // would cover it.
    void setEdge(bool edge) {
        edge_ = edge;
        layout()->setContentsMargins(edge ? 1 : 0, 0, 0, 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), surface_.color());
        if (edge_)
            painter.fillRect(QRect(0, 0, 1, height()), Theme::hairline.color());
    }

private:
    DynamicColor surface_;
    bool edge_ = false;
};

// An empty factory, or one that returns null, leaves the column as it was and gives null back,
// which lets the caller hide an unused bar. The column must already have a layout; adding the view
// to it also makes the column its parent and owner.
QWidget* placeIn(QWidget* column, const ViewFactory& factory, ViewContext& context) {
    QWidget* view = factory ? factory(context) : nullptr;
    if (view)
        column->layout()->addWidget(view);
    return view;
}

} // namespace

// The order of construction matters: the toolbar slot exists before makeDetailColumn hands it to
// the page host, and the split view before the columns parented to it. The inspector goes in last,
// at splitter index 2, which the placement code relies on.
ContentView::ContentView(ViewContext& context, const ShellViews& views, QWidget* window, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , window_(window)
    , coverage_(views.coverage) {
    setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    pageToolbarSlot_ = new QWidget(this);
    auto* toolbarItems = new QHBoxLayout(pageToolbarSlot_);
    toolbarItems->setContentsMargins(0, 0, 0, 0);
    pageToolbarSlot_->setFixedHeight(toolbarItemHeight());
    makeSearchField();

    splitView_ = new QSplitter(Qt::Horizontal, this);
    // A drag stops at a column's minimum width instead of folding the column away.
    splitView_->setChildrenCollapsible(false);
    splitView_->setHandleWidth(1);
    layout->addWidget(splitView_);

    sidebarColumn_ = new Column(Theme::sidebar, splitView_);
    sidebarColumn_->setMinimumWidth(sidebarMinimum);
    sidebarColumn_->setMaximumWidth(sidebarMaximum);
    placeIn(sidebarColumn_, views.sidebar, context_);
    splitView_->addWidget(sidebarColumn_);

    detailColumn_ = makeDetailColumn(views);
    splitView_->addWidget(detailColumn_);
    // What the page needs changes with its content: the inspector makes room again.
    detailColumn_->installEventFilter(this);

    inspectorColumn_ = new Column(Theme::canvas, splitView_);
    inspectorColumn_->setObjectName(QStringLiteral("inspector"));
    inspectorColumn_->setMinimumWidth(inspectorMinimum);
    inspectorColumn_->setMaximumWidth(inspectorMaximum);
    // The cast holds because Column installs a QVBoxLayout in its constructor.
    inspectorLayout_ = static_cast<QVBoxLayout*>(inspectorColumn_->layout());
    inspectorBar_ = new QWidget(inspectorColumn_);
    auto* bar = new QHBoxLayout(inspectorBar_);
    bar->setContentsMargins(12, 8, 12, 0);
    bar->addStretch(1);
    inspectorClose_ = new PlainButton(QString(), std::string("xmark"), Typography::font(TextStyle::body),
                                      TextColor::secondary(), inspectorBar_);
    inspectorClose_->setToolTip(QStringLiteral("Close Coverage"));
    inspectorClose_->setAccessibleName(QStringLiteral("Close Coverage"));
    connect(inspectorClose_, &QAbstractButton::clicked, this, [this] { context_.setShowCoverage(false); });
    bar->addWidget(inspectorClose_);
    inspectorLayout_->addWidget(inspectorBar_);
    inspectorBar_->hide();
    splitView_->addWidget(inspectorColumn_);
    inspectorColumn_->hide();
    // The signal comes from moving a handle, not from setSizes, so a width that placeInspector
    // narrows for lack of room does not replace the one remembered here.
    connect(splitView_, &QSplitter::splitterMoved, this, [this] {
        if (!inspectorOverlaid_ && inspectorColumn_->isVisible())
            inspectorWidth_ = inspectorColumn_->width();
    });

    // Extra width goes to the page; the sidebar and the inspector keep theirs when the window
    // grows.
    splitView_->setStretchFactor(0, 0);
    splitView_->setStretchFactor(1, 1);
    splitView_->setStretchFactor(2, 0);
    splitView_->setSizes({sidebarIdeal, minimumWidth, inspectorIdeal});

    toasts_ = new ToastOverlay(context_.model().toasts(), this);

    AppModel& model = context_.model();
    // The lambdas capture a reference by reference, which binds to the model itself and not to the
    // local name, so they outlive the constructor but not the model. With no session the stage is
    // an empty optional, which compares unequal to running and so counts as dismissible.
    cleanupSheet_ = new SheetPresenter(
        window_, context_, views.cleanupSheet,
        {.presented = [&model] { return model.cleanup().sessionStage().has_value(); },
         .dismissible =
             [&model] { return model.cleanup().sessionStage() != CleanupModelInterface::Stage::running; },
         .dismissed = [&model] { model.cleanup().dismiss(); }});
    onboardingSheet_ = new SheetPresenter(window_, context_, views.onboarding,
                                          {.presented = [&model] { return model.showOnboarding(); },
                                           .dismissible = [] { return false; },
                                           .dismissed = [] {}});
    connect(&model.cleanup(), &CleanupModelInterface::sessionChanged, this,
            [this] { cleanupSheet_->sync(); });
    connect(&model, &AppModel::showOnboardingChanged, this, [this] { onboardingSheet_->sync(); });

    connect(&model, &AppModel::spaceConfirmationChanged, this, &ContentView::showSpaceAlert);
    connect(&context_, &ViewContext::showCoverageChanged, this, &ContentView::showInspector);
    connect(&model, &AppModel::pageChanged, this, &ContentView::showInspector);

    connect(&Appearance::shared(), &Appearance::changed, this, &ContentView::tint);
    tint();
}

ContentView::~ContentView() {
    // The alert is a child of the window, not of this widget, so it would outlive it. If the
    // window has already deleted it, the QPointer is null and the delete does nothing.
    delete spaceAlert_;
}

QWidget* ContentView::makeDetailColumn(const ShellViews& views) {
    auto* column = new QWidget(splitView_);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* bar = new QWidget(column);
    // The layout must be set first: placeIn adds the view to the bar's layout.
    bar->setLayout(new QVBoxLayout());
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    if (!placeIn(bar, views.workspaceBar, context_))
        bar->hide();
    stack->addWidget(bar);
    stack->addWidget(new Divider(column));

    banners_ = new MessageBanners(context_, MessageBanners::Place::mainWindow, column);
    stack->addWidget(banners_);

    pageHost_ = new PageHost(context_, views.pages, pageToolbarSlot_, column);
    stack->addWidget(pageHost_, 1);
    return column;
}

// Measures throwaway controls that are not shown and takes the tallest size hint: hints of 28, 32
// and 24 would give 32. The constructor reads it once and fixes the slot at that height.
int ContentView::toolbarItemHeight() {
    // A bezel button (Refresh), a tool button with its symbol and title (Scan) and the
    // search field.
    StyledButton bezel(QStringLiteral("Refresh"), "arrow.triangle.2.circlepath", SecondaryButtonStyle{});
    QToolButton tool;
    tool.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tool.setIcon(Icons::icon("arrow.clockwise", 16, TextColor::primary()));
    tool.setText(QStringLiteral("Scan"));
    QLineEdit field;
    return std::max({bezel.sizeHint().height(), tool.sizeHint().height(), field.sizeHint().height()});
}

// MARK: The search field

void ContentView::makeSearchField() {
    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(QStringLiteral("search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->addAction(Icons::icon("magnifyingglass", 16, TextColor::secondary()),
                            QLineEdit::LeadingPosition);
    // Not the window's first focus: the search opens when asked for or clicked.
    searchField_->setFocusPolicy(Qt::ClickFocus);
    searchField_->setMinimumWidth(searchMinimumWidth);
    searchField_->setMaximumWidth(searchMaximumWidth);
    searchField_->installEventFilter(this);

    AppModel& model = context_.model();
    // textEdited reports the user's edits alone. With textChanged, the setText in showSearch would
    // be sent back to the model as if typed.
    connect(searchField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { SearchRouting::setText(context_.model(), text); });
    // The field serves several pages, so a page change and a change of the search state in their
    // models all lead to the same full refresh of prompt and text.
    connect(&model, &AppModel::pageChanged, this, &ContentView::showSearch);
    connect(&model.explorer(), &ExplorerModelInterface::searchTextChanged, this, &ContentView::showSearch);
    connect(&model.systemData(), &SystemDataModelInterface::filterChanged, this, &ContentView::showSearch);
    connect(&model.systemData(), &SystemDataModelInterface::searchesLocationsChanged, this,
            &ContentView::showSearch);
    connect(&model.applications(), &ApplicationsModelInterface::filterTextChanged, this,
            &ContentView::showSearch);
    connect(&model.monitor(), &MonitorModelInterface::searchChanged, this, &ContentView::showSearch);
    connect(&model, &AppModel::showFindChanged, this, &ContentView::showFind);
    showSearch();
}

void ContentView::showSearch() {
    const AppModel& model = context_.model();
    searchField_->setPlaceholderText(SearchRouting::prompt(model));
    QString text = SearchRouting::text(model);
    // Rewriting the text the user is typing would move the cursor.
    if (searchField_->text() != text)
        searchField_->setText(text);
}

// A click into the field raises the flag through the event filter and so arrives here with the
// focus already set; returning then keeps the click from selecting the whole text. Lowering the
// flag does not take the focus away.
void ContentView::showFind() {
    if (!context_.model().showFind() || searchField_->hasFocus())
        return;
    searchField_->setFocus(Qt::ShortcutFocusReason);
    searchField_->selectAll();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the column handles the request, so the placement is queued to measure
    // the page after its layout has settled. The pending flag folds a burst of requests into one
    // call.
    if (watched == detailColumn_ && event->type() == QEvent::LayoutRequest && inspectorView_ &&
        !placementPending_) {
        placementPending_ = true;
        QMetaObject::invokeMethod(this, &ContentView::placeInspector, Qt::QueuedConnection);
    }
    if (watched == searchField_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            context_.model().setShowFind(true);
            break;
        case QEvent::FocusOut:
            // The field's own context menu keeps the search open.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                context_.model().setShowFind(false);
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Clearing the focus sends FocusOut back through this filter. Returning true
                // consumes the key, so Escape goes no further.
                searchField_->clearFocus();
                context_.model().setShowFind(false);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// MARK: Banners, inspector, sheets

Banner* ContentView::errorBanner() const {
    return banners_->errorBanner();
}

Banner* ContentView::noticeBanner() const {
    return banners_->noticeBanner();
}

bool ContentView::offersCoverage(Page page) {
    return page == Page::overview || page == Page::explorer;
}

void ContentView::showInspector() {
    // The panel belongs to the pages whose toolbar opens and closes it: on any other it
    // would stay with nothing to close it. Its flag stays, for the way back.
    bool shown = context_.showCoverage() && offersCoverage(context_.model().page());
    // Both the column and its view must agree with the wanted state before nothing is done. A
    // column in a hidden window counts as not visible, so a call made then with the panel wanted
    // builds its view anew.
    if (shown == inspectorColumn_->isVisible() && (shown == bool(inspectorView_)))
        return;
    if (inspectorView_) {
        // The view may be the source of the call that closes it, so its deletion waits for the
        // event loop. The pointer is cleared at once because placeInspector reads it as the sign
        // that the inspector is shown.
        inspectorView_->hide();
        inspectorView_->deleteLater();
        inspectorView_ = nullptr;
    }
    if (shown) {
        QWidget* view = coverage_ ? coverage_(context_) : nullptr;
        if (view) {
            inspectorLayout_->addWidget(view);
        } else {
            view = new EmptyState("checklist", QStringLiteral("Coverage"), PageHost::placeholderMessage);
            inspectorLayout_->addWidget(view, 1, Qt::AlignVCenter);
        }
        inspectorView_ = view;
    }
    // Visibility comes before placement: setInspectorOverlaid reads it and restores it after
    // moving the column.
    inspectorColumn_->setVisible(shown);
    placeInspector();
}

// With room 1000, page 600 and preferred 340, 400 is left and the result is 340. With room 900 the
// 300 left is the result; with room 850 the 250 left is under the minimum of 280, so there is no
// width. A preferred 600 with 700 left is cut to 480.
std::optional<int> ContentView::inspectorColumnWidth(int room, int page, int preferred) {
    int left = room - page;
    if (left < inspectorMinimum)
        return std::nullopt;
    return std::clamp(std::min(preferred, left), inspectorMinimum, inspectorMaximum);
}

void ContentView::placeInspector() {
    // Cleared ahead of the guard, so that a queued call arriving during a placement cannot leave
    // the flag set and block later requests. The guard itself drops nested calls that moving or
    // resizing the columns may cause.
    placementPending_ = false;
    if (placingInspector_)
        return;
    placingInspector_ = true;
    bool shown = bool(inspectorView_);
    if (!shown) {
        setInspectorOverlaid(false);
        placingInspector_ = false;
        return;
    }
    // The page keeps the room it needs: the inspector narrows, and with less room still
    // lies over the page until the user closes it.
    int room = splitView_->width() - sidebarColumn_->width() - 2 * splitView_->handleWidth();
    // The room above counts both splitter handles even while the inspector is overlaid and only
    // one is in use, so the choice between column and overlay rests on the same sum in either
    // state.
    int page = detailColumn_->minimumSizeHint().width();
    std::optional<int> width = inspectorColumnWidth(room, page, inspectorWidth_);
    // This must precede the sizes: the splitter has three of them only once the column is back
    // inside it.
    setInspectorOverlaid(!width);
    if (width) {
        QList<int> sizes = splitView_->sizes();
        if (sizes.size() == 3 && sizes[2] != *width) {
            // With a room of 1000 and a width of 340 the page gets 660; the sidebar's entry stays
            // as it is.
            sizes[2] = *width;
            sizes[1] = std::max(0, room - *width);
            splitView_->setSizes(sizes);
        }
    } else {
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires. A room of 500 gives 340, 300 gives 300, and 200 gives 280, wider than the
        // room.
        int overlay = std::clamp(inspectorIdeal, inspectorMinimum, std::max(inspectorMinimum, room));
        QRect area = splitView_->geometry();
        // QRect::right() is the last pixel inside, hence the added one: an area from 0 with width
        // 820 and an overlay of 340 starts at 480. The overlaid column is a child of this widget,
        // as the split view is, so both use the same coordinates.
        inspectorColumn_->setGeometry(area.right() + 1 - overlay, area.top(), overlay, area.height());
        inspectorColumn_->raise();
        // Raising the inspector puts it above the toasts too, so they are raised again after it.
        for (ToastView* toast : toasts_->views())
            toast->raise();
    }
    placingInspector_ = false;
}

void ContentView::setInspectorOverlaid(bool overlaid) {
    if (overlaid == inspectorOverlaid_)
        return;
    inspectorOverlaid_ = overlaid;
    auto* column = static_cast<Column*>(inspectorColumn_);
    // Read before the move, since setParent hides a widget; the last line puts the visibility
    // back.
    bool visible = column->isVisible();
    if (overlaid) {
        // Out of the split view, over the page.
        column->setParent(this);
    } else {
        // The sidebar and the page are the two widgets left, so the column is appended at index 2
        // again and its stretch factor is set anew.
        splitView_->addWidget(column);
        splitView_->setStretchFactor(2, 0);
    }
    column->setEdge(overlaid);
    inspectorBar_->setVisible(overlaid);
    column->setVisible(visible);
}

QAbstractButton* ContentView::inspectorCloseButton() const {
    return inspectorOverlaid_ ? inspectorClose_ : nullptr;
}

// The overlaid inspector belongs to no layout, so its geometry has to be set by hand at each
// resize; as a column it may need to narrow or change place.
void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeInspector();
}

SheetDialog* ContentView::cleanupSheet() const {
    return cleanupSheet_->dialog();
}

SheetDialog* ContentView::onboardingSheet() const {
    return onboardingSheet_->dialog();
}

// showSpaceAlert puts nothing up while the window is hidden, so a confirmation that came earlier
// is shown from here.
void ContentView::windowShown() {
    cleanupSheet_->sync();
    onboardingSheet_->sync();
    showSpaceAlert();
}

// MARK: The space alert

void ContentView::showSpaceAlert() {
    const AppModel& model = context_.model();
    const std::optional<SpaceConfirmation>& pending = model.spaceConfirmation();
    // A question with other buttons is a new alert: Qt's message box keeps the escape
    // button it found when shown.
    bool offersScan = pending && SpaceAlert::offersScan(*pending);
    if (spaceAlert_ && (!pending || offersScan != presentedOffersScan_)) {
        // The member is cleared first, so the finished handler no longer takes this alert for the
        // current one. This can run inside the alert's own button click, which is why the deletion
        // is deferred.
        QMessageBox* closing = spaceAlert_;
        spaceAlert_ = nullptr;
        closing->hide();
        closing->deleteLater();
    }
    // Kept as a copy of what is being asked, so that an answer goes to this request. It is set
    // even while the window is hidden and the alert has to wait.
    presented_ = pending;
    if (!pending || !window_->isVisible())
        return;
    if (!spaceAlert_) {
        spaceAlert_ = new QMessageBox(window_);
        spaceAlert_->setIcon(QMessageBox::Warning);
        presentedOffersScan_ = offersScan;
        if (offersScan) {
            QPushButton* scan =
                spaceAlert_->addButton(QStringLiteral("Scan Anyway"), QMessageBox::AcceptRole);
            spaceAlert_->setDefaultButton(scan);
            spaceAlert_->setEscapeButton(
                spaceAlert_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole));
        } else {
            // OK has the reject role, so pressing it clears the confirmation and starts no scan.
            QPushButton* ok = spaceAlert_->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
            spaceAlert_->setDefaultButton(ok);
            spaceAlert_->setEscapeButton(ok);
        }
        connect(spaceAlert_, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
            answerSpaceAlert(spaceAlert_ && spaceAlert_->buttonRole(button) == QMessageBox::AcceptRole);
        });
        // The window's own close button ends the alert without any button: a cancel.
        connect(spaceAlert_, &QDialog::finished, this, [this, alert = spaceAlert_.data()] {
            // After a button click clickedButton is set and the answer has been given above, so it
            // is not given twice.
            if (alert == spaceAlert_ && !alert->clickedButton())
                answerSpaceAlert(false);
        });
    }
    // A new request while the alert is up replaces the question it asks.
    QString title = SpaceAlert::title(pending);
    spaceAlert_->setWindowTitle(title);
    spaceAlert_->setText(title);
    spaceAlert_->setInformativeText(SpaceAlert::message(*pending, model.unitStyle()));
    // An alert already on screen has just had its text replaced and needs no second open.
    if (!spaceAlert_->isVisible())
        spaceAlert_->open();
}

void ContentView::answerSpaceAlert(bool scan) {
    if (!presented_)
        return;
    // A copy, because the calls below can change the model's confirmation, and its signal runs
    // showSpaceAlert, which overwrites presented_ while the argument may still be in use.
    SpaceConfirmation confirmation = *presented_;
    if (scan)
        context_.model().confirmScan(confirmation);
    else
        context_.model().setSpaceConfirmation(std::nullopt);
}

// The palette holds the colours of the current appearance, so it is filled again whenever that
// changes. Starting from the split view's own palette leaves the other roles as they are.
void ContentView::tint() {
    // The accent is the colour of the selections, highlights and links inside.
    QPalette palette = splitView_->palette();
    palette.setColor(QPalette::Highlight, Palette::accent.color());
    palette.setColor(QPalette::HighlightedText, Theme::onInk.color());
    palette.setColor(QPalette::Link, Palette::accent.color());
    splitView_->setPalette(palette);
}

} // namespace brevanto
