/*
 * Builds the page once in the constructor and from then on only copies the model's state into its
 * widgets. User input goes to the model through setSection, setScope and refresh; the model's
 * signals come back to refreshState, which updates the header, picks the content page and ends in
 * refreshDetail, which picks the detail page. Because both read the model afresh, they can run in
 * any order of signals, but not before the widgets exist. Widths are set by resizeEvent, and the
 * first reading is started by showEvent.
 */
#include "Applications/ApplicationsView.h"

#include "Applications/ApplicationDetail.h"
#include "Applications/ApplicationTable.h"
#include "Applications/ApplicationsTexts.h"
#include "Applications/LeftoverDetail.h"
#include "Applications/LeftoverTable.h"
#include "Design/Appearance.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/FocusRing.h"
#include "Design/PageBar.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Overview/ActivitySpinner.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

// Passes the length along because a string_view need not end in a zero byte.
QString shown(const PlatformText& text) {
    std::string_view t = text.shown();
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// One segment of the section picker, drawn in the theme's roles when it paints: the
// chosen one filled in the accent, the other on the card's colour, in either appearance.
class SegmentButton final : public QAbstractButton {
public:
    // `first` and `last` say which outer ends stay rounded. Being checkable lets the exclusive
    // button group hold the choice, and the fixed size policy keeps the segment at its sizeHint,
    // so the two sit flush against each other.
    SegmentButton(const QString& title, bool first, bool last, QWidget* parent)
        : QAbstractButton(parent)
        , first_(first)
        , last_(last) {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(Typography::font(TextStyle::callout, QFont::Medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Leaves 12 units beside the text on either side and 5 above and below. Rounding up keeps a
    // fractional width from clipping the text: an advance of 61.3 gives 85.3, so 86.
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 24)),
                static_cast<int>(std::ceil(metrics.height() + 10))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving in by half a unit centres the one-unit outline inside the widget; on the bare
        // rectangle half of it would fall outside and be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        constexpr double radius = 6;
        // Rounded on the control's outer ends only.
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        // A plain rectangle over the half that faces the neighbour covers its rounded corners. In
        // a box 80 wide, a segment that is not first gets one over its left 40.
        if (!first_)
            shape.addRect(box.adjusted(0, 0, -box.width() / 2, 0));
        if (!last_)
            shape.addRect(box.adjusted(box.width() / 2, 0, 0, 0));
        // The rectangle overlaps the rounded shape, and the default odd-even rule would leave that
        // overlap unfilled.
        shape.setFillRule(Qt::WindingFill);
        const bool chosen = isChecked();
        painter.setPen(QPen(Theme::hairline.color(), 1));
        painter.setBrush(chosen ? Theme::accent.color()
                                : (isDown() ? Theme::wash.color() : Theme::card.color()));
        // Merging the parts into one outline keeps the pen from drawing the added rectangle's
        // inner edge across the middle of the segment.
        painter.drawPath(shape.simplified());
        painter.setPen(chosen ? Theme::onInk.color() : Foreground::primary());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            FocusRing::paint(painter, box, radius);
    }

private:
    bool first_;
    bool last_;
};

} // namespace

// Rounds the share first and then limits it: a page 600 wide gives 216, raised to 230; 800 gives
// 288; 1000 gives 360, lowered to 340.
int ApplicationsView::detailWidth(int width) {
    const long share = std::lround(detailShare * static_cast<double>(width));
    return static_cast<int>(std::clamp<long>(share, detailMinimum, detailMaximum));
}

// The 1 is the vertical divider, so 800 leaves 800 - 288 - 1 = 511. In a page narrower than 231
// the difference is negative and becomes 0, since a widget cannot have a negative fixed width.
int ApplicationsView::leftWidth(int width) {
    return std::max(0, width - detailWidth(width) - 1);
}

// Keeps references to `app` and `model`, so both must outlive the view. Widgets created without a
// parent get one when they are added to a layout or stack. The order matters at the end:
// refreshState uses the pickers, the content stack and the detail stack without null checks.
ApplicationsView::ApplicationsView(AppModel& app, ApplicationsModel& model,
                                   std::shared_ptr<DesktopServices> desktop, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , model_(model) {
    // Set before the page bar is made, because the bar takes its title from windowTitle().
    setWindowTitle(shown(ApplicationsTexts::title));
    setObjectName(QStringLiteral("applications"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    left_ = new QWidget();
    auto* column = new QVBoxLayout(left_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new PageBar(windowTitle());
    subtitle_ = bar->subtitleText();
    refresh_ = new StyledButton(shown(ApplicationsTexts::refresh), "arrow.clockwise", SecondaryButtonStyle{});
    refresh_->setObjectName(QStringLiteral("applications.refresh"));
    refresh_->setToolTip(shown(ApplicationsTexts::refreshHelp));
    connect(refresh_, &QAbstractButton::clicked, this, [this] { model_.refresh(); });
    bar->addControl(refresh_);
    column->addWidget(bar);
    column->addWidget(new Divider());
    column->addWidget(makeHeader());
    column->addWidget(new Divider());
    // The stretch of 1 gives the content the height that the header does not need.
    column->addWidget(makeContent(), 1);
    row->addWidget(left_);
    row->addWidget(new Divider(Qt::Vertical));

    detail_ = new QWidget();
    detail_->setObjectName(QStringLiteral("applications.detailPane"));
    // A plain child widget does not paint its own background; with this it fills itself with the
    // Window colour that followAppearance sets.
    detail_->setAutoFillBackground(true);
    followAppearance();
    connect(&Appearance::shared(), &Appearance::changed, this, &ApplicationsView::followAppearance);
    auto* detailColumn = new QVBoxLayout(detail_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailStack_ = new QStackedWidget();
    noApp_ = new EmptyState("app.dashed", shown(ApplicationsTexts::selectApp),
                            shown(ApplicationsTexts::selectAppHelp));
    noItem_ = new EmptyState("folder", shown(ApplicationsTexts::selectItem),
                             shown(ApplicationsTexts::selectItemHelp));
    appDetail_ = new ApplicationDetail(model_, app_.cleanup(), desktop, app_.unitStyle());
    leftoverDetail_ = new LeftoverDetail(model_, app_.cleanup(), desktop, app_.unitStyle());
    // The list's type is spelled out because the four pointers have different classes and none
    // could be deduced.
    for (QWidget* pane : std::initializer_list<QWidget*>{noApp_, noItem_, appDetail_, leftoverDetail_})
        detailStack_->addWidget(pane);
    detailColumn->addWidget(detailStack_);
    row->addWidget(detail_);

    // These signals share one pointer type, which the loop's list needs. sectionChanged is
    // declared in ApplicationsModelInterface, so its pointer has another type and is connected
    // separately below.
    for (auto changed : {&ApplicationsModel::snapshotChanged, &ApplicationsModel::loadingChanged,
                         &ApplicationsModel::bundleProgressChanged, &ApplicationsModel::scopeChanged})
        connect(&model_, changed, this, &ApplicationsView::refreshState);
    connect(&model_, &ApplicationsModelInterface::sectionChanged, this, &ApplicationsView::refreshState);
    connect(&model_, &ApplicationsModel::selectedAppChanged, this, &ApplicationsView::refreshDetail);
    connect(&model_, &ApplicationsModel::selectedLeftoverChanged, this, &ApplicationsView::refreshDetail);
    // The four widgets received the unit style when they were built; a later change reaches them
    // only through this handler.
    connect(&app_, &AppModel::unitStyleChanged, this, [this] {
        table_->setUnitStyle(app_.unitStyle());
        leftovers_->setUnitStyle(app_.unitStyle());
        appDetail_->setUnitStyle(app_.unitStyle());
        leftoverDetail_->setUnitStyle(app_.unitStyle());
    });
    // Fills the widgets from the model's present state, as no signal has to arrive before the page
    // is first shown.
    refreshState();
}

ApplicationsView::~ApplicationsView() = default;

// Reached from the constructor, from Appearance::changed and from changeEvent. Setting the palette
// on the pane sends a palette change to the pane and its children, not to this view, so the call
// from changeEvent does not repeat itself.
void ApplicationsView::followAppearance() {
    // The pane's background is the sidebar's colour of the appearance shown now; the rest
    // of its palette follows the window's.
    if (!detail_)
        return;
    QPalette palette = detail_->palette();
    palette.setColor(QPalette::Window, Theme::sidebar.color());
    detail_->setPalette(palette);
}

void ApplicationsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followAppearance();
}

QWidget* ApplicationsView::makeHeader() {
    auto* header = new QWidget();
    // As tall as its texts need at its width: the caption's second line counts (a fixed
    // height would be its one-line height), and the content below takes the rest.
    QSizePolicy headerPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    headerPolicy.setHeightForWidth(true);
    header->setSizePolicy(headerPolicy);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(headerHorizontalInset, headerVerticalInset, headerHorizontalInset,
                               headerVerticalInset);
    column->setSpacing(headerSpacing);

    auto* pickers = new QHBoxLayout();
    pickers->setSpacing(rowSpacing);
    auto* segments = new QWidget();
    segments->setObjectName(QStringLiteral("applications.section"));
    segments->setAccessibleName(shown(ApplicationsTexts::showTitle));
    segments->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    sections_ = new QButtonGroup(segments);
    sections_->setExclusive(true);
    // The order here is the order of the segments on screen.
    const std::pair<ApplicationsModel::Section, const PlatformText*> sections[] = {
        {ApplicationsModel::Section::applications, &ApplicationsTexts::sectionApplications},
        {ApplicationsModel::Section::leftovers, &ApplicationsTexts::sectionLeftovers}};
    for (const auto& [section, label] : sections) {
        // With two sections, the one that is not first is last. A third would need its own test
        // for the last one, or the middle segment would be rounded on the right.
        const bool first = section == sections[0].first;
        auto* button = new SegmentButton(shown(*label), first, !first, segments);
        // The section's value serves as the button's id, so a click converts back to a Section and
        // refreshState finds the button by the model's section.
        sections_->addButton(button, static_cast<int>(section));
        segmentRow->addWidget(button);
    }
    // idClicked is emitted for clicks and not for setChecked, so refreshState can check a button
    // without calling back into the model.
    connect(sections_, &QButtonGroup::idClicked, this,
            [this](int id) { model_.setSection(static_cast<ApplicationsModel::Section>(id)); });
    pickers->addWidget(segments, 0, Qt::AlignVCenter);

    scope_ = new QComboBox();
    scope_->setObjectName(QStringLiteral("applications.scope"));
    scope_->setAccessibleName(shown(ApplicationsTexts::scopeTitle));
    scope_->setToolTip(shown(ApplicationsTexts::scopeHelp));
    scope_->addItem(shown(ApplicationsTexts::scopeAll), static_cast<int>(ApplicationsModel::Scope::all));
    scope_->addItem(shown(ApplicationsTexts::scopeInstalled),
                    static_cast<int>(ApplicationsModel::Scope::installed));
    scope_->addItem(shown(ApplicationsTexts::scopeSystem),
                    static_cast<int>(ApplicationsModel::Scope::system));
    scope_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted for the user's choice only, so setCurrentIndex in refreshState does not
    // come back here. The scope is read from the item's data, which leaves the order of the items
    // free.
    connect(scope_, &QComboBox::activated, this, [this](int index) {
        model_.setScope(static_cast<ApplicationsModel::Scope>(scope_->itemData(index).toInt()));
    });
    pickers->addWidget(scope_, 0, Qt::AlignVCenter);
    pickers->addStretch(1);
    spinner_ = new ActivitySpinner(ActivitySpinner::miniEdge);
    pickers->addWidget(spinner_, 0, Qt::AlignVCenter);
    column->addLayout(pickers);

    caption_ = new WrappedText(QString(), Typography::font(TextStyle::caption), TextColor::secondary());
    caption_->setMaximumLines(2);
    column->addWidget(caption_);
    const QFont digits = Typography::font(TextStyle::caption, true);
    measuring_ = new WrappedText(QString(), digits, TextColor::secondary());
    measuring_->setMaximumLines(1);
    column->addWidget(measuring_);
    return header;
}

// Builds a stack of three pages: the one shown before there is a snapshot, the leftovers and the
// applications. The first holds both the reading row and the line for an inventory not yet read;
// refreshState shows one of them at a time.
QWidget* ApplicationsView::makeContent() {
    content_ = new QStackedWidget();

    unread_ = new QWidget();
    auto* column = new QVBoxLayout(unread_);
    column->addStretch(1);
    readingRow_ = new QWidget();
    auto* reading = new QHBoxLayout(readingRow_);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->addStretch(1);
    reading->addWidget(new ActivitySpinner(), 0, Qt::AlignVCenter);
    reading->addWidget(new WrappedText(shown(ApplicationsTexts::readingContent),
                                       Typography::font(TextStyle::body), TextColor::secondary()),
                       0, Qt::AlignVCenter);
    reading->addStretch(1);
    column->addWidget(readingRow_);
    notRead_ = new WrappedText(shown(ApplicationsTexts::notRead), Typography::font(TextStyle::body),
                               TextColor::secondary());
    notRead_->setTextAlignment(Qt::AlignHCenter);
    column->addWidget(notRead_);
    column->addStretch(1);
    content_->addWidget(unread_);

    leftovers_ = new LeftoverTable(model_, app_.unitStyle());
    content_->addWidget(leftovers_);

    table_ = new ApplicationTable(model_, app_.unitStyle());
    content_->addWidget(table_);
    return content_;
}

// Adding the button to another layout moves it out of the page bar and makes it the toolbar's
// child. Its click connection stays, and refreshState goes on enabling and disabling it through
// refresh_.
void ApplicationsView::placeToolbarItems(QWidget* toolbar) {
    if (!toolbar || !toolbar->layout())
        return;
    toolbar->layout()->addWidget(refresh_);
}

// A snapshot takes precedence over loading, so the counts stay while a newer reading runs beside
// it. 42 applications and 3 orphans give "42 applications, 3 possible leftovers"; with no snapshot
// and nothing loading the result is empty.
QString ApplicationsView::windowSubtitle() const {
    const auto& snapshot = model_.snapshot();
    if (!snapshot)
        return model_.isLoading() ? shown(ApplicationsTexts::reading) : QString();
    return QStringLiteral("%1 applications, %2 possible leftovers")
        .arg(snapshot->applications.size())
        .arg(snapshot->orphans.size());
}

QWidget* ApplicationsView::shownDetail() const {
    return detailStack_->currentWidget();
}

// Brings everything in line with the model, whichever signal called it, so a new piece of state
// needs only a line here and a connection in the constructor.
void ApplicationsView::refreshState() {
    const bool applications = model_.section() == ApplicationsModel::Section::applications;
    const auto progress = model_.bundleProgress();
    // Checking one button unchecks the other, since the group is exclusive.
    if (QAbstractButton* button = sections_->button(static_cast<int>(model_.section())))
        button->setChecked(true);
    scope_->setVisible(applications);
    scope_->setCurrentIndex(scope_->findData(static_cast<int>(model_.scope())));
    spinner_->setVisible(model_.isLoading() || progress.has_value());
    caption_->setText(
        shown(applications ? ApplicationsTexts::applicationsCaption : ApplicationsTexts::leftoversCaption));
    // The count belongs to the applications table, so it is hidden among the leftovers, while the
    // spinner keeps turning in both sections. 12 done of 80 reads "Measuring application sizes: 12
    // of 80".
    measuring_->setVisible(progress.has_value() && applications);
    if (progress)
        measuring_->setText(
            QStringLiteral("Measuring application sizes: %1 of %2").arg(progress->done).arg(progress->total));
    refresh_->setEnabled(!model_.isLoading());

    // A missing snapshot is tested before the section, so neither table is shown until there is an
    // inventory.
    if (!model_.snapshot()) {
        readingRow_->setVisible(model_.isLoading());
        notRead_->setVisible(!model_.isLoading());
        content_->setCurrentWidget(unread_);
    } else if (applications) {
        content_->setCurrentWidget(table_);
    } else {
        content_->setCurrentWidget(leftovers_);
    }
    subtitle_->setText(windowSubtitle());
    emit windowSubtitleChanged();
    // A new snapshot may no longer contain the selected item, so the detail is checked again here
    // as well as when the selection changes.
    refreshDetail();
}

// Sets the content of a detail before bringing it to the front, so the previous item does not
// appear first. The detail of the other section keeps what it had until that section is shown
// again.
void ApplicationsView::refreshDetail() {
    if (model_.section() == ApplicationsModel::Section::leftovers) {
        // The selection is a path that may have left the list. It counts only while the snapshot's
        // orphans still contain it; otherwise the detail is cleared and the placeholder shown.
        const std::optional<RawPath>& selected = model_.selectedLeftover();
        const bool listed = selected && model_.snapshot() &&
                            std::ranges::any_of(model_.snapshot()->orphans, [&](const OrphanCandidate& o) {
                                return o.path == *selected;
                            });
        leftoverDetail_->setLeftover(listed ? selected : std::nullopt);
        detailStack_->setCurrentWidget(listed ? static_cast<QWidget*>(leftoverDetail_) : noItem_);
        return;
    }
    // When the model finds no application for the selection, the detail is cleared too, so it does
    // not hold on to an application that is gone.
    if (std::optional<InstalledApplication> app = model_.application(model_.selectedApp())) {
        appDetail_->setApplication(app->path);
        detailStack_->setCurrentWidget(appDetail_);
    } else {
        appDetail_->setApplication(std::nullopt);
        detailStack_->setCurrentWidget(noApp_);
    }
}

// Both widths come from the event's new width, so the columns and the divider add up to it: 511 +
// 1 + 288 = 800.
void ApplicationsView::resizeEvent(QResizeEvent* event) {
    const int width = event->size().width();
    detail_->setFixedWidth(detailWidth(width));
    left_->setFixedWidth(leftWidth(width));
    QWidget::resizeEvent(event);
}

// The loading test prevents a second reading when the page is hidden and shown again before the
// first one ends. If a reading ends without a snapshot, the next showing starts another.
void ApplicationsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first time the page is on screen it reads the inventory; coming back does not.
    if (!model_.snapshot() && !model_.isLoading())
        model_.refresh();
}

} // namespace brevanto
