/*
 * Builds the Activity page once, in the constructor, and afterwards adds or removes a warning
 * banner as the history's problem changes. The constructor fills in absent services, lays out the
 * bar and the scrolling column of cards, and then connects the history's signal to `showProblem`.
 * That method inserts into the column's layout, so it can run only once the layout is there.
 */
#include "Activity/ActivityView.h"

#include "Activity/ActivityTexts.h"
#include "Activity/ComparisonSection.h"
#include "Activity/FreeSpaceSection.h"
#include "Activity/GivenBackSection.h"
#include "Activity/TrackingSection.h"
#include "Design/Banner.h"
#include "Design/Divider.h"
#include "Design/PageBar.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/HistoryModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevanto {

using ActivityTexts::text;

ActivityView::ActivityView(AppModel& model, TrackingModel& tracking, ActivityServices services,
                           QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , column_(new QWidget())
    , history_(new StyledButton(text(ActivityTexts::historyButton), "clock.arrow.circlepath",
                                SecondaryButtonStyle{})) {
    setWindowTitle(text(ActivityTexts::pageTitle));
    Clock& clock = services.clock ? *services.clock : model_.clock();
    // The lambda refers to the clock itself, so that clock must live as long as the sections that
    // are given `now`.
    std::function<Date()> now = services.now ? services.now : [&clock] { return clock.now(); };
    WeekCalendar calendar = services.calendar.value_or(WeekCalendar::current());

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new PageBar(windowTitle());
    bar->subtitleText()->hide();
    history_->setToolTip(text(ActivityTexts::historyButtonHelp));
    connect(history_, &QAbstractButton::clicked, this, [this] {
        if (model_.page() != Page::history)
            model_.setPage(Page::history);
    });
    bar->addControl(history_);
    page->addWidget(bar);
    page->addWidget(new Divider());

    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page's own canvas shows through under the cards.
    scroll->viewport()->setAutoFillBackground(false);
    page->addWidget(scroll, 1);

    auto* cards = new QVBoxLayout(column_);
    cards->setContentsMargins(padding, padding, padding, padding);
    cards->setSpacing(spacing);
    givenBack_ = new GivenBackSection(model_, now, calendar);
    freeSpace_ = new FreeSpaceSection(model_);
    tracking_ = new TrackingSection(model_, tracking, std::move(services.openSettings), now, clock);
    comparison_ = new ComparisonSection(model_);
    cards->addWidget(givenBack_);
    // Side by side, each as high as its content, their tops in line: a card of wrapping
    // text needs a column of its own to be given the height its width asks for.
    auto* side = new QHBoxLayout();
    side->setSpacing(spacing);
    for (QWidget* card : {static_cast<QWidget*>(freeSpace_), static_cast<QWidget*>(tracking_)}) {
        auto* top = new QVBoxLayout();
        top->setSpacing(0);
        top->addWidget(card);
        // Takes up the height that a taller neighbour leaves over, so the shorter card stays at
        // the top.
        top->addStretch(1);
        side->addLayout(top, 1);
    }
    cards->addLayout(side);
    cards->addWidget(comparison_);
    cards->addStretch(1);
    scroll->setWidget(column_);

    connect(&model_.history(), &HistoryModel::problemChanged, this, &ActivityView::showProblem);
    // The signal reports only later changes; a problem that is already there is shown by this
    // call.
    showProblem();
}

void ActivityView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.color());
}

// Adding the button to the toolbar's layout moves it there from the page's own bar. With no
// toolbar, or one without a layout, it stays where it is.
void ActivityView::placeToolbarItems(QWidget* toolbar) {
    if (toolbar && toolbar->layout())
        toolbar->layout()->addWidget(history_);
}

void ActivityView::showProblem() {
    const std::optional<QString>& problem = model_.history().problem();
    if (banner_) {
        // Deletion waits for the event loop, so `banner_` is cleared at once and `problemBanner`
        // doesn't return a banner that is on its way out.
        banner_->deleteLater();
        banner_ = nullptr;
    }
    if (!problem)
        return;
    banner_ = new Banner(Banner::Kind::warning, *problem);
    // The cast holds because the constructor gives the column a `QVBoxLayout`; index 0 puts the
    // banner above the first card.
    static_cast<QVBoxLayout*>(column_->layout())->insertWidget(0, banner_);
}

} // namespace brevanto
