/*
 * Fits a table header's columns to the header's width. fitColumns does the arithmetic on plain
 * numbers; the class feeds it the preferred widths, the hidden sections and the header's width,
 * then writes the result back. Preferred widths change through the setters or a user's drag, never
 * through squeezing, so columns regain them when the header widens. A header resize, a setter or a
 * section change leads to a new fit.
 */
#include "Design/FittedColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>
#include <numeric>

namespace brevanto {

// Returns one width per column, 0 for hidden ones. Take preferred widths 200 and 100 with minimums
// 100 and 50 in 250 pixels: 50 must go, the room is 100 and 50, the shares round down to 33 and
// 16, the spare pixel comes off the first, and the result is 166 and 84.
std::vector<int> fitColumns(std::span<const FittedColumn> columns, const std::vector<bool>& shown,
                            int available, std::optional<size_t> filler, std::optional<size_t> held) {
    size_t count = columns.size();
    auto isShown = [&](size_t i) { return i >= shown.size() || shown[i]; };
    std::vector<int> widths(count, 0);
    int total = 0;
    for (size_t i = 0; i < count; ++i)
        if (isShown(i)) {
            widths[i] = std::max(columns[i].preferred, columns[i].minimum);
            total += widths[i];
        }
    if (total <= available) {
        if (filler && *filler < count && isShown(*filler))
            widths[*filler] += available - total;
        return widths;
    }
    // Each column that may give gives in proportion to its room above its minimum.
    std::vector<int> room(count, 0);
    // The held column gives nothing; with none held, the comparison is true for each column, so
    // all shown ones may give.
    for (size_t i = 0; i < count; ++i)
        if (isShown(i) && i != held)
            room[i] = widths[i] - columns[i].minimum;
    int allRoom = std::accumulate(room.begin(), room.end(), 0);
    if (allRoom <= 0)
        return widths;
    // Stops at the minimums: when even those don't fit, the widths add up to more than is
    // available.
    int take = std::min(total - available, allRoom);
    int taken = 0;
    for (size_t i = 0; i < count; ++i) {
        int give = static_cast<int>(static_cast<long long>(room[i]) * take / allRoom);
        widths[i] -= give;
        room[i] -= give;
        taken += give;
    }
    // What rounding left goes one pixel at a time, in column order.
    for (size_t i = 0; taken < take && i < count; ++i)
        if (room[i] > 0) {
            // One pass is enough, since rounding down costs less than a pixel per column and
            // leaves room in each column it touched.
            --widths[i];
            ++taken;
        }
    return widths;
}

FittedColumns::FittedColumns(QHeaderView& header, std::vector<FittedColumn> columns,
                             std::optional<size_t> filler)
    : QObject(&header)
    , header_(header)
    , columns_(std::move(columns))
    , filler_(filler) {
    header_.setStretchLastSection(false);
    // Resize modes are set by section index, so the header needs its sections before this object
    // is built.
    for (size_t i = 0; i < columns_.size(); ++i)
        header_.setSectionResizeMode(static_cast<int>(i),
                                     i == filler_ ? QHeaderView::Fixed : QHeaderView::Interactive);
    header_.installEventFilter(this);
    connect(&header_, &QHeaderView::sectionResized, this, &FittedColumns::sectionResized);
    refit();
}

std::vector<int> FittedColumns::preferred() const {
    std::vector<int> widths;
    for (const FittedColumn& column : columns_)
        widths.push_back(column.preferred);
    return widths;
}

void FittedColumns::setPreferred(const std::vector<int>& widths) {
    for (size_t i = 0; i < columns_.size() && i < widths.size(); ++i)
        if (i != filler_)
            columns_[i].preferred = widths[i];
    refit();
}

void FittedColumns::setPreferred(size_t column, int width) {
    if (column >= columns_.size() || column == filler_)
        return;
    FittedColumn& fitted = columns_[column];
    // The minimum is applied first, then the maximum, where 0 means no limit.
    fitted.preferred = std::max(width, fitted.minimum);
    if (fitted.maximum > 0)
        fitted.preferred = std::min(fitted.preferred, fitted.maximum);
    refit();
}

void FittedColumns::setMinimum(size_t column, int width) {
    if (column >= columns_.size() || columns_[column].minimum == width)
        return;
    FittedColumn& fitted = columns_[column];
    fitted.minimum = width;
    // Raising the minimum lifts a smaller preferred width with it; lowering it leaves that width
    // alone.
    fitted.preferred = std::max(fitted.preferred, width);
    refit();
}

int FittedColumns::minimumWidth() const {
    int width = 0;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!header_.isSectionHidden(static_cast<int>(i)))
            width += columns_[i].minimum;
    return width;
}

void FittedColumns::refit() {
    apply(std::nullopt);
}

bool FittedColumns::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &header_ && event->type() == QEvent::Resize)
        refit();
    return QObject::eventFilter(watched, event);
}

void FittedColumns::sectionResized(int column, int oldWidth, int newWidth) {
    // resizeSection in apply() signals back into this slot; without the flag, a fitted width would
    // be stored as the user's choice.
    if (applying_ || column < 0 || static_cast<size_t>(column) >= columns_.size())
        return;
    auto index = static_cast<size_t>(column);
    // Hiding a section makes it 0 wide before it is marked hidden: fitted once it is.
    if (newWidth == 0) {
        QMetaObject::invokeMethod(this, &FittedColumns::refit, Qt::QueuedConnection);
        return;
    }
    // Showing it makes it wide again: no drag either.
    if (header_.isSectionHidden(column) || oldWidth == 0 || index == filler_)
        return refit();
    FittedColumn& dragged = columns_[index];
    dragged.preferred = std::max(newWidth, dragged.minimum);
    if (dragged.maximum > 0)
        dragged.preferred = std::min(dragged.preferred, dragged.maximum);
    // Holding the dragged column keeps its new width, so a squeeze falls on the others.
    apply(index);
}

void FittedColumns::apply(std::optional<size_t> held) {
    std::vector<bool> shown;
    for (size_t i = 0; i < columns_.size(); ++i)
        shown.push_back(!header_.isSectionHidden(static_cast<int>(i)));
    std::vector<int> widths = fitColumns(columns_, shown, header_.width(), filler_, held);
    applying_ = true;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (shown[i] && header_.sectionSize(static_cast<int>(i)) != widths[i])
            header_.resizeSection(static_cast<int>(i), widths[i]);
    applying_ = false;
}

} // namespace brevanto
