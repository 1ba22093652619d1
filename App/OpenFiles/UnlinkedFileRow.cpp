/*
 * Paints a list row of two or three lines of text and reports the height those lines need. The
 * texts come from the roles of `UnlinkedFilesModel`; the row itself keeps no state. `paint` and
 * `height` add up the same fonts, spacing and padding separately, so a change to the lines in one
 * must be made in the other, or text is cut off or space left over.
 */
#include "OpenFiles/UnlinkedFileRow.h"

#include "Coverage/PathText.h"
#include "Design/RowButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "OpenFiles/UnlinkedFilesModel.h"

#include <QFontMetricsF>
#include <QPainter>

namespace brevanto {

UnlinkedFileRow::UnlinkedFileRow(QObject* parent)
    : QStyledItemDelegate(parent) {}

QFont UnlinkedFileRow::titleFont() {
    return Typography::font(TextStyle::body, QFont::Medium);
}

QFont UnlinkedFileRow::sizeFont() {
    return Typography::font(TextStyle::body, true);
}

QFont UnlinkedFileRow::detailFont() {
    return Typography::font(TextStyle::caption);
}

QFont UnlinkedFileRow::nameFont() {
    return pathFont(TextStyle::caption);
}

// With fonts 17 and 14 high, two lines take 17 + 4 + 14 = 35, and with the padding 35 + 2 * 7 =
// 49; a path line of 14 adds 18 and makes 67. Rounded up so that a fraction never cuts the last
// line.
double UnlinkedFileRow::height(bool hasName) {
    double lines = QFontMetricsF(titleFont()).height() + lineSpacing + QFontMetricsF(detailFont()).height();
    if (hasName)
        lines += lineSpacing + QFontMetricsF(nameFont()).height();
    return std::ceil(lines + 2 * verticalPadding);
}

void UnlinkedFileRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRectF rect(option.rect);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    // Drawn first so that the text lies on top. It keeps 1 pixel from the row's upper and lower
    // edge, so the highlights of neighbouring rows stay 2 apart.
    RowButtonStyle::paintHighlight(*painter, rect.adjusted(2, 1, -2, -1), 6,
                                   RowButtonStyle::look(hovered, selected, true).tintOpacity);

    QRectF content = rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QString size = index.data(UnlinkedFilesModel::SizeRole).toString();
    QFontMetricsF sizeMetrics(sizeFont());
    // The size is measured first because it is never shortened; the title gets the rest. With a
    // content width of 300 and a size 60 wide, 300 - 60 - 12 = 228 remain, and in a very narrow
    // row 0 rather than a negative width.
    const double sizeWidth = sizeMetrics.horizontalAdvance(size);
    QFontMetricsF titleMetrics(titleFont());
    const double titleHeight = titleMetrics.height();
    QRectF titleRect(content.left(), content.top(), std::max(0.0, content.width() - sizeWidth - sizeGap),
                     titleHeight);
    painter->setPen(Foreground::primary());
    painter->setFont(titleFont());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(UnlinkedFilesModel::TitleRole).toString(),
                                              Qt::ElideRight, titleRect.width()));
    painter->setFont(sizeFont());
    // Given the title's height, not its own, so that both are centred on one line.
    painter->drawText(QRectF(content.right() - sizeWidth, content.top(), sizeWidth, titleHeight),
                      Qt::AlignRight | Qt::AlignVCenter, size);

    double y = content.top() + titleHeight + lineSpacing;
    QFontMetricsF detailMetrics(detailFont());
    painter->setPen(Foreground::secondary());
    painter->setFont(detailFont());
    painter->drawText(QRectF(content.left(), y, content.width(), detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(index.data(UnlinkedFilesModel::DetailRole).toString(),
                                               Qt::ElideRight, content.width()));
    // Now the top of the path line, if there is one.
    y += detailMetrics.height() + lineSpacing;

    const QVariant name = index.data(UnlinkedFilesModel::NameRole);
    // Validity decides, not whether the text is empty; `sizeHint` asks the same question, so the
    // third line is drawn exactly where height was reserved for it.
    if (name.isValid()) {
        QFontMetricsF nameMetrics(nameFont());
        painter->setPen(Foreground::primary());
        painter->setFont(nameFont());
        // Shortening in the middle keeps both the start of the path and the file's name at its
        // end.
        painter->drawText(QRectF(content.left(), y, content.width(), nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(name.toString(), Qt::ElideMiddle, content.width()));
    }
    painter->restore();
}

QSize UnlinkedFileRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view may ask before the option has a width; 400 stands in then. The height is already
    // whole, so the cast loses nothing.
    int width = option.rect.width() > 0 ? option.rect.width() : 400;
    return {width, static_cast<int>(height(index.data(UnlinkedFilesModel::NameRole).isValid()))};
}

} // namespace brevanto
