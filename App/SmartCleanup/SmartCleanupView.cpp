/*
 * Lays out the cleanup page as a scrolling main column beside a side column of fixed width, and
 * decides which of its parts are visible. The parts are built once in the constructor; after that,
 * signals from the smart cleanup model, its cleanup model and the app model all lead to one
 * refresh, which shows, hides and relabels them. The first show of the page starts a look for
 * items if the model has no result yet. The toolbar items come from a separate call, so the
 * refresh also has to work without them.
 */
#include "SmartCleanup/SmartCleanupView.h"

#include "Cleanup/CleanupModel.h"
#include "Design/Banner.h"
#include "Design/Divider.h"
#include "Design/Icons.h"
#include "Design/PageTitle.h"
#include "Design/PlainButton.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Overview/ActivitySpinner.h"
#include "SmartCleanup/CleanupPageParts.h"
#include "SmartCleanup/ScanReviewSection.h"
#include "SmartCleanup/ScheduleFooter.h"
#include "SmartCleanup/SmartCleanupModel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace brevanto {

namespace {

/// A plain area on one of the theme's surfaces.
class Surface final : public QWidget {
public:
    // The parent may be left out because both surfaces on this page are handed to a scroll area,
    // which takes ownership of them.
    Surface(DynamicColor color, QWidget* parent = nullptr)
        : QWidget(parent)
        , color_(color) {}

protected:
    // The colour is resolved at each paint instead of being stored, so a repaint picks up the
    // value the theme has at that moment.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_.color()); }

private:
    DynamicColor color_;
};

// The content is resized with the viewport, which lets wrapped text follow the window's width.
// With no horizontal bar, content whose minimum width exceeds the viewport is cut off at the side.
// The content should have its layout before it comes here, as Qt expects for setWidget().
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

/// A symbol before a text that wraps, both in `color`.
QWidget* labelled(std::string symbol, WrappedText*& text, TextColor color, QWidget* parent) {
    // The text starts empty. Callers keep both pointers: the returned row to hide symbol and text
    // together, and the text to fill it in from refresh().
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QFont font = Typography::font(TextStyle::body);
    layout->addWidget(new SymbolImage(std::move(symbol), Typography::pixels(font) + 2, color, line), 0,
                      Qt::AlignTop);
    text = new WrappedText({}, font, color, line);
    layout->addWidget(text, 1);
    return line;
}

} // namespace

// Both models are held by reference and must outlive the page. The desktop services are not kept
// here but passed on to the two group sections. The order in which parts are added to the column
// is their order on the page, and refresh() comes last because it touches nearly all of them.
SmartCleanupView::SmartCleanupView(AppModel& app, SmartCleanupModel& smart,
                                   std::function<void()> openSettings,
                                   std::shared_ptr<DesktopServices> desktop, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , smart_(smart)
    , openSettings_(std::move(openSettings)) {
    setObjectName(QStringLiteral("cleanup.page"));
    PageTitle::set(*this, QStringLiteral("Cleanup"), {});
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The main column, at most `contentWidth` wide and centred.
    auto* canvas = new Surface(Theme::canvas);
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(canvas);
    // Beyond this width the layout leaves the spare room on both sides: a canvas 200 pixels wider
    // than the limit shows 100 on the left and 100 on the right.
    content->setMaximumWidth(contentWidth);
    centring->addWidget(content, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto* main = scrolling(canvas, this);
    // A permanent bar keeps the viewport's width the same when sections appear or vanish, so the
    // wrapped texts don't reflow each time the page grows past the window.
    main->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->addWidget(main, 1);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(new WrappedText(QStringLiteral("Review cleanup"),
                                      Typography::font(TextStyle::title2, QFont::DemiBold),
                                      TextColor::primary(), content));
    auto* subtitle = new WrappedText(
        QStringLiteral("Expand a group to check its files. Review your selection before anything moves."),
        Typography::font(TextStyle::body), TextColor::secondary(), content);
    header->addWidget(subtitle);
    column->addLayout(header);

    rulesProblemRow_ =
        labelled("xmark.octagon.fill", rulesProblem_, TextColor::role(PlatformColor::red), content);
    column->addWidget(rulesProblemRow_);
    // The callback captures this page, which owns the banner through the content widget, so the
    // banner cannot outlive what it calls.
    safeMode_ = new Banner(
        Banner::Kind::warning,
        QStringLiteral(
            "Safe mode is on. You can review what would move, but nothing is moved until you allow it in "
            "Settings."),
        QStringLiteral("Open Settings\u2026"),
        [this] {
            // The settings window opens on the tab it last showed.
            if (openSettings_)
                openSettings_();
        },
        content);
    safeMode_->setObjectName(QStringLiteral("cleanup.safeMode"));
    column->addWidget(safeMode_);
    staged_ = new StagedSection(smart_, app_, content);
    column->addWidget(staged_);
    recommendationErrorRow_ =
        labelled("exclamationmark.triangle", recommendationError_, TextColor::primary(), content);
    column->addWidget(recommendationErrorRow_);
    scanReview_ = new ScanReviewSection(app_, content);
    column->addWidget(scanReview_);

    // One row serves two states before the first result: nothing looked at yet, with the button,
    // and looking, with the spinner. refresh() switches between them and removes the row once
    // there is a result.
    notDetected_ = new QWidget(content);
    auto* notDetectedLine = new QHBoxLayout(notDetected_);
    notDetectedLine->setContentsMargins(0, 8, 0, 8);
    notDetectedLine->setSpacing(12);
    lookingSpinner_ = new ActivitySpinner(ActivitySpinner::smallEdge, notDetected_);
    notDetectedLine->addWidget(lookingSpinner_, 0, Qt::AlignVCenter);
    notDetectedText_ =
        new WrappedText({}, Typography::font(TextStyle::body), TextColor::secondary(), notDetected_);
    notDetectedLine->addWidget(notDetectedText_, 0, Qt::AlignVCenter);
    lookNow_ = new PlainButton(QStringLiteral("Look Now"), std::nullopt, Typography::font(TextStyle::body),
                               TextColor::role(Theme::accent), notDetected_);
    notDetectedLine->addWidget(lookNow_, 0, Qt::AlignVCenter);
    notDetectedLine->addStretch(1);
    column->addWidget(notDetected_);

    // The same class twice, told apart by the rule group it is given. Both stay hidden until
    // something has been detected.
    safe_ = new GroupSection(smart_, app_, CleanupRule::Group::safeToClear, desktop, content);
    worthALook_ = new GroupSection(smart_, app_, CleanupRule::Group::worthALook, desktop, content);
    column->addWidget(safe_);
    column->addWidget(worthALook_);
    schedule_ = new ScheduleFooter(smart_, openSettings_, content);
    column->addWidget(schedule_);
    // Takes up the spare height, so that a page with few visible sections keeps them at the top
    // instead of spreading them out.
    column->addStretch(1);

    page->addWidget(new Divider(Qt::Vertical, this));

    // The side column: the summary card and the way to the cleanup history.
    auto* side = new Surface(Theme::sidebar);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 18);
    sideColumn->setSpacing(0);
    summary_ = new SummaryCard(smart_, app_, side);
    sideColumn->addWidget(summary_);
    history_ = new PlainButton(QStringLiteral("History & Restore"), std::nullopt,
                               Typography::font(TextStyle::body), TextColor::role(Theme::accent), side);
    history_->setObjectName(QStringLiteral("cleanup.history"));
    auto* historyLine = new QHBoxLayout;
    historyLine->setContentsMargins(18, 0, 18, 0);
    historyLine->addWidget(history_);
    historyLine->addStretch(1);
    sideColumn->addLayout(historyLine);
    sideColumn->addStretch(1);
    auto* sideScroll = scrolling(side, this);
    // The main column has the stretch and this one a fixed width, so resizing the window changes
    // the main column alone.
    sideScroll->setFixedWidth(sideWidth);
    page->addWidget(sideScroll);

    connect(lookNow_, &QAbstractButton::clicked, this, [this] { smart_.detect(); });
    connect(history_, &QAbstractButton::clicked, this, [this] {
        if (app_.page() != Page::history)
            app_.setPage(Page::history);
    });
    // Each signal announces a value that refresh() reads. A new condition there needs its signal
    // here as well, or the page shows the old state until some other signal happens to arrive.
    connect(&smart_, &SmartCleanupModel::rulesChanged, this, &SmartCleanupView::refresh);
    connect(&smart_, &SmartCleanupModel::resultsChanged, this, &SmartCleanupView::refresh);
    connect(&smart_, &SmartCleanupModel::isDetectingChanged, this, &SmartCleanupView::refresh);
    connect(&smart_, &SmartCleanupModel::stagedChanged, this, &SmartCleanupView::refresh);
    connect(&smart_.cleanup(), &CleanupModel::isEnabledChanged, this, &SmartCleanupView::refresh);
    connect(&app_, &AppModel::recommendationErrorChanged, this, &SmartCleanupView::refresh);
    connect(&app_, &AppModel::recommendationsChanged, this, &SmartCleanupView::refresh);
    refresh();
}

// Adds to the toolbar's box layout if it has one and otherwise gives it a new one. The toolbar
// must come with a box layout or none, because Qt does not replace a layout that is already set.
// The page remembers one spinner and one button, so after a second call refresh() would update
// just the newer pair.
void SmartCleanupView::addToolbarItems(QWidget* toolbar) {
    auto* layout = qobject_cast<QBoxLayout*>(toolbar->layout());
    if (!layout) {
        layout = new QHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        toolbar->setLayout(layout);
    }
    toolbarSpinner_ = new ActivitySpinner(ActivitySpinner::smallEdge, toolbar);
    layout->addWidget(toolbarSpinner_);
    lookAgain_ = new QToolButton(toolbar);
    lookAgain_->setObjectName(QStringLiteral("cleanup.lookAgain"));
    lookAgain_->setText(QStringLiteral("Look Again"));
    lookAgain_->setIcon(Icons::icon("arrow.clockwise", 16, TextColor::primary()));
    lookAgain_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lookAgain_->setToolTip(QStringLiteral("Look for typical removable items again"));
    lookAgain_->setAutoRaise(true);
    layout->addWidget(lookAgain_);
    connect(lookAgain_, &QToolButton::clicked, this, [this] { smart_.detect(); });
    // A look may already be under way when the toolbar is filled; this gives the new spinner and
    // button the right state without waiting for the next signal.
    refresh();
}

// isHidden() tells whether the row itself was hidden by refresh(). isVisible() would also be false
// while the page is not on screen, and the text would then come back empty too early.
QString SmartCleanupView::notDetectedText() const {
    return notDetected_->isHidden() ? QString() : notDetectedText_->text();
}

void SmartCleanupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_)
        return;
    // Show events repeat, for instance when the user comes back to the page, and later ones for
    // this object end above. The time of the last look belongs to the model, so a newly made page
    // on a model that already has results takes the second branch and starts no new look.
    appeared_ = true;
    // The page looks by itself only once; shown again it reads the free space alone.
    if (!smart_.detectedAt())
        smart_.detect();
    else
        smart_.refreshFreeSpace();
}

// Two flags decide the main states. Neither set: the row with Look Now. Detecting without a
// result: the same row with spinner and the text about looking. Detecting with an earlier result:
// the groups stay on screen and the toolbar's spinner alone shows the work. The error rows clear
// their text as well when the model has nothing to report.
void SmartCleanupView::refresh() {
    const bool detecting = smart_.isDetecting();
    const bool detected = smart_.detectedAt().has_value();
    rulesProblemRow_->setVisible(smart_.rulesProblem().has_value());
    rulesProblem_->setText(smart_.rulesProblem().value_or(QString()));
    safeMode_->setVisible(!smart_.cleanup().isEnabled());
    staged_->setVisible(!smart_.staged().empty());
    recommendationErrorRow_->setVisible(app_.recommendationError().has_value());
    recommendationError_->setText(app_.recommendationError().value_or(QString()));
    scanReview_->setVisible(!app_.recommendations().empty());
    notDetected_->setVisible(!detected);
    lookingSpinner_->setVisible(detecting);
    notDetectedText_->setText(
        detecting
            ? QStringLiteral("Looking in caches, logs, developer folders, Downloads and model folders\u2026")
            : QStringLiteral("Nothing has been looked at yet."));
    // Hidden during a look, as Look Again is disabled, so neither button can ask for a second one
    // meanwhile.
    lookNow_->setVisible(!detecting);
    safe_->setVisible(detected);
    worthALook_->setVisible(detected);
    // The constructor calls refresh() before addToolbarItems() can have run. Spinner and button
    // are made together, so testing one covers both.
    if (lookAgain_) {
        lookAgain_->setEnabled(!detecting);
        toolbarSpinner_->setVisible(detecting);
    }
}

} // namespace brevanto
