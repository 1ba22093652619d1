/*
 * Builds the System Data page and keeps it in step with two models. A click on a segment goes to
 * the page model, and only the model's answering signal rebuilds the page below, so a mode set
 * from elsewhere takes the same path. Signals of the application model lead to followKey(), which
 * compares a stored key and lets runRefresh() ask for a pass only on a real change. The
 * constructor makes the widgets before it calls the methods that use them.
 */
#include "SystemData/SystemDataView.h"

#include "Design/Divider.h"
#include "Design/SegmentButton.h"
#include "Design/Shapes.h"
#include "Model/AppModel.h"
#include "OpenFiles/UnlinkedFilesSheet.h"
#include "Overview/ActivitySpinner.h"
#include "SystemData/SystemDataCoverageSheet.h"
#include "SystemData/SystemDataExplained.h"
#include "SystemData/SystemDataLocationsView.h"
#include "SystemData/SystemDataModel.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPainter>

namespace brevanto {

namespace {

/// The picker's frame: a card with a hairline edge that holds the two segments.
class ModeFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::cardSurface(painter, QRectF(rect()), SystemDataView::pickerRadius);
    }
};

} // namespace

// Without a session the scan is absent, which differs from every real id, so both gaining and
// losing a scan change the key.
SystemDataView::RefreshKey SystemDataView::RefreshKey::of(const AppModel& model) {
    RefreshKey key{.page = model.page(), .indexReady = model.indexAttempted(), .scanID = std::nullopt};
    if (model.session())
        key.scanID = model.session()->id;
    return key;
}

// The key starts from the present state, so a signal that changes none of its fields causes no
// second request after the one at the end.
SystemDataView::SystemDataView(AppModel& app, SystemDataModel& model, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , model_(model)
    , key_(RefreshKey::of(app)) {
    setWindowTitle(QStringLiteral("System Data"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* strip = new QWidget();
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(stripHorizontalInset, stripVerticalInset, stripHorizontalInset,
                            stripVerticalInset);
    row->setSpacing(stripSpacing);
    auto* picker = new ModeFrame();
    picker->setObjectName(QStringLiteral("systemData.mode"));
    picker->setAccessibleName(QStringLiteral("View"));
    picker->setFixedWidth(pickerWidth);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    modes_ = new QButtonGroup(picker);
    modes_->setExclusive(true);
    for (SystemDataModel::Mode mode : SystemDataModel::allModes) {
        auto* button = new SegmentButton(SystemDataModel::rawValue(mode), picker, false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The mode's number is the button's id; the click handler casts it back and showMode()
        // finds the button by it.
        modes_->addButton(button, static_cast<int>(mode));
        segments->addWidget(button);
    }
    // idClicked comes from clicks and not from setChecked(), so showMode() can check a button
    // without setting the mode again.
    connect(modes_, &QButtonGroup::idClicked, this,
            [this](int id) { model_.setMode(static_cast<SystemDataModel::Mode>(id)); });
    row->addWidget(picker, 0, Qt::AlignVCenter);
    row->addStretch(1);
    spinner_ = new ActivitySpinner(ActivitySpinner::miniEdge);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    layout_->addWidget(strip);
    layout_->addWidget(new Divider());

    connect(&model_, &SystemDataModel::modeChanged, this, &SystemDataView::showMode);
    connect(&model_, &SystemDataModel::isLoadingChanged, this, &SystemDataView::showLoading);
    for (auto changed : {&AppModel::pageChanged, &AppModel::indexAttemptedChanged, &AppModel::sessionChanged})
        connect(&app_, changed, this, &SystemDataView::followKey);
    showMode();
    showLoading();
    // Showing the page is itself a reason to look again.
    runRefresh();
}

// The key is stored even when runRefresh() then declines. If the scan changes from 7 to 8 while
// another page is open, nothing is asked; opening System Data changes the page field, and the
// request follows then.
void SystemDataView::followKey() {
    RefreshKey key = RefreshKey::of(app_);
    if (key == key_)
        return;
    key_ = key;
    runRefresh();
}

void SystemDataView::runRefresh() {
    // The pass, and a request that comes while one runs, are the models' to handle; the
    // page only says when one is due.
    if (app_.page() == Page::systemData && app_.indexAttempted())
        app_.refreshSystemData();
}

void SystemDataView::showMode() {
    if (QAbstractButton* button = modes_->button(static_cast<int>(model_.mode())))
        button->setChecked(true);
    // The old page leaves the layout and the screen at once, but its deletion waits for the event
    // loop, since the switch may have begun in code of that page which is still running.
    if (page_) {
        layout_->removeWidget(page_);
        page_->hide();
        page_->setParent(nullptr);
        page_->deleteLater();
    }
    page_ = makeModePage();
    layout_->addWidget(page_, 1);
}

void SystemDataView::showLoading() {
    spinner_->setVisible(model_.isLoading());
}

// The new page has no parent yet; adding it to the layout in showMode() gives it one.
QWidget* SystemDataView::makeModePage() {
    if (model_.mode() == SystemDataModel::Mode::locations)
        // An absent home stays an empty path: the eligibility check then offers nothing.
        return new SystemDataLocationsView(app_, model_, model_.home().value_or(RawPath()));
    // The openers run later, when a sheet is wanted. Capturing these references binds them to the
    // two models themselves, not to locals of this method or to the view, so the models must
    // outlive the page.
    AppModel& app = app_;
    SystemDataModel& model = model_;
    return new SystemDataExplained(app_, model_,
                                   {.openFiles = [&app](QWidget* presenter) -> QDialog* {
                                        return new UnlinkedFilesSheet(app, presenter);
                                    },
                                    .coverage = [&app, &model](QWidget* presenter) -> QDialog* {
                                        return new SystemDataCoverageSheet(app, model, presenter);
                                    }});
}

} // namespace brevanto
