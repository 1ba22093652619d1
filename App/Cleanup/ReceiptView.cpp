/*
 * Shows one receipt as a summary, capped in height, above a list of rows. setReceipt gives the
 * same pointer to the summary and to the row model, and the delegate reads the rows by number
 * while it measures, paints and handles events. The button's box comes from one calculation that
 * all three share, so the place that is drawn is the place that takes the click. A restore leaves
 * here as a request to the cleanup model with the receipt's id and the item's id. The summary's
 * height is worked out again on a resize and when its layout asks for it.
 */
#include "Cleanup/ReceiptView.h"

#include "Cleanup/CleanupModel.h"
#include "Design/Divider.h"
#include "Design/Icons.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

namespace brevanto {

namespace {

using RowKind = ReceiptItemsModel::RowKind;

// Kept between the label and the button; a row without a button gives this room to its label.
constexpr double buttonGap = 10;

RowKind kindOf(const QModelIndex& index) {
    return static_cast<RowKind>(index.data(ReceiptItemsModel::kindRole).toInt());
}

// Measuring and painting must use the same font, or the lines would wrap differently from the
// height reserved for them.
QFont problemFont() {
    return Typography::font(TextStyle::callout);
}

// The button's size is taken from this font's metrics, so paint has to set the same font before
// drawing the title.
QFont buttonFont() {
    return Typography::font(TextStyle::subheadline);
}

/// Draws the rows, and each entry still in the Trash with a small "Restore" button,
/// whose click asks the cleanup model to put that one item back.
class ReceiptDelegate final : public QStyledItemDelegate {
public:
    // The list becomes the parent and so deletes the delegate; the other two are held by reference
    // and must outlive it.
    ReceiptDelegate(CleanupListView& list, ReceiptItemsModel& rows, CleanupModel& cleanup)
        : QStyledItemDelegate(&list)
        , list_(list)
        , rows_(rows)
        , cleanup_(cleanup) {}

    static QString restoreTitle() { return QStringLiteral("Restore"); }

    // Places the button at the top right of the row, inside the insets. With a row ending at 400,
    // an inset of 12 and a button 70 wide, its left edge is at 318.
    QStyleOptionButton buttonOption(const QRectF& row, bool pressed) const {
        QStyleOptionButton option;
        // Has to come first: it fills text metrics, box and state from the list, and the lines
        // below replace those with the button's own.
        option.initFrom(&list_);
        option.text = restoreTitle();
        option.fontMetrics = QFontMetrics(buttonFont());
        const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, option.text);
        const QSize size = list_.style()->sizeFromContents(QStyle::CT_PushButton, &option, text, &list_);
        // The row's height plays no part here, which lets sizeHint ask for the box before the
        // height is known.
        option.rect =
            QRect(static_cast<int>(row.right() - CleanupListView::horizontalInset) - size.width(),
                  static_cast<int>(row.top() + CleanupListView::verticalInset), size.width(), size.height());
        // Replaces the whole state taken from the list, so that the list's keyboard focus is not
        // drawn on every button.
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        if (pressed)
            option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
        return option;
    }

    /// The button's box in a row; empty when the entry is not in the Trash.
    QRect restoreRect(const QRectF& row, int index) const {
        const CleanupReceipt::Entry* entry = rows_.entry(index);
        if (!entry || !entry->isInTrash())
            return {};
        // Pressing changes the state after the box is set, so this box holds for a pressed button
        // as well.
        return buttonOption(row, false).rect;
    }

    // The row less its insets, cut short before a button if there is one: a button starting at 318
    // ends the label at 308. The width stays at least 1, so that a very narrow row does not ask
    // the label to wrap into nothing or less.
    QRectF labelBox(const QRectF& row, int index) const {
        QRectF box = row.adjusted(CleanupListView::horizontalInset, CleanupListView::verticalInset,
                                  -CleanupListView::horizontalInset, -CleanupListView::verticalInset);
        if (QRect button = restoreRect(row, index); !button.isEmpty())
            box.setRight(button.left() - buttonGap);
        box.setWidth(std::max(1.0, box.width()));
        return box;
    }

    // Labels and problems wrap, so the height follows from the list's row width; the option passed
    // in is not read.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const double width = list_.rowWidth();
        double height = 0;
        switch (kindOf(index)) {
        case RowKind::problemsHeader:
        case RowKind::itemsHeader:
            height = CleanupListView::headerHeight(index.row() == 0);
            break;
        case RowKind::problem: {
            const QFont font = problemFont();
            // The same sum as the width paintProblem leaves for its text, so the two must change
            // together. A row of 400 with insets of 12 and an icon of 14 leaves 356.
            const double room = width - 2 * CleanupListView::horizontalInset - Icons::edge(font) - 6;
            const auto lines = WrappedText::wrap(rows_.problem(index.row()), font, room, 0);
            // An empty problem still counts as one line, which leaves room for its icon.
            height = QFontMetricsF(font).height() * static_cast<double>(std::max<size_t>(1, lines.size())) +
                     2 * CleanupListView::verticalInset;
            break;
        }
        case RowKind::entry: {
            const QRectF row(0, 0, width, 0);
            // The taller of label and button decides. Without a button the box is empty and its
            // height 0, so the label does.
            height = std::max(rows_.label(index.row()).height(labelBox(row, index.row()).width()),
                              static_cast<double>(restoreRect(row, index.row()).height())) +
                     2 * CleanupListView::verticalInset;
            break;
        }
        }
        // Rounded up, since cutting a height of 41.2 to 41 could clip the last line.
        return {static_cast<int>(width), static_cast<int>(std::ceil(height))};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRectF row(option.rect);
        const RowKind kind = kindOf(index);
        switch (kind) {
        case RowKind::problemsHeader:
        case RowKind::itemsHeader:
            CleanupListView::paintHeader(*painter, row, index.data().toString(), index.row() == 0);
            return;
        case RowKind::problem:
            paintProblem(*painter, row, index.data().toString());
            break;
        case RowKind::entry: {
            rows_.label(index.row()).paint(*painter, labelBox(row, index.row()));
            if (!restoreRect(row, index.row()).isEmpty()) {
                // pressed_ can outlast the press when the button is let go elsewhere, so the mouse
                // is asked too; otherwise the row could be drawn as held down.
                const bool pressed =
                    pressed_ == index && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
                QStyleOptionButton button = buttonOption(row, pressed);
                painter->save();
                painter->setFont(buttonFont());
                list_.style()->drawControl(QStyle::CE_PushButton, &button, painter, &list_);
                painter->restore();
            }
            break;
        }
        }
        // A line is drawn between neighbours of one kind, so there is none before a header or
        // after the last row.
        const QModelIndex next = index.siblingAtRow(index.row() + 1);
        if (next.isValid() && kindOf(next) == kind)
            CleanupListView::paintSeparator(*painter, row);
        if (option.state.testFlag(QStyle::State_HasFocus) && list_.hasFocus())
            CleanupListView::paintFocus(*painter, row);
    }

    // Returning true uses the event up; false leaves it to the list's usual handling, such as
    // selecting the row.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (kindOf(index) != RowKind::entry)
            return false;
        const QRect button = restoreRect(QRectF(option.rect), index.row());
        if (button.isEmpty())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Space on the current row is its "Restore", as in the review it ticks.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            restore(index.row());
            return true;
        }
        // The second press of a double click arrives as its own event type, and without it the
        // release that follows would have no press to match.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !button.contains(mouse->position().toPoint()))
                return false;
            // A persistent index moves with its row and becomes invalid when the model is reset,
            // so a release after a reset cannot restore whatever now stands at that row number.
            pressed_ = index;
            list_.viewport()->update(option.rect);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Read before the next line clears it; any release ends the press, whether or not it
            // leads to a restore.
            const bool wasPressed = pressed_ == index;
            pressed_ = QPersistentModelIndex();
            list_.viewport()->update(option.rect);
            // Press and release must both fall inside the same row's button, so dragging off it
            // before letting go cancels the restore.
            if (mouse->button() != Qt::LeftButton || !wasPressed ||
                !button.contains(mouse->position().toPoint()))
                return false;
            restore(index.row());
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Looks the entry up by row at the time of the request and sends a list of one id, so the
    // other items of the receipt are not part of it.
    void restore(int row) const {
        const CleanupReceipt::Entry* entry = rows_.entry(row);
        const CleanupReceipt* receipt = rows_.receipt();
        if (entry && receipt)
            cleanup_.restore(receipt->id, std::vector<std::int64_t>{entry->item.id});
    }

    static void paintProblem(QPainter& painter, const QRectF& row, const QString& problem) {
        painter.save();
        const QFont font = problemFont();
        const QFontMetricsF metrics(font);
        const QColor orange = PlatformColor::orange.color();
        const double edge = Icons::edge(font);
        double left = row.left() + CleanupListView::horizontalInset;
        double y = row.top() + CleanupListView::verticalInset;
        // Centres the icon on the first line rather than on the whole text: a line height of 18
        // and an icon of 14 put it 2 below the top.
        Icons::paint(painter, QRectF(left, y + (metrics.height() - edge) / 2, edge, edge),
                     "exclamationmark.triangle", orange);
        left += edge + 6;
        painter.setFont(font);
        painter.setPen(orange);
        for (const WrappedText::Line& line :
             WrappedText::wrap(problem, font, row.right() - CleanupListView::horizontalInset - left, 0)) {
            // Text is placed by its baseline, hence the ascent added to the top of the line.
            painter.drawText(QPointF(left, y + metrics.ascent()), line.text);
            y += metrics.height();
        }
        painter.restore();
    }

    CleanupListView& list_;
    ReceiptItemsModel& rows_;
    CleanupModel& cleanup_;
    QPersistentModelIndex pressed_;
};

} // namespace

ReceiptView::ReceiptView(const AppModel& app, CleanupModel& cleanup, QWidget* parent)
    : QWidget(parent)
    , summary_(new ReceiptSummary(app, cleanup))
    , summaryArea_(new QScrollArea(this))
    , items_(new CleanupListView(this))
    , rows_(new ReceiptItemsModel(this)) {
    setObjectName(QStringLiteral("cleanup.receipt"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    summaryArea_->setObjectName(QStringLiteral("cleanup.receiptSummaryArea"));
    summaryArea_->setFrameShape(QFrame::NoFrame);
    summaryArea_->setWidgetResizable(true);
    summaryArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the summary, which was made without a parent. It also
    // turns on the summary's background filling, so turning that off has to come after this.
    summaryArea_->setWidget(summary_);
    // On the surface of whatever holds the view, as the list below it is.
    summaryArea_->setAutoFillBackground(false);
    summaryArea_->viewport()->setAutoFillBackground(false);
    summary_->setAutoFillBackground(false);
    // Lets eventFilter see the layout requests the summary gets when its lines change.
    summary_->installEventFilter(this);
    layout->addWidget(summaryArea_);
    layout->addSpacing(6);
    layout->addWidget(new Divider(this));
    layout->addWidget(items_, 1);
    items_->setObjectName(QStringLiteral("cleanup.receiptItems"));
    // The list does not take ownership of a delegate set on it; this one is deleted as the list's
    // child.
    items_->setItemDelegate(new ReceiptDelegate(*items_, *rows_, cleanup));
    items_->setModel(rows_);
}

// Both inputs of the fit change here: the width the lines wrap to and the height the cap is a
// third of.
void ReceiptView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSummary();
}

bool ReceiptView::eventFilter(QObject* watched, QEvent* event) {
    // Its lines are made anew with each receipt and measurement.
    if (watched == summary_ && event->type() == QEvent::LayoutRequest)
        fitSummary();
    return QWidget::eventFilter(watched, event);
}

// Takes the height the lines need at the current width, or the size hint where the layout does not
// depend on width. In a view 600 high the cap is 200: a summary needing 120 gets 120, one needing
// 260 gets 200 and scrolls.
void ReceiptView::fitSummary() {
    const int width = summaryArea_->viewport()->width();
    const QLayout* lines = summary_->layout();
    const int wanted = lines && lines->hasHeightForWidth() ? lines->totalHeightForWidth(width)
                                                           : summary_->sizeHint().height();
    const int height = std::min(wanted, std::max(1, this->height() / 3));
    // Skipping an unchanged height avoids a needless new layout. The minimum is compared too,
    // because the current height may match by chance before it has been fixed.
    if (summaryArea_->height() != height || summaryArea_->minimumHeight() != height)
        summaryArea_->setFixedHeight(height);
}

// A receipt is passed on even if it is the same pointer as before, so that changed contents behind
// it are shown.
void ReceiptView::setReceipt(const CleanupReceipt* receipt) {
    // None again, as at every step of a running job: nothing to redo.
    if (!receipt && !rows_->receipt())
        return;
    summary_->setReceipt(receipt);
    rows_->setReceipt(receipt);
}

// The cast relies on the constructor having installed a ReceiptDelegate; another delegate on this
// list would break it.
QRect ReceiptView::restoreButtonRect(int row) const {
    const auto* delegate = static_cast<const ReceiptDelegate*>(items_->itemDelegate());
    return delegate->restoreRect(QRectF(items_->visualRect(rows_->index(row))), row);
}

} // namespace brevanto
