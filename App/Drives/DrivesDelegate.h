#pragma once
// Draws the cells of the Drives table: the name beside the volume's symbol above its
// mount path; kind and format; capacity and free space right-aligned in equal-width
// digits, the free space over a capacity bar that turns orange past 90 % used; state
// and last scan in the secondary colour, the state on up to two lines. A selected row
// lies on the `wash` fill.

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
    static constexpr int stateLines = 2;

    explicit DrivesDelegate(QObject* parent = nullptr);
    ~DrivesDelegate() override;

    /// The row height that fits two lines of the table's text, at least 38.
    static int rowHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintName(QPainter& painter, const QRectF& cell, const QModelIndex& index) const;
    void paintFree(QPainter& painter, const QRectF& cell, const QModelIndex& index) const;

    std::unique_ptr<CapacityBar> bar_;
};

} // namespace brevanto
