/*
 * Lays out the duplicates page and keeps it in step with its DuplicatesModel: a header with the
 * status, progress and commands, a stack of three pages, and the list of groups with a footer. The
 * list's delegate draws and measures the rows from one layout, so a click is tested against the
 * rectangles that were painted, then turned into a call on the model or the desktop services. The
 * view writes no result back itself: the model's signals lead to refreshHeader, refreshBody and
 * refreshFooter, which read the model's state again.
 */
#include "Cleanup/DuplicatesView.h"

#include "Design/CheckIndicator.h"
#include "Design/Divider.h"
#include "Design/ElidedLine.h"
#include "Design/EmptyState.h"
#include "Design/PageTitle.h"
#include "Design/SizeBar.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/CleanupModelInterface.h"
#include "Model/DesktopServices.h"
#include "Overview/ActivitySpinner.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

namespace brevanto {

namespace {

using RowKind = DuplicatesModel::RowKind;

// A group's block has 8 above and below and 8 between its lines; rows sit 16 from the
// list's edges, as the header does, and their controls 10 apart.
constexpr double blockInset = 8;
// Copy rows carry half of this above their contents and half below, so two neighbouring rows add
// up to the full gap. A heading adds its half below.
constexpr double lineGap = 8;
constexpr double sideInset = 16;
constexpr double controlGap = 10;
// Between the tick's box and its label. toggleSize reserves it and paint draws with it, so the two
// must agree.
constexpr double toggleGap = 5;

// Both sizeHint and paint use this font, so that the height reserved for a heading fits the text
// drawn.
QFont headingFont() {
    return Typography::font(TextStyle::headline);
}

QFont rowFont() {
    return Typography::font(TextStyle::body);
}

// The font of the tick's label and of both buttons, for measuring as well as drawing.
QFont controlFont() {
    return Typography::font(TextStyle::subheadline);
}

// What a point of a copy row falls on. The value none also marks that no control is held down.
enum class Control { none, toggle, keep, reveal };

/// Draws the headings and copy rows, and runs a copy's controls when they are clicked:
/// the "Review" tick, "Keep this" and "Reveal".
class DuplicatesDelegate final : public QStyledItemDelegate {
public:
    // The list is the delegate's parent and so owns it, since a Qt view takes no ownership of the
    // delegate set on it. The model is held by reference and must outlive any painting or
    // clicking.
    DuplicatesDelegate(QListView& list, DuplicatesModel& model, std::shared_ptr<DesktopServices> desktop)
        : QStyledItemDelegate(&list)
        , list_(list)
        , model_(model)
        , desktop_(std::move(desktop)) {}

    static QString reviewTitle() { return QStringLiteral("Review"); }
    static QString keepTitle(bool kept) {
        return kept ? QStringLiteral("Keeping") : QStringLiteral("Keep this");
    }
    static QString revealTitle() { return QStringLiteral("Reveal"); }

    // Asks the list's style for the size of a push button around `title`. The metrics taken from
    // the list are replaced by those of the control font, because paint draws the title in that
    // font.
    QSize buttonSize(const QString& title) const {
        QStyleOptionButton option;
        option.initFrom(&list_);
        option.fontMetrics = QFontMetrics(controlFont());
        const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, title);
        return list_.style()->sizeFromContents(QStyle::CT_PushButton, &option, text, &list_);
    }

    /// The tick's box, and its label beside it.
    QSize indicatorSize() const {
        // The style decides the box's size, so layout follows whatever style the list uses.
        return {list_.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &list_),
                list_.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &list_)};
    }
    // The clickable area covers box and label together. With a box 14 wide and a label measuring
    // 41.3, the width is 14 + 5 + 42 = 61; the label is rounded up so that it is not cut short.
    QSize toggleSize() const {
        const QFontMetricsF metrics(controlFont());
        const QSize indicator = indicatorSize();
        return {indicator.width() + static_cast<int>(toggleGap) +
                    static_cast<int>(std::ceil(metrics.horizontalAdvance(reviewTitle()))),
                std::max(indicator.height(), static_cast<int>(std::ceil(metrics.height())))};
    }

    // The tallest of button, tick and path text sets the height, plus one line gap. With 22 as the
    // tallest, a row is 30 high and its contents run from 4 to 26.
    double copyHeight() const {
        const double controls = std::max({buttonSize(revealTitle()).height(), toggleSize().height(),
                                          static_cast<int>(std::ceil(QFontMetricsF(rowFont()).height()))});
        return controls + lineGap;
    }

    // For the model's last row this asks for the kind of the row after the end, so `kind` has to
    // accept that number and answer something other than a copy.
    bool lastOfGroup(int row) const {
        return model_.kind(row) == RowKind::copy && model_.kind(row + 1) != RowKind::copy;
    }

    // Places a copy row's parts from the outside in: the tick at the left, then reveal, keep and
    // date from the right, with the path taking what remains. A heading, or a row without a copy,
    // gets a default CopyRow. Used by paint, controlAt and copyRow, so a change here moves the
    // drawing and the click areas together.
    DuplicatesView::CopyRow layout(const QRectF& row, int index) const {
        DuplicatesView::CopyRow placed;
        const DuplicatesModel::Copy* copy = model_.copy(index);
        if (!copy)
            return placed;
        // Contents are measured from the row's top, so the extra inset that sizeHint puts below a
        // group's last copy does not shift them.
        const double top = row.top() + lineGap / 2;
        const double height = copyHeight() - lineGap;
        // Centres a part on the row's line and rounds to whole pixels. With top 104 and height 22,
        // a part 16 high starts at 104 + 3 = 107.
        auto centred = [&](QSize size, double left) {
            return QRect(static_cast<int>(std::round(left)),
                         static_cast<int>(std::round(top + (height - size.height()) / 2)), size.width(),
                         size.height());
        };
        double left = row.left() + sideInset;
        double right = row.right() - sideInset;
        placed.toggle = centred(toggleSize(), left);
        left = placed.toggle.right() + controlGap;
        const QSize reveal = buttonSize(revealTitle());
        // In a row from 0 to 600 the right edge starts at 584; a reveal button 60 wide begins at
        // 524, and keep then ends about half a control gap before it, near 519.
        placed.reveal = centred(reveal, right - reveal.width());
        right = placed.reveal.left() - controlGap / 2;
        // A fixed width keeps the button and all to its left in place when its title changes
        // between "Keep this" and "Keeping".
        const QSize keep(static_cast<int>(DuplicatesView::keepWidth), buttonSize(keepTitle(false)).height());
        placed.keep = centred(keep, right - keep.width());
        right = placed.keep.left() - controlGap;
        const QString date = model_.index(index).data(DuplicatesModel::dateRole).toString();
        const QFontMetricsF metrics(rowFont());
        const double dateWidth = date.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(date));
        placed.date = QRectF(right - dateWidth, top, dateWidth, height);
        // Without a date its gap is dropped too, so the path reaches up to the keep button's gap.
        if (dateWidth > 0)
            right -= dateWidth + controlGap;
        // On a very narrow list the space left can be zero or negative; the path then still gets a
        // width of 1.
        placed.path = QRectF(left, top, std::max(1.0, right - left), height);
        return placed;
    }

    // `row` and `at` must be in the same coordinates, those of the list's viewport. It does not
    // look at whether the copy is kept, so the disabled-looking controls of a kept copy are hit as
    // well.
    Control controlAt(const QRectF& row, int index, QPoint at) const {
        const DuplicatesView::CopyRow placed = layout(row, index);
        if (placed.toggle.contains(at))
            return Control::toggle;
        if (placed.keep.contains(at))
            return Control::keep;
        if (placed.reveal.contains(at))
            return Control::reveal;
        return Control::none;
    }

    // The width is the viewport's, so the hints go stale when the list is resized; GroupList lays
    // the rows out again then.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = list_.viewport()->width();
        double height = 0;
        if (model_.kind(index.row()) == RowKind::heading)
            height = blockInset + QFontMetricsF(headingFont()).height() + lineGap / 2;
        else
            height = copyHeight() + (lastOfGroup(index.row()) ? blockInset : 0);
        return {width, static_cast<int>(std::ceil(height))};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRectF row(option.rect);
        // The painter is shared with the other rows, so each way out of this method must restore
        // it, the early return for headings included.
        painter->save();
        if (model_.kind(index.row()) == RowKind::heading) {
            const QFont font = headingFont();
            painter->setFont(font);
            painter->setPen(Foreground::primary());
            const QFontMetricsF metrics(font);
            // Drawing at a point places the text's baseline there, hence the ascent: a row at 100
            // with an ascent of 13 has its baseline at 100 + 8 + 13 = 121.
            painter->drawText(
                QPointF(row.left() + sideInset, row.top() + blockInset + metrics.ascent()),
                metrics.elidedText(index.data().toString(), Qt::ElideRight, row.width() - 2 * sideInset));
            painter->restore();
            return;
        }
        const DuplicatesView::CopyRow placed = layout(row, index.row());
        const bool kept = index.data(DuplicatesModel::keptRole).toBool();
        const bool ticked = index.data(DuplicatesModel::selectedRole).toBool();
        // A release that does not reach editorEvent leaves `pressed_` set. Asking for the mouse
        // button as well keeps the row from being drawn as held down afterwards.
        const bool down = pressed_ == index && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);

        const QSize indicator = indicatorSize();
        const QRect box(placed.toggle.left(),
                        placed.toggle.top() + (placed.toggle.height() - indicator.height()) / 2,
                        indicator.width(), indicator.height());
        // The kept copy's tick is drawn disabled and never as pressed.
        CheckIndicator::paint(*painter, QRectF(box), ticked ? Qt::Checked : Qt::Unchecked, !kept,
                              down && !kept && pressedControl_ == Control::toggle);
        {
            const QFont font = controlFont();
            const QFontMetricsF metrics(font);
            painter->setFont(font);
            painter->setPen(kept ? Foreground::tertiary() : Foreground::primary());
            // QRect::right() is the last pixel inside, hence the 1: a box at 16 and 14 wide has
            // its right at 29, and the label starts at 35, as toggleSize reckons.
            painter->drawText(QPointF(box.right() + 1 + toggleGap,
                                      placed.toggle.top() + (placed.toggle.height() - metrics.height()) / 2 +
                                          metrics.ascent()),
                              reviewTitle());
        }

        const QFont font = rowFont();
        const QFontMetricsF metrics(font);
        painter->setFont(font);
        painter->setPen(Foreground::primary());
        // Path and date share this baseline, so they line up although they are drawn apart.
        const double baseline =
            placed.path.top() + (placed.path.height() - metrics.height()) / 2 + metrics.ascent();
        painter->drawText(QPointF(placed.path.left(), baseline),
                          ElidedLine::elidedPath(index.data().toString(), metrics, placed.path.width()));
        if (placed.date.width() > 0) {
            painter->setPen(Foreground::secondary());
            painter->drawText(QPointF(placed.date.left(), baseline),
                              index.data(DuplicatesModel::dateRole).toString());
        }

        painter->setFont(controlFont());
        // Draws one push button through the style, without a widget for each row. It paints with
        // the font set on the painter, so the control font has to be set before it is called.
        auto button = [&](const QRect& rect, const QString& title, bool enabled, Control control) {
            QStyleOptionButton option;
            option.initFrom(&list_);
            option.rect = rect;
            option.text = title;
            option.fontMetrics = QFontMetrics(controlFont());
            option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
            // The state flag alone does not change the colours copied from the list; the palette's
            // group has to be switched too.
            if (!enabled)
                option.palette.setCurrentColorGroup(QPalette::Disabled);
            option.state |= down && pressedControl_ == control ? QStyle::State_Sunken : QStyle::State_Raised;
            list_.style()->drawControl(QStyle::CE_PushButton, &option, painter, &list_);
        };
        button(placed.keep, keepTitle(kept), !kept, Control::keep);
        button(placed.reveal, revealTitle(), true, Control::reveal);
        painter->restore();
    }

    // Runs a control only when press and release fall on the same control of the same row, as a
    // real button would. Returning false leaves the event to the view.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (model_.kind(index.row()) != RowKind::copy)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends a double click in place of the second press, so taking it as a press lets two
        // quick clicks count as two.
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const Control control = controlAt(QRectF(option.rect), index.row(), mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || control == Control::none)
                return false;
            pressed_ = index;
            pressedControl_ = control;
            list_.viewport()->update(option.rect);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const Control control = controlAt(QRectF(option.rect), index.row(), mouse->position().toPoint());
            const bool wasPressed = pressed_ == index && pressedControl_ == control;
            // Forgotten before `run`, which may change the model and cause a repaint, so that no
            // row still looks held down then.
            pressed_ = QPersistentModelIndex();
            pressedControl_ = Control::none;
            list_.viewport()->update(option.rect);
            if (mouse->button() != Qt::LeftButton || !wasPressed || control == Control::none)
                return false;
            run(control, index.row());
            return true;
        }
        default:
            return false;
        }
    }

    /// What pressing `control` of copy row `row` does.
    void run(Control control, int row) const {
        // Looked up anew for each action, as the pointers lead into the model's own groups and are
        // not to be held across a change of them. A heading has no copy, so nothing happens there.
        const DuplicatesModel::Copy* copy = model_.copy(row);
        const DuplicatesModel::Group* group = model_.group(row);
        if (!copy || !group)
            return;
        switch (control) {
        case Control::toggle:
            // Also reached for the kept copy, by a click or by Space; refusing to tick it is left
            // to the model.
            model_.setSelected(copy->node.identity, !model_.isSelected(copy->node.identity));
            break;
        case Control::keep:
            model_.keep(group->id, copy->node.identity);
            break;
        case Control::reveal:
            if (desktop_)
                desktop_->reveal({fileURL(copy->path)});
            break;
        case Control::none:
            break;
        }
    }

private:
    QListView& list_;
    DuplicatesModel& model_;
    std::shared_ptr<DesktopServices> desktop_;
    // A persistent index follows its row when rows move and turns invalid when the model is reset,
    // so a press cannot carry over to another copy.
    QPersistentModelIndex pressed_;
    Control pressedControl_ = Control::none;
};

/// The groups' list: rows of their own heights, scrolled by the pixel; Space ticks or
/// unticks the current copy.
class GroupList final : public QListView {
public:
    explicit GroupList(QWidget* parent)
        : QListView(parent) {
        setFrameShape(QFrame::NoFrame);
        // Without selection there is still a current row, which is what Space acts on.
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Rows are laid out 200 at a time between events, so a long list does not hold up the
        // window.
        setLayoutMode(QListView::Batched);
        setBatchSize(200);
        setMouseTracking(true);
        verticalScrollBar()->setSingleStep(24);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The cast relies on the view having set a DuplicatesDelegate on this list; the null check
        // does not catch a delegate of another type.
        auto* delegate = static_cast<DuplicatesDelegate*>(itemDelegate());
        if (event->key() == Qt::Key_Space && currentIndex().isValid() && delegate) {
            delegate->run(Control::toggle, currentIndex().row());
            return;
        }
        QListView::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QListView::resizeEvent(event);
        // Rows fill the width: lay them out again for the new one.
        scheduleDelayedItemsLayout();
    }
};

} // namespace

DuplicatesView::DuplicatesView(AppModel& app, CleanupModelInterface& cleanup,
                               std::shared_ptr<DesktopServices> desktop, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , model_(new DuplicatesModel(app, cleanup, this)) {
    // Builds the widgets first, then connects the signals, then refreshes once. The refresh
    // methods use widgets from all over the page, so none may run before all of them exist.
    setObjectName(QStringLiteral("duplicates"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new WrappedText(DuplicatesModel::title,
                                      Typography::font(TextStyle::title2, QFont::Bold), TextColor::primary(),
                                      header));
    status_ = new WrappedText(model_->statusText(), Typography::font(TextStyle::callout),
                              TextColor::secondary(), header);
    titles->addWidget(status_);
    progress_ = new WrappedText(QString(), Typography::font(TextStyle::caption, true), TextColor::secondary(),
                                header);
    progress_->setObjectName(QStringLiteral("duplicates.progress"));
    titles->addWidget(progress_);
    progressBar_ = new SizeBar(std::nullopt, Theme::accent, progressBarHeight, header);
    progressBar_->setFixedWidth(progressBarWidth);
    // Aligned, so that its fixed width leaves the column its own.
    titles->addWidget(progressBar_, 0, Qt::AlignLeft);
    headerRow->addLayout(titles, 1);
    spinner_ = new ActivitySpinner(ActivitySpinner::smallEdge, header);
    headerRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    cancel_ = new StyledButton(QStringLiteral("Cancel"), SecondaryButtonStyle{}, header);
    headerRow->addWidget(cancel_, 0, Qt::AlignVCenter);
    verify_ = new StyledButton(QStringLiteral("Verify Copies"), PrimaryButtonStyle{}, header);
    headerRow->addWidget(verify_, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(new Divider(this));

    body_ = new QStackedWidget(this);
    noScan_ = new EmptyState(
        "square.on.square", QStringLiteral("Scan a folder first"),
        QStringLiteral("Choose a folder in the sidebar and scan it to look for duplicates."), nullptr, body_);
    body_->addWidget(noScan_);
    compare_ =
        new EmptyState("square.on.square", QStringLiteral("Compare copies"),
                       QStringLiteral("Verify Copies checks files of the same size in your home folder. "
                                      "Links, shared files, placeholders and managed locations are skipped."),
                       nullptr, body_);
    body_->addWidget(compare_);
    groups_ = new QWidget(body_);
    auto* groupsColumn = new QVBoxLayout(groups_);
    groupsColumn->setContentsMargins(0, 0, 0, 0);
    groupsColumn->setSpacing(0);
    list_ = new GroupList(groups_);
    list_->setObjectName(QStringLiteral("duplicates.groups"));
    list_->setAccessibleName(DuplicatesModel::title);
    // The desktop services are moved into the delegate here and must not be used further down.
    list_->setItemDelegate(new DuplicatesDelegate(*list_, *model_, std::move(desktop)));
    list_->setModel(model_);
    groupsColumn->addWidget(list_, 1);
    groupsColumn->addWidget(new Divider(groups_));
    auto* footer = new QWidget(groups_);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 10, 16, 10);
    footer_ = new QLabel(footer);
    footer_->setFont(Typography::font(TextStyle::callout));
    footerRow->addWidget(footer_, 1);
    review_ = new StyledButton(QStringLiteral("Review Selection\u2026"), SecondaryButtonStyle{}, footer);
    review_->setObjectName(QStringLiteral("duplicates.review"));
    footerRow->addWidget(review_);
    groupsColumn->addWidget(footer);
    body_->addWidget(groups_);
    column->addWidget(body_, 1);

    // Verify takes Cancel's place in the header once work ends, so a second quick click on Cancel
    // could start a new comparison. Work ended at 100.0 and a click at 100.2 is ignored if
    // verifyPause is more than 0.2 seconds.
    connect(verify_, &QAbstractButton::clicked, this, [this] {
        if (workEnded_ && app_.clock().now().secondsSince1970 - workEnded_->secondsSince1970 < verifyPause)
            return;
        model_->verify();
    });
    connect(cancel_, &QAbstractButton::clicked, model_, &DuplicatesModel::cancel);
    connect(review_, &QAbstractButton::clicked, model_, [model = model_] { model->review(); });
    connect(model_, &DuplicatesModel::messageChanged, this, &DuplicatesView::refreshHeader);
    connect(model_, &DuplicatesModel::workChanged, this, &DuplicatesView::refreshHeader);
    connect(model_, &DuplicatesModel::progressChanged, this, &DuplicatesView::refreshHeader);
    // The progress text and the footer contain byte counts, so a change of unit style has to
    // rewrite both.
    connect(&app_, &AppModel::unitStyleChanged, this, &DuplicatesView::refreshHeader);
    connect(model_, &DuplicatesModel::commandsChanged, this, &DuplicatesView::refreshHeader);
    connect(model_, &DuplicatesModel::commandsChanged, this, &DuplicatesView::refreshFooter);
    connect(model_, &DuplicatesModel::choicesChanged, this, &DuplicatesView::refreshFooter);
    connect(model_, &DuplicatesModel::groupsChanged, this, &DuplicatesView::refreshBody);
    connect(model_, &DuplicatesModel::groupsChanged, this, &DuplicatesView::refreshFooter);
    // Besides the groups, the choice of page depends on whether there is a session.
    connect(&app_, &AppModel::sessionChanged, this, &DuplicatesView::refreshBody);
    connect(&app_, &AppModel::unitStyleChanged, this, &DuplicatesView::refreshFooter);
    connect(&app_, &AppModel::selectionChanged, this, [this] {
        PageTitle::set(*this, DuplicatesModel::title, DuplicatesModel::subtitle(app_.selection()));
    });
    PageTitle::set(*this, DuplicatesModel::title, DuplicatesModel::subtitle(app_.selection()));
    // The signals only tell of changes, so the first state has to be read here.
    refreshHeader();
    refreshBody();
    refreshFooter();
}

QWidget* DuplicatesView::body() const {
    return body_->currentWidget();
}

// The rectangles are in the coordinates of the list's viewport, as scrolled now. A heading's row
// gives a default CopyRow.
DuplicatesView::CopyRow DuplicatesView::copyRow(int row) const {
    const auto* delegate = static_cast<const DuplicatesDelegate*>(list_->itemDelegate());
    return delegate->layout(QRectF(list_->visualRect(model_->index(row))), row);
}

void DuplicatesView::refreshHeader() {
    status_->setText(model_->statusText());
    const QString progress = model_->progressText();
    progress_->setText(progress);
    // The text is empty until the candidates are counted, and text and bar are hidden together
    // until then.
    progress_->setVisible(!progress.isEmpty());
    progressBar_->setFraction(model_->progressFraction());
    progressBar_->setVisible(!progress.isEmpty());
    const bool working = model_->isWorking();
    // Only the step from working to idle sets the time. This method runs for many signals, and
    // setting it each time would keep prolonging the pause before Verify answers.
    if (wasWorking_ && !working)
        workEnded_ = app_.clock().now();
    wasWorking_ = working;
    spinner_->setVisible(working);
    cancel_->setVisible(working);
    verify_->setVisible(!working);
    verify_->setEnabled(model_->canVerify());
}

void DuplicatesView::refreshBody() {
    // Groups come first, then the lack of a session; the compare page is left for a session
    // without groups, which includes a comparison that has just started from an empty list.
    QWidget* shown = compare_;
    if (!model_->groups().empty())
        shown = groups_;
    else if (!app_.session())
        shown = noScan_;
    body_->setCurrentWidget(shown);
}

// Also restyles the Verify button up in the header, since only one of the two buttons is to look
// primary at a time.
void DuplicatesView::refreshFooter() {
    footer_->setText(model_->footer());
    review_->setEnabled(model_->canReview());
    // The action that moves things leads once a copy is ticked; until then, comparing.
    const bool reviewLeads = !model_->selected().empty();
    // Both branches are converted to Style because the two button styles are different types,
    // which the conditional operator could not otherwise join.
    review_->setButtonStyle(reviewLeads ? StyledButton::Style(PrimaryButtonStyle{})
                                        : StyledButton::Style(SecondaryButtonStyle{}));
    verify_->setButtonStyle(reviewLeads ? StyledButton::Style(SecondaryButtonStyle{})
                                        : StyledButton::Style(PrimaryButtonStyle{}));
}

} // namespace brevanto
