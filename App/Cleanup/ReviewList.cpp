/*
 * Lets the user tick the items of a plan in a list. The delegate holds no check state: painting
 * reads the mark from the row model, and a click or key goes through that model's toggle to the
 * cleanup model. The new mark shows once the model reports changed data. Label and check box are
 * both placed from the row's rectangle, and measuring and painting share the label's box, so the
 * height reserved fits the text drawn.
 */
#include "Cleanup/ReviewList.h"

#include "Design/CheckIndicator.h"
#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <cmath>

namespace brevanto {

namespace {

using RowKind = ReviewListModel::RowKind;

RowKind kindOf(const QModelIndex& index) {
    return static_cast<RowKind>(index.data(ReviewListModel::kindRole).toInt());
}

/// Draws the rows and turns a click on an item row, or Space on the current one, into
/// the cleanup model's toggle.
class ReviewDelegate final : public QStyledItemDelegate {
public:
    // The list is the parent that deletes the delegate and also the source of its row width, style
    // and rows.
    explicit ReviewDelegate(ReviewList& list)
        : QStyledItemDelegate(&list)
        , list_(&list) {}

    // The size comes from the current style, so the label column moves along when the style's
    // check box is larger or smaller.
    static QSizeF indicator(const QWidget* widget) {
        const QStyle* style = widget->style();
        return QSizeF(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                      style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
    }

    /// The label's box in a row: past the check box, for refused rows too, so that every
    /// path starts in one column.
    QRectF labelBox(const QRectF& row) const {
        // With an inset of 12, a check box 16 wide and the gap of 8, labels start at 36, and a row
        // of 400 leaves them 352.
        const double left =
            CleanupListView::horizontalInset + indicator(list_).width() + ReviewList::checkGap;
        // The lower limits matter for narrow rows and for sizeHint, which passes a row of height
        // 0.
        return QRectF(row.left() + left, row.top() + CleanupListView::verticalInset,
                      std::max(1.0, row.width() - left - CleanupListView::horizontalInset),
                      std::max(0.0, row.height() - 2 * CleanupListView::verticalInset));
    }

    // Centred on the name, the label's first line, so the box stays beside it however many detail
    // lines follow. A name 18 high and a box of 16 put it 1 below the label's padding; a box
    // taller than the name moves up instead.
    QRectF checkBox(const QRectF& row) const {
        const QSizeF size = indicator(list_);
        const double nameHeight = QFontMetricsF(ItemLabel::nameFont()).height();
        return QRectF(row.left() + CleanupListView::horizontalInset,
                      row.top() + CleanupListView::verticalInset + ItemLabel::padding +
                          (nameHeight - size.height()) / 2,
                      size.width(), size.height());
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = static_cast<int>(list_->rowWidth());
        switch (kindOf(index)) {
        case RowKind::itemsHeader:
        case RowKind::blockedHeader:
            // A header in the first row is measured differently from a later one. paint makes the
            // same test, and the two must agree.
            return {width, static_cast<int>(std::ceil(CleanupListView::headerHeight(index.row() == 0)))};
        case RowKind::empty:
            // One line of text with four insets; paint centres the text vertically, which leaves
            // about two above and two below.
            return {width, static_cast<int>(std::ceil(QFontMetricsF(ItemLabel::nameFont()).height() +
                                                      4 * CleanupListView::verticalInset))};
        case RowKind::item:
        case RowKind::blocked:
            break;
        }
        // The row's height is not known yet, so just the width of this box is used, to wrap the
        // label.
        const QRectF box = labelBox(QRectF(0, 0, width, 0));
        const double height = rows().label(index.row()).height(box.width());
        return {width, static_cast<int>(std::ceil(height + 2 * CleanupListView::verticalInset))};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRectF row(option.rect);
        const RowKind kind = kindOf(index);
        switch (kind) {
        case RowKind::itemsHeader:
        case RowKind::blockedHeader:
            CleanupListView::paintHeader(*painter, row, index.data().toString(), index.row() == 0);
            return;
        case RowKind::empty: {
            painter->save();
            painter->setFont(ItemLabel::nameFont());
            painter->setPen(Foreground::secondary());
            painter->drawText(
                row.adjusted(CleanupListView::horizontalInset, 0, -CleanupListView::horizontalInset, 0),
                Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            painter->restore();
            return;
        }
        case RowKind::item:
        case RowKind::blocked:
            break;
        }
        // Refused rows leave the column empty, which shows that they cannot be ticked.
        if (kind == RowKind::item) {
            // Anything other than checked is drawn as an empty box, a missing value included,
            // since that converts to 0.
            CheckIndicator::paint(*painter, checkBox(row),
                                  index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Checked
                                                                                        : Qt::Unchecked);
        }
        rows().label(index.row()).paint(*painter, labelBox(row));
        // Past the last row the sibling is invalid, so the list does not end in a line, and a
        // change of kind has none either.
        const QModelIndex next = index.siblingAtRow(index.row() + 1);
        if (next.isValid() && kindOf(next) == kind)
            CleanupListView::paintSeparator(*painter, row);
        if (option.state.testFlag(QStyle::State_HasFocus) && list_->hasFocus())
            CleanupListView::paintFocus(*painter, row);
    }

    // Headers, refused rows and the empty line take no part here; their events go back to the
    // list.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex& index) override {
        if (kindOf(index) != RowKind::item)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Taken, so that the row's press is not a selection; the release toggles.
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        // The position is not tested, because the whole row is the target. A double click brings
        // two releases and so two toggles, which leave the item as it was.
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            rows().toggle(index.row());
            return true;
        // The list sends keys for its current row, so the index is already the row to toggle.
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            rows().toggle(index.row());
            return true;
        }
        default:
            return false;
        }
    }

private:
    ReviewListModel& rows() const { return list_->rows(); }

    QPointer<ReviewList> list_;
};

} // namespace

// The row model is made before the body runs, so it exists by the time the delegate or the list
// first asks for it.
ReviewList::ReviewList(const AppModel& app, CleanupModel& cleanup, QWidget* parent)
    : CleanupListView(parent)
    , rows_(new ReviewListModel(app, cleanup, this)) {
    setObjectName(QStringLiteral("cleanup.reviewList"));
    setItemDelegate(new ReviewDelegate(*this));
    setModel(rows_);
}

QRect ReviewList::checkBoxRect(int row) const {
    const auto* delegate = static_cast<const ReviewDelegate*>(itemDelegate());
    return delegate->checkBox(QRectF(visualRect(rows_->index(row)))).toAlignedRect();
}

} // namespace brevanto
