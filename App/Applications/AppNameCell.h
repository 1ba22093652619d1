#pragma once
// Draws the application table's cells. Name: the icon (22 × 22), the name with a green
// dot while it runs and a lock when the system protects it, and under it in the caption
// font the support text in the accent colour before the subtitle, cut short in the
// middle. Size: one line at the trailing edge in equal-width digits, in the secondary
// style unless it is a complete measurement.

#include <QStyledItemDelegate>

namespace brevanto {

class AppNameCell final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double iconEdge = 22;
    static constexpr double spacing = 8;
    static constexpr double markSpacing = 4;
    static constexpr double lineSpacing = 6;
    static constexpr double runningDot = 6;

    using QStyledItemDelegate::QStyledItemDelegate;

    /// Two lines: the name's and the caption's.
    static int rowHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintName(QPainter& painter, const QRectF& cell, const QModelIndex& index) const;
};

} // namespace brevanto
