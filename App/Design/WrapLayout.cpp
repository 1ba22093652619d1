/*
 * Arranges items in lines that wrap at the available width. `measure` and `place` walk the items
 * by the same rule, one for the size and the other for the rectangles, so a change to the wrapping
 * in one must be made in the other or the reported height will not fit the placed lines. The
 * layout's overrides feed both with the size hints of the items that are not empty.
 */
#include "Design/WrapLayout.h"

#include <QWidget>
#include <cmath>
#include <limits>

namespace brevanto {

QSizeF WrapLayout::measure(const std::vector<QSizeF>& items, std::optional<double> proposedWidth,
                           double spacing, double lineSpacing) {
    double maxWidth = proposedWidth ? *proposedWidth : std::numeric_limits<double>::infinity();
    double x = 0, lineHeight = 0, height = 0, rowsWidth = 0;
    for (const QSizeF& item : items) {
        // x already includes the spacing after the previous item. With a width of 100, spacing of
        // 10 and items 40, 40 and 30 wide, x is 100 after the second, so the third wraps. The test
        // for x > 0 keeps an item that is too wide from leaving an empty line before it.
        if (x > 0 && x + item.width() > maxWidth) {
            height += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        x += item.width() + spacing;
        // The spacing after a line's last item is not part of its width.
        rowsWidth = std::max(rowsWidth, x - spacing);
        lineHeight = std::max(lineHeight, item.height());
    }
    // The last line's height is added here, without line spacing after it. No items give a height
    // of 0.
    return {proposedWidth ? *proposedWidth : rowsWidth, height + lineHeight};
}

std::vector<QRectF> WrapLayout::place(const std::vector<QSizeF>& items, const QRectF& bounds, double spacing,
                                      double lineSpacing) {
    std::vector<QRectF> placed;
    placed.reserve(items.size());
    double x = bounds.left(), y = bounds.top(), lineHeight = 0;
    for (const QSizeF& item : items) {
        if (x > bounds.left() && x + item.width() > bounds.right()) {
            x = bounds.left();
            y += lineHeight + lineSpacing;
            lineHeight = 0;
        }
        placed.emplace_back(QPointF(x, y), item);
        x += item.width() + spacing;
        lineHeight = std::max(lineHeight, item.height());
    }
    return placed;
}

WrapLayout::WrapLayout(double spacing, double lineSpacing, QWidget* parent)
    : QLayout(parent)
    , spacing_(spacing)
    , lineSpacing_(lineSpacing) {
    // The size calculations take no account of margins, so they are set to zero.
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    // The layout owns its items, and QLayout does not delete them for a subclass. `takeAt` returns
    // null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* WrapLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    // Ownership passes to the caller along with the item.
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

std::vector<QSizeF> WrapLayout::itemSizes() const {
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            sizes.emplace_back(item->sizeHint());
    return sizes;
}

int WrapLayout::heightForWidth(int width) const {
    // Rounded up, so a fractional height does not cut off the last line.
    return static_cast<int>(std::ceil(measure(itemSizes(), width, spacing_, lineSpacing_).height()));
}

QSize WrapLayout::sizeHint() const {
    QSizeF size = measure(itemSizes(), std::nullopt, spacing_, lineSpacing_);
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

QSize WrapLayout::minimumSize() const {
    // Narrower than its widest item it would only overflow.
    double widest = 0;
    for (const QSizeF& size : itemSizes())
        widest = std::max(widest, size.width());
    int width = static_cast<int>(std::ceil(widest));
    // The height belongs to this narrowest width, not to the single line of `sizeHint`.
    return {width, heightForWidth(width)};
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // Filtered by the same test as `itemSizes`, so that index i means the same item in `shown` and
    // in `placed`.
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            shown.push_back(item);
    std::vector<QRectF> placed = place(itemSizes(), QRectF(rect), spacing_, lineSpacing_);
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(placed[i].toAlignedRect());
}

} // namespace brevanto
