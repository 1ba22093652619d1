/*
 * Draws the bar of section tabs, the More menu and the Settings button, and moves the keyboard
 * focus through them. Two strips hold the same tabs, full and compact, and a chooser shows the one
 * that fits. Clicks only set the model's page; pageChanged then updates the strips, the chooser,
 * the More label and the focus, in the order in which they were connected. The model's
 * showWorkspaces flag and the focus follow each other: focus entering the bar raises the flag, and
 * a change of the flag moves the focus in or back out.
 */
#include "Sidebar/WorkspaceBar.h"

#include "Design/Appearance.h"
#include "Design/FocusRing.h"
#include "Design/Icons.h"
#include "Design/MenuText.h"
#include "Design/RowButton.h"
#include "Design/Shapes.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Model/AppModel.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace brevanto {

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QFont systemFont(QFont::Weight weight) {
    return Typography::font(WorkspaceTab::fontPixels * Typography::scale(), weight);
}

/// Shows the first of the two strips whose natural width fits in its own width, else
/// the compact one. It asks for the full strip's width and can be given less, but never
/// less than the compact strip's: a tab cut off could not be reached.
class StripChooser final : public QWidget {
public:
    // Takes over both strips, which the bar creates without a parent.
    StripChooser(WorkspaceTabStrip* full, WorkspaceTabStrip* compact, QWidget* parent)
        : QWidget(parent)
        , full_(full)
        , compact_(compact) {
        full_->setParent(this);
        compact_->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        choose();
    }

    QSize sizeHint() const override {
        QSize full = full_->sizeHint();
        return {full.width(), std::max(full.height(), compact_->sizeHint().height())};
    }
    // The height is the same as in sizeHint, the taller of the two strips, so switching between
    // them does not change the bar's height.
    QSize minimumSizeHint() const override { return {compact_->sizeHint().width(), sizeHint().height()}; }

    /// The strips' natural widths change with the page (the compact titles) and the
    /// badge: the row is laid out again and the choice made again.
    void refresh() {
        updateGeometry();
        choose();
    }

protected:
    void resizeEvent(QResizeEvent*) override { choose(); }

private:
    void choose() {
        // Equality counts as fitting: with a full strip of 600 pixels, a width of 600 shows it and
        // 599 shows the compact one.
        bool fits = full_->sizeHint().width() <= width();
        // The strip that will be hidden is placed too, so it already has the right size when it is
        // needed. Each is centred: a 32 pixel strip in a height of 40 starts at 4.
        for (WorkspaceTabStrip* strip : {full_, compact_}) {
            QSize size = strip->sizeHint();
            strip->setGeometry(0, (height() - size.height()) / 2, size.width(), size.height());
        }
        WorkspaceTabStrip* shown = fits ? full_ : compact_;
        WorkspaceTabStrip* hidden = fits ? compact_ : full_;
        // Shown before the focus moves, because a hidden widget cannot take the focus. Hiding the
        // other strip has to come last.
        shown->setVisible(true);
        // The focus on a tab of the strip that goes moves to the same tab of the other,
        // before Qt would hand it to the next control along.
        if (auto* focused = qobject_cast<WorkspaceTab*>(QApplication::focusWidget());
            focused && hidden->isAncestorOf(focused))
            if (WorkspaceTab* same = shown->tab(focused->section()))
                same->setFocus(Qt::OtherFocusReason);
        hidden->setVisible(false);
    }

    WorkspaceTabStrip* full_;
    WorkspaceTabStrip* compact_;
};

// Gives from at t = 0 and to at t = 1, mixing position and size alike: an x going from 10 to 50 is
// 30 at t = 0.5.
QRectF lerp(const QRectF& from, const QRectF& to, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
            mix(from.height(), to.height())};
}

} // namespace

// MARK: Rules

std::optional<QString> WorkspaceBarRules::badgeText(std::int64_t staged) {
    // Zero and negative counts give no badge at all, rather than a badge reading 0.
    if (staged <= 0)
        return std::nullopt;
    return QLocale().toString(static_cast<qlonglong>(staged));
}

QString WorkspaceBarRules::accessibleValue(std::int64_t staged) {
    if (staged <= 0)
        return {};
    return QStringLiteral("%1 added to Cleanup").arg(QLocale().toString(static_cast<qlonglong>(staged)));
}

WorkspaceBarRules::MoreLabel WorkspaceBarRules::moreLabel(Page page) {
    // A page listed under More lends the button its own title and symbol, and the last value marks
    // it as current. For a page with its own tab the loop finds nothing and the neutral label
    // remains.
    for (const MainSections::MorePage& more : MainSections::morePages)
        if (more.page == page)
            return {text(more.title), std::string(more.symbol), true};
    return {QStringLiteral("More"), "ellipsis.circle", false};
}

// MARK: A tab

WorkspaceTab::WorkspaceTab(MainSection section, bool compact, QWidget* parent)
    : QAbstractButton(parent)
    , section_(section)
    , compact_(compact) {
    Accessibility::install();
    QString title = MainSections::title(section);
    // sizeHint and paintEvent read the title back through text(), so a compact tab keeps it even
    // while it is not drawn.
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    setObjectName(QStringLiteral("workspace.") + title);
    // A mouse click does not take the focus; it arrives by Tab or through setFocus.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt send the hover events from which event() sets hovered_.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void WorkspaceTab::setState(bool selected, std::int64_t staged) {
    // Only the cleanup tab carries a badge. The other tabs receive the count too, but badge_ stays
    // empty for them.
    std::optional<QString> badge =
        section_ == MainSection::cleanup ? WorkspaceBarRules::badgeText(staged) : std::nullopt;
    if (selected == selected_ && staged == staged_ && badge == badge_)
        return;
    // A selected title is set semibold, wider than medium: the tab is laid out again in
    // both strips, or its title would crowd its trailing edge.
    bool resized = selected != selected_ || badge != badge_;
    // Stored after the comparison above, which still needs the old values. The count going from 9
    // to 10 changes the badge text and so the width, while on another tab it only causes a
    // repaint.
    selected_ = selected;
    staged_ = staged;
    badge_ = std::move(badge);
    if (resized)
        updateGeometry();
    update();
}

QFont WorkspaceTab::titleFont() const {
    return systemFont(selected_ ? QFont::DemiBold : QFont::Medium);
}

QFont WorkspaceTab::badgeFont() const {
    return Typography::font(TextStyle::caption2, QFont::Bold, true);
}

// Needs badge_ to be set, since it is dereferenced unchecked; both callers test it first.
QSizeF WorkspaceTab::badgeSize() const {
    QFontMetricsF metrics(badgeFont());
    return {metrics.horizontalAdvance(*badge_) + 2 * badgePadding,
            std::max(badgeMinimumHeight, metrics.height())};
}

// Adds up the same pieces, in the same order, as paintEvent draws: padding, icon, then spacing and
// title, then spacing and badge, and padding again. A change to one must be made in the other, or
// the content no longer fills the tab exactly.
QSize WorkspaceTab::sizeHint() const {
    QFont font = titleFont();
    double width = 2 * horizontalPadding + Icons::edge(font);
    if (showsTitle())
        width += spacing + QFontMetricsF(font).horizontalAdvance(text());
    if (badge_)
        width += spacing + badgeSize().width();
    // Rounded up, so that a width of 80.2 becomes 81 and the end is not cut off.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(height)};
}

void WorkspaceTab::addAccessibleState(QAccessible::State& state) const {
    state.selectable = true;
    state.selected = selected_;
}

QString WorkspaceTab::accessibleValueText() const {
    return section_ == MainSection::cleanup ? WorkspaceBarRules::accessibleValue(staged_) : QString();
}

// Only observes the event: the hover state is stored before the repaint is requested, and the
// button still handles the event as usual.
bool WorkspaceTab::event(QEvent* event) {
    HoverEvent hover = HoverEvent::of(*event);
    if (hover.hovered)
        hovered_ = *hover.hovered;
    if (hover.refresh)
        update();
    return QAbstractButton::event(event);
}

void WorkspaceTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    RowButtonStyle::Look look = RowButtonStyle::look(hovered_, isDown(), isEnabled());
    RowButtonStyle::paintHighlight(painter, rect(), radius, look.tintOpacity);
    // Set after the highlight is painted, so it fades the icon, title and badge but leaves the
    // highlight at its own strength.
    painter.setOpacity(look.opacity);

    QFont font = titleFont();
    // A selected tab paints no background itself. The strip draws the ink capsule behind it, and
    // this colour is the one meant to be read on that ink.
    QColor color = selected_ ? Theme::onInk.color() : Foreground::secondary();
    double x = horizontalPadding;
    double middle = height / 2;
    double edge = Icons::edge(font);
    Icons::paint(painter, QRectF(x, middle - edge / 2, edge, edge), MainSections::symbol(section_), color);
    x += edge;
    if (showsTitle()) {
        x += spacing;
        QFontMetricsF metrics(font);
        double width = metrics.horizontalAdvance(text());
        painter.setFont(font);
        painter.setPen(color);
        // The rectangle is one pixel wider than the text, as slack for rounding. x still advances
        // by the exact width, so the badge lands where sizeHint counted it.
        painter.drawText(QRectF(x, 0, width + 1, height), Qt::AlignLeft | Qt::AlignVCenter, text());
        x += width;
    }
    if (badge_) {
        x += spacing;
        QSizeF size = badgeSize();
        QRectF capsule(x, middle - size.height() / 2, size.width(), size.height());
        // The badge's colours are swapped on the selected tab, where an ink badge would vanish
        // into the ink highlight.
        Shapes::fill(painter, capsule, size.height() / 2, (selected_ ? Theme::onInk : Theme::ink).color());
        painter.setFont(badgeFont());
        painter.setPen((selected_ ? Theme::ink : Theme::onInk).color());
        painter.drawText(capsule, Qt::AlignCenter, *badge_);
    }
    // The inner ring's rectangle and radius shrink by the same 2.5, which keeps its curve parallel
    // to the capsule's edge.
    if (FocusRing::shown(*this)) {
        // On the selected tab's ink the accent would hardly show: a ring of the title's
        // colour inside the capsule stands out in either appearance.
        if (selected_)
            Shapes::strokeInside(painter, QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), radius - 2.5, color,
                                 1.5);
        else
            FocusRing::paint(painter, rect(), radius);
    }
}

// MARK: A strip

WorkspaceTabStrip::WorkspaceTabStrip(AppModel& model, bool compact, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , compact_(compact)
    , slide_(1, this, [this] { update(); }) {
    setObjectName(compact ? QStringLiteral("workspace.compactTabs") : QStringLiteral("workspace.tabs"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);
    // Keeps the strip at the size its tabs ask for, so a tab whose title or badge grows makes the
    // strip grow with it.
    row->setSizeConstraint(QLayout::SetFixedSize);
    // Tabs are stored in the order of MainSections::all, which is also the order in which the
    // arrow keys visit them.
    for (size_t i = 0; i < MainSections::all.size(); ++i) {
        MainSection section = MainSections::all[i];
        auto* tab = new WorkspaceTab(section, compact, this);
        tabs_[i] = tab;
        row->addWidget(tab, 0, Qt::AlignVCenter);
        connect(tab, &QAbstractButton::clicked, this, [this, section] {
            // Setting the page it already has changes nothing.
            model_.setPage(MainSections::page(section));
        });
    }
    // Only a change of page may slide the highlight; a new staged count just updates the badge and
    // the widths.
    connect(&model_, &AppModel::pageChanged, this, [this] { refresh(true); });
    connect(&model_.smartCleanup(), &SmartCleanupModelInterface::stagedChanged, this,
            [this] { refresh(false); });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    refresh(false);
}

// Null when no tab has this section.
WorkspaceTab* WorkspaceTabStrip::tab(MainSection section) const {
    for (WorkspaceTab* tab : tabs_)
        if (tab->section() == section)
            return tab;
    return nullptr;
}

// Null while the page belongs to no section, as a page under More may; the strip then has no
// highlight.
WorkspaceTab* WorkspaceTabStrip::selectedTab() const {
    std::optional<MainSection> section = MainSections::forPage(model_.page());
    return section ? tab(*section) : nullptr;
}

// The order matters. The drawn rectangle is read first, while highlighted_ still names the old
// tab, and the tabs get their new state before the layout runs.
void WorkspaceTabStrip::refresh(bool pageChanged) {
    std::optional<QRectF> drawn = highlightRect();
    std::int64_t staged = model_.smartCleanup().stagedCount();
    WorkspaceTab* selected = selectedTab();
    for (WorkspaceTab* tab : tabs_)
        tab->setState(tab == selected, staged);
    highlighted_ = selected;
    if (!pageChanged)
        return;
    // A semibold title has just changed the tabs' widths. Laying out now gives the new tab its
    // final geometry before the highlight is aimed at it.
    layout()->activate();
    // The highlight slides from where it is drawn to the new tab; it appears and goes at
    // once when no tab was, or is, selected.
    if (drawn && selected && isVisible()) {
        // If a slide is still under way, drawn is the rectangle halfway along, so the next slide
        // continues from there without a jump.
        from_ = drawn;
        slide_.jump(0);
        slide_.setTarget(1);
    } else {
        // Also taken by a strip that is not on screen, which has nothing to animate.
        from_.reset();
        slide_.jump(1);
    }
    update();
}

std::optional<QRectF> WorkspaceTabStrip::highlightRect() const {
    if (!highlighted_)
        return std::nullopt;
    // Read from the tab each time, so a highlight in motion still ends on the tab if the layout
    // changes meanwhile. Once the slide reaches 1, from_ no longer has any influence.
    QRectF to = highlighted_->geometry();
    if (!from_ || slide_.value() >= 1)
        return to;
    return lerp(*from_, to, slide_.value());
}

void WorkspaceTabStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = rect();
    double radius = bounds.height() / 2;
    Shapes::fill(painter, bounds, radius, Theme::card.color());
    Shapes::strokeInside(painter, bounds, radius, Theme::hairline.color());
    // A parent paints before its children, so the highlight lies under the tab's icon and title.
    if (std::optional<QRectF> highlight = highlightRect())
        Shapes::fill(painter, *highlight, highlight->height() / 2, Theme::ink.color());
}

// MARK: The More menu

WorkspaceMoreButton::WorkspaceMoreButton(QWidget* parent)
    : QAbstractButton(parent)
    , menu_(new QMenu(this)) {
    Accessibility::install();
    setObjectName(QStringLiteral("workspace.More"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this,
            [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void WorkspaceMoreButton::setLabel(WorkspaceBarRules::MoreLabel label) {
    if (label == label_)
        return;
    label_ = std::move(label);
    setText(label_.title);
    setAccessibleName(label_.title);
    // The title sets the button's width, so the row has to be laid out again as well as repainted.
    updateGeometry();
    update();
}

QFont WorkspaceMoreButton::labelFont() const {
    return systemFont(QFont::Medium);
}

QSize WorkspaceMoreButton::sizeHint() const {
    QFont font = labelFont();
    QFontMetricsF metrics(font);
    double edge = Icons::edge(font);
    // Icon, title and chevron with a gap between each. There is no outer padding, which is why
    // paintEvent starts its icon at 0; the factor 0.7 for the chevron must match the one used
    // there.
    double width = edge + WorkspaceTab::spacing + metrics.horizontalAdvance(label_.title) +
                   WorkspaceTab::spacing + Icons::edge(font, 0.7);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(WorkspaceTab::height)};
}

void WorkspaceMoreButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);
    QFont font = labelFont();
    QFontMetricsF metrics(font);
    QColor color = label_.current ? Theme::accent.color() : Foreground::secondary();
    double middle = height() / 2.0;
    double edge = Icons::edge(font);
    Icons::paint(painter, QRectF(0, middle - edge / 2, edge, edge), label_.symbol, color);
    double x = edge + WorkspaceTab::spacing;
    double width = metrics.horizontalAdvance(label_.title);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, width + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label_.title);
    x += width + WorkspaceTab::spacing;
    // The menu's indicator: a small chevron pointing down.
    double chevron = Icons::edge(font, 0.7);
    QPen pen(color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // For a chevron box of 10 this is 3: the line runs from 3 left and 1.5 up, to 1.5 below the
    // centre, to 3 right and 1.5 up.
    double half = chevron * 0.3;
    QPointF centre(x + chevron / 2, middle);
    const QPointF points[] = {centre + QPointF(-half, -half / 2), centre + QPointF(0, half / 2),
                              centre + QPointF(half, -half / 2)};
    painter.drawPolyline(points, 3);
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, rect(), 6);
}

// MARK: The bar

WorkspaceBar::WorkspaceBar(AppModel& model, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , openSettings_(std::move(openSettings))
    , full_(new WorkspaceTabStrip(model, false))
    , compact_(new WorkspaceTabStrip(model, true))
    , more_(new WorkspaceMoreButton()) {
    setObjectName(QStringLiteral("workspace"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    row->setSpacing(spacing);
    auto* chooser = new StripChooser(full_, compact_, this);
    row->addWidget(chooser, 0, Qt::AlignVCenter);
    // Qt calls slots in the order they were connected. The strips connected to the same signals in
    // their own constructors, so their tabs already have the new widths when the chooser compares
    // them.
    connect(&model_, &AppModel::pageChanged, chooser, [chooser] { chooser->refresh(); });
    connect(&model_.smartCleanup(), &SmartCleanupModelInterface::stagedChanged, chooser,
            [chooser] { chooser->refresh(); });
    row->addStretch(1);

    for (const MainSections::MorePage& page : MainSections::morePages) {
        QAction* action = more_->menu()->addAction(Icons::icon(page.symbol, 16, TextColor::primary()),
                                                   menuItemText(text(page.title)));
        action->setData(static_cast<int>(page.page));
        action->setObjectName(QStringLiteral("workspace.More.") + text(page.title));
        Page target = page.page;
        connect(action, &QAction::triggered, this, [this, target] { model_.setPage(target); });
    }
    row->addWidget(more_, 0, Qt::AlignVCenter);

    auto* settings = new RowButton(RowButtonStyle{6});
    settings->setObjectName(QStringLiteral("workspace.Settings"));
    settings->setFixedSize(settingsEdge, settingsEdge);
    settings->content()->setAlignment(Qt::AlignCenter);
    settings->addWidget(new SymbolImage("gearshape", 16, TextColor::secondary()));
    settings->setToolTip(QStringLiteral("Settings"));
    settings->setAccessibleName(QStringLiteral("Settings"));
    connect(settings, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a bar created without a settings callback does
        // nothing here.
        if (openSettings_)
            openSettings_();
    });
    settings_ = settings;
    row->addWidget(settings_, 0, Qt::AlignVCenter);

    connect(&model_, &AppModel::pageChanged, this, &WorkspaceBar::refreshMore);
    // Connected after the chooser, so the strip that fits the new page is already in place when
    // the focus looks for its tab.
    connect(&model_, &AppModel::pageChanged, this, &WorkspaceBar::focusShownPage);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    connect(&model_, &AppModel::showWorkspacesChanged, this, &WorkspaceBar::followWorkspacesFlag);
    // The connection is kept because the destructor has to end it by hand.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &WorkspaceBar::focusMoved);
    // A button's own arrow keys would move the focus on out of the bar.
    for (WorkspaceTabStrip* strip : {full_, compact_})
        for (WorkspaceTab* tab : strip->tabs())
            tab->installEventFilter(this);
    // More and Settings are filtered like the tabs, so the arrow keys pass through the whole bar.
    more_->installEventFilter(this);
    settings_->installEventFilter(this);
    refreshMore();
}

// Built afresh at each use from the strip on show, so tabs of the hidden strip are never a target.
std::vector<QAbstractButton*> WorkspaceBar::keyboardOrder() const {
    std::vector<QAbstractButton*> order(shownStrip()->tabs().begin(), shownStrip()->tabs().end());
    order.push_back(more_);
    order.push_back(settings_);
    return order;
}

// A page without a section is represented by More. Settings never stands for a page.
QAbstractButton* WorkspaceBar::controlOf(Page page) const {
    if (std::optional<MainSection> section = MainSections::forPage(page))
        return shownStrip()->tab(*section);
    return more_;
}

void WorkspaceBar::focusShownPage() {
    // The keyboard is in the bar and another page comes up (a menu command, a click on
    // More's menu, the page's own button): the focus, and its ring, go to the control
    // that now shows the page, never staying on a tab whose page is gone.
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // Focus outside the bar is left alone, and Settings keeps it, since it shows no page that
    // could go stale.
    if (!focused || !isAncestorOf(focused) || focused == settings_)
        return;
    QAbstractButton* shown = controlOf(model_.page());
    if (shown && shown != focused && shown->isVisible())
        shown->setFocus(Qt::OtherFocusReason);
}

// Reacts to the flag, whoever set it. If focusMoved set it, the focus is already where the flag
// says and the function returns early, which stops the two from calling each other in circles.
void WorkspaceBar::followWorkspacesFlag() {
    QWidget* focused = QApplication::focusWidget();
    bool inside = focused && isAncestorOf(focused);
    if (model_.showWorkspaces()) {
        if (inside)
            return;
        // A hidden bar could not take the focus, so it is shown first.
        if (isHidden())
            show();
        QAbstractButton* target = controlOf(model_.page());
        // Stored before setFocus, whose focus change runs focusMoved; that function fills
        // focusBefore_ only when it is still empty.
        focusBefore_ = focused;
        // A command of the keyboard: the focus ring shows where the focus went.
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        target->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (!inside)
        return;
    // Copied and cleared first, because giving the focus back runs focusMoved, which clears the
    // member too. As a QPointer it turns null if the widget has been deleted meanwhile.
    QPointer<QWidget> back = focusBefore_;
    focusBefore_ = nullptr;
    // The focus returns only to a widget that is still visible in this same window; otherwise it
    // is simply dropped.
    if (back && back->isVisible() && back->window() == window())
        back->setFocus(Qt::ShortcutFocusReason);
    else
        focused->clearFocus();
}

WorkspaceBar::~WorkspaceBar() {
    // Qt would end this connection only in QObject's destructor. Before that, QWidget's destructor
    // can still change the focus, and focusMoved would run on a bar whose members are already
    // gone.
    disconnect(focusWatch_);
}

// The open More menu is a window of its own, so isAncestorOf does not count it as part of the bar;
// the test for QMenu keeps the flag up while it has the focus. With no focused widget at all, now
// is null and the flag goes down.
void WorkspaceBar::focusMoved(QWidget* old, QWidget* now) {
    // Coming in by Tab or a click counts as much as the command; the More menu takes the
    // focus only while it is open.
    if (now && isAncestorOf(now)) {
        // Remembers only the widget the focus first came from. Steps within the bar do not replace
        // it, and neither does a menu, which could not take the focus back once closed.
        if (!focusBefore_ && old && !isAncestorOf(old) && !qobject_cast<QMenu*>(old))
            focusBefore_ = old;
        model_.setShowWorkspaces(true);
    } else if (!qobject_cast<QMenu*>(now)) {
        focusBefore_ = nullptr;
        model_.setShowWorkspaces(false);
    }
}

bool WorkspaceBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    Qt::KeyboardModifiers held = key->modifiers();
    // Keypad keys carry this modifier, and so do the arrow keys on macOS. Ignoring it lets them
    // work as plain keys, while combinations with Shift, Control and the like pass through.
    held.setFlag(Qt::KeypadModifier, false);
    if (held != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    std::vector<QAbstractButton*> order = keyboardOrder();
    auto current = std::find(order.begin(), order.end(), watched);
    // True for a tab of the strip not on show, whose keys are left to the usual handling.
    if (current == order.end())
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Escape:
        // Lowering the flag makes followWorkspacesFlag return the focus to where it was before.
        model_.setShowWorkspaces(false);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        std::ptrdiff_t at = current - order.begin();
        // Left steps back in a left-to-right layout (true == true gives -1) and forward in a
        // right-to-left one (true == false gives 1); Right does the opposite.
        std::ptrdiff_t step = (key->key() == Qt::Key_Left) == (layoutDirection() == Qt::LeftToRight) ? -1 : 1;
        // The ends do not wrap: among seven controls, Right on index 6 gives 7, which is held at
        // 6.
        std::ptrdiff_t next = std::clamp<std::ptrdiff_t>(at + step, 0, std::ssize(order) - 1);
        order[static_cast<size_t>(next)]->setFocus(Qt::TabFocusReason);
        return true;
    }
    // A focused QAbstractButton reacts to Space by itself; this adds Return and the keypad's
    // Enter.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (*current)->click();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

WorkspaceTabStrip* WorkspaceBar::shownStrip() const {
    // isVisibleTo asks whether the strip would show if its parent did. isVisible would be false
    // for both strips while the bar is hidden, and the compact one would be chosen wrongly.
    return full_->isVisibleTo(full_->parentWidget()) ? full_ : compact_;
}

void WorkspaceBar::refreshMore() {
    more_->setLabel(WorkspaceBarRules::moreLabel(model_.page()));
}

void WorkspaceBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.color());
}

} // namespace brevanto
