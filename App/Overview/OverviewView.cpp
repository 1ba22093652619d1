/*
 * Builds a scrolling page out of one column of blocks and decides from the model's state which of
 * them stand. The constructor makes the lasting blocks once and connects the model's signals to
 * refresh(), which shows or hides them. The hero, the capacity section and the usage section are
 * instead created and deleted on demand, so their pointers are null while they are absent. Apart
 * from refresh(), the page asks the model for fresh overview data when it is shown or when the
 * model's page changes.
 */
#include "Overview/OverviewView.h"

#include "Design/Card.h"
#include "Design/DateFormatting.h"
#include "Design/Icons.h"
#include "Design/PageTitle.h"
#include "Design/ScanToolbarButton.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "Overview/CapacitySection.h"
#include "Overview/CleanupSummarySection.h"
#include "Overview/OverviewHero.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewWidgets.h"
#include "Overview/StatusCards.h"
#include "Overview/TargetPicker.h"
#include "Overview/UsageSection.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace brevanto {

namespace {

using namespace OverviewWidgets;
using Blocks = OverviewTexts::PageBlocks;

/// The page's background: the canvas under everything.
class Canvas final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::canvas.color());
    }
};

} // namespace

QSize OverviewView::minimumSizeHint() const {
    // The base class hint is the floor for the width and the only source of the height. A scroll
    // area does not pass on the full width its content needs, so that width is worked out from the
    // canvas below.
    QSize hint = QWidget::minimumSizeHint();
    QWidget* canvas = scroll_->widget();
    if (!canvas)
        return hint;
    // Room for the vertical bar is always counted, even while the bar is hidden, so its appearance
    // never narrows the column below its minimum. With a content width of 600, a bar of 14 and no
    // frame, the page asks for at least 614.
    int scrollBar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    int content = std::max(canvas->minimumSizeHint().width(), canvas->minimumWidth());
    return {std::max(hint.width(), content + scrollBar + 2 * scroll_->frameWidth()), hint.height()};
}

// Watches the canvas, which gets a LayoutRequest when its layout is invalidated. updateGeometry()
// then makes the layout around this page ask minimumSizeHint() again. The event is passed on
// rather than consumed, so the canvas still lays itself out.
bool OverviewView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

// Members are initialised in the order the header declares them, not the order written here. The
// widgets start without a parent and get one when the layout that holds them is installed.
OverviewView::OverviewView(AppModel& model, CoverageFlag coverage, OverviewCardSources cards, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , coverage_(std::move(coverage))
    , cards_(cards)
    , scroll_(new QScrollArea)
    , column_(new QWidget)
    , blocks_(OverviewWidgets::column(blockSpacing))
    , picker_(new TargetPicker(model))
    , scan_(new StyledButton(OverviewTexts::scanButtonTitle(false), PrimaryButtonStyle{false, Theme::ink}))
    , explore_(new StyledButton(QStringLiteral("Explore"), SecondaryButtonStyle{}))
    , lastScan_(line({}, Typography::font(TextStyle::caption, true), TextColor::secondary()))
    , scanning_(new ScanningCard(model))
    , driveBlock_(OverviewWidgets::column(0))
    , usageBlock_(OverviewWidgets::column(0))
    , coverageSummary_(new CoverageSummary(model,
                                           [this] {
                                               // "Details" only ever opens the panel, whereas the
                                               // toolbar button toggles it. An empty setter is
                                               // allowed and makes the click do nothing.
                                               if (coverage_.set)
                                                   coverage_.set(true);
                                           }))
    , notScanned_(new Card(16, false))
    , permission_(new PermissionCard(model)) {
    setWindowTitle(title());
    auto* outer = OverviewWidgets::column(0);
    setLayout(outer);
    outer->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* canvas = new Canvas;
    auto* centring = row(0);
    canvas->setLayout(centring);
    // The column alone has a stretch factor, so it takes all the width until it reaches its
    // maximum; only then do the two spacers share the rest evenly. With a maximum of 920 in a
    // canvas 1200 wide, 140 is left on each side.
    centring->addStretch(0);
    centring->addWidget(column_, 1);
    centring->addStretch(0);
    column_->setMaximumWidth(OverviewTexts::columnMaximumWidth);
    column_->setLayout(blocks_);
    blocks_->setContentsMargins(padding, padding, padding, padding);
    scroll_->setWidget(canvas);
    // What the column needs changes with what it shows; so does what the page needs.
    canvas->installEventFilter(this);

    auto* header = row(12);
    header->addWidget(picker_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(scan_, 0, Qt::AlignVCenter);
    header->addWidget(explore_, 0, Qt::AlignVCenter);
    blocks_->addLayout(header);
    connect(scan_, &QAbstractButton::clicked, this, [this] { model_.requestScan(); });
    connect(explore_, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::explorer); });

    blocks_->addWidget(lastScan_);
    blocks_->addWidget(scanning_);
    blocks_->addLayout(driveBlock_);
    blocks_->addLayout(usageBlock_);
    blocks_->addWidget(coverageSummary_);
    // The member is declared as a plain QWidget, but the initialiser list made it a Card, which is
    // what makes this cast valid.
    static_cast<Card*>(notScanned_)->addWidget(new NotScannedCard(model));
    blocks_->addWidget(notScanned_);
    // Without a cleanup source the section is not built at all, and cleanup_ stays null for the
    // page's life.
    if (cards_.cleanup) {
        cleanup_ = new CleanupSummarySection(model, *cards_.cleanup);
        blocks_->addWidget(cleanup_);
    }
    blocks_->addWidget(permission_);
    // Takes up the spare height, so that the blocks stay together at the top of a tall window.
    blocks_->addStretch(1);

    // The braced list compiles only while these signals share one signature; a signal with other
    // parameters needs its own connect.
    for (auto signal : {&AppModel::sessionChanged, &AppModel::activityChanged, &AppModel::selectionChanged,
                        &AppModel::volumesChanged, &AppModel::indexChanged, &AppModel::indexAttemptedChanged})
        connect(&model_, signal, this, &OverviewView::refresh);
    // While the page is hidden this does nothing, because showEvent() runs the same task once it
    // appears.
    connect(&model_, &AppModel::pageChanged, this, [this] {
        if (isVisible())
            runPageTask();
    });
    refresh();
}

OverviewView::~OverviewView() = default;

QString OverviewView::subtitle() const {
    return OverviewTexts::windowSubtitle(model_.selection());
}

// Adds to the toolbar's box layout if it has one, so items already there stay in front. The
// created buttons are children of the toolbar, not of this page.
void OverviewView::addToolbarItems(QWidget* toolbar) {
    auto* layout = qobject_cast<QBoxLayout*>(toolbar->layout());
    if (!layout) {
        layout = row(6);
        toolbar->setLayout(layout);
    }
    layout->addWidget(new ScanToolbarButton(model_, toolbar));
    coverageButton_ = new QToolButton(toolbar);
    coverageButton_->setText(QStringLiteral("Coverage"));
    coverageButton_->setIcon(Icons::icon("info.circle", 16, TextColor::primary()));
    coverageButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    coverageButton_->setToolTip(QStringLiteral("What the latest scan could and could not measure"));
    coverageButton_->setAutoRaise(true);
    connect(coverageButton_, &QToolButton::clicked, this, [this] {
        if (coverage_.get && coverage_.set)
            coverage_.set(!coverage_.get());
    });
    layout->addWidget(coverageButton_);
    // The new button must pick up its enabled state now, since the refresh at the end of the
    // constructor ran before it existed.
    refresh();
}

// Brings every block in line with the model. It can be called at any time, because it derives
// everything from the current state and takes nothing from the signal that led here.
void OverviewView::refresh() {
    const std::optional<ScanSession>& session = model_.session();
    bool idle = model_.activity() == AppModel::Activity::idle;
    Blocks blocks = OverviewTexts::pageBlocks(model_.selection(), model_.startupVolume(), session.has_value(),
                                              model_.activity());

    scan_->setText(OverviewTexts::scanButtonTitle(session.has_value()));
    // Both header buttons disappear during a scan or its cancellation. When idle, the scan button
    // may still be visible but disabled, and "Explore" also needs a session to show.
    scan_->setVisible(idle);
    scan_->setEnabled(model_.canScan());
    explore_->setVisible(idle && session);

    // Visibility follows the block choice, while the text is renewed only when there is a session;
    // without one the label keeps its former text.
    lastScan_->setVisible(blocks.lastScanLine);
    if (session)
        lastScan_->setText(
            OverviewTexts::lastScanLine(*session, [](Date date) { return DateFormatting::dateTime(date); }));
    scanning_->setVisible(blocks.scanningCard);
    refreshDriveBlock(blocks.drive == Blocks::Drive::hero, blocks.drive == Blocks::Drive::capacity);
    refreshUsage(blocks.result == Blocks::Result::usage);
    coverageSummary_->setVisible(blocks.result == Blocks::Result::usage);
    notScanned_->setVisible(blocks.result == Blocks::Result::notScanned);
    if (coverageButton_)
        coverageButton_->setEnabled(session.has_value());
    PageTitle::set(*this, title(), subtitle());
    emit subtitleChanged();
}

// Keeps at most one of the two sections in the drive block. A section that already stands is given
// the new volume instead of being rebuilt; one that no longer fits is removed. Without a selected
// volume both go, whatever the flags say.
void OverviewView::refreshDriveBlock(bool hero, bool capacity) {
    const Volume* volume = model_.selection() ? model_.selection()->volumeValue() : nullptr;
    // The figures of the latest volume listing, where the selected volume is in it.
    if (volume) {
        // The lookup goes by id, because the selection carries its own volume value. If the
        // listing lacks that id, the selection's value is used. The pointer refers into the
        // model's data and is used only within this call.
        auto listed = std::ranges::find(model_.volumes(), volume->id, &Volume::id);
        if (listed != model_.volumes().end())
            volume = &*listed;
    }
    if (hero && volume) {
        if (capacity_) {
            // Deletion waits for the event loop, as this call may have been set off from within
            // the section itself. Clearing the pointer at once keeps later refreshes and the
            // accessor away from it.
            capacity_->deleteLater();
            driveBlock_->removeWidget(capacity_);
            capacity_ = nullptr;
        }
        if (hero_)
            hero_->setVolume(*volume);
        else {
            hero_ = new OverviewHero(model_, *volume, cards_.systemData);
            driveBlock_->addWidget(hero_);
        }
        return;
    }
    if (hero_) {
        driveBlock_->removeWidget(hero_);
        hero_->deleteLater();
        hero_ = nullptr;
    }
    if (capacity && volume) {
        if (capacity_)
            capacity_->setVolume(*volume);
        else {
            capacity_ = new CapacitySection(model_, *volume);
            driveBlock_->addWidget(capacity_);
        }
        return;
    }
    if (capacity_) {
        driveBlock_->removeWidget(capacity_);
        capacity_->deleteLater();
        capacity_ = nullptr;
    }
}

// Ties the usage section to one session: it is kept while the same session is shown and replaced
// when the id changes.
void OverviewView::refreshUsage(bool shown) {
    std::optional<std::int64_t> id =
        shown && model_.session() ? std::optional(model_.session()->id) : std::nullopt;
    // With session 7 on screen, a refresh for 7 returns here and keeps the section's state, while
    // 8 rebuilds it. Two empty ids with no section also match, so repeated hidden refreshes cost
    // nothing.
    if (id == usageSession_ && (usage_ != nullptr) == id.has_value())
        return;
    // A new scan on screen starts the section afresh: no highlight, not stacked.
    if (usage_) {
        usageBlock_->removeWidget(usage_);
        usage_->deleteLater();
        usage_ = nullptr;
    }
    // Recorded together with the section's removal or creation; the comparison above relies on the
    // two staying in step.
    usageSession_ = id;
    if (id) {
        usage_ = new UsageSection(model_, cards_.investigation);
        usageBlock_->addWidget(usage_);
    }
}

void OverviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    runPageTask();
}

// The widget can be shown while the model is on another page, so the page is checked here for both
// callers.
void OverviewView::runPageTask() {
    if (model_.page() == Page::overview)
        model_.refreshOverview();
}

} // namespace brevanto
