#pragma once
// Draws the cells of the Drives table: the name beside the volume's symbol above its
// mount path; kind and format; capacity and free space right-aligned in equal-width
// digits, the free space over a capacity bar that turns orange past 90 % used; state
// and last scan in the secondary colour. Format, state and last scan wrap onto a second
// line when their column is narrower than their text. A selected row lies on the `wash`
// fill.

#include <QStyledItemDelegate>
#include <memory>

namespace brevanto {

class CapacityBar;

class DrivesDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int minimumRowHeight = 38;
    static constexpr double nameLineGap = 1;
    static constexpr double freeLineGap = 2;
    static constexpr double symbolGap = 6;
    static constexpr double barWidth = 60;
    static constexpr double barHeight = 4;
    /// The share used past which the bar warns.
    static constexpr double warnAbove = 0.9;
    /// The lines the texts of format, state and last scan may take.
    static constexpr int wrappedLines = 2;

    explicit DrivesDelegate(QObject* parent = nullptr);
    ~DrivesDelegate() override;

    /// The row height that fits two lines of the table's text, at least 38.
    static int rowHeight();
    /// Whether the texts of `column` wrap onto a second line.
    static bool wraps(int column);
    /// The narrowest width at which `text` in `font` takes at most two lines, broken at
    /// its blanks.
    static double twoLineWidth(const QString& text, const QFont& font);
    /// The width of `column`'s content: its name beside the symbol (the mount path is
    /// cut in the middle), or its text, on two lines where the column wraps; without the
    /// cell's padding.
    static double contentWidth(int column, const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintName(QPainter& painter, const QRectF& cell, const QModelIndex& index) const;
    void paintFree(QPainter& painter, const QRectF& cell, const QModelIndex& index) const;
    static void paintLines(QPainter& painter, const QRectF& cell, const QString& text, const QColor& color);

    std::unique_ptr<CapacityBar> bar_;
};

} // namespace brevanto
