#pragma once
// Draws the cells of the live scan view's table: the name with its symbol and, for a
// folder that could not be read, "No access"; the size and item count right-aligned in
// equal-width digits; the share as a capacity bar; and the state, a check mark and
// "Done" or a mini spinner and "Measuring".

#include <QStyledItemDelegate>
#include <functional>
#include <memory>

namespace brevanto {

class CapacityBar;

class LiveEntryDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// The symbol of a name, and the room it takes.
    static constexpr double symbolWidth = 16;
    static constexpr double nameGap = 6;
    static constexpr double statusGap = 4;
    static constexpr double shareHeight = 6;

    /// `spinnerStep` gives the step the mini spinners are drawn at.
    explicit LiveEntryDelegate(std::function<int()> spinnerStep, QObject* parent = nullptr);
    ~LiveEntryDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The row height that fits the table's text.
    static int rowHeight();

private:
    void paintName(QPainter& painter, const QRectF& cell, const QModelIndex& index) const;
    void paintShare(QPainter& painter, const QRectF& cell, const QModelIndex& index) const;
    void paintStatus(QPainter& painter, const QRectF& cell, const QModelIndex& index) const;

    std::function<int()> spinnerStep_;
    /// The component the share bars are drawn with, laid out anew for each cell.
    std::unique_ptr<CapacityBar> bar_;
};

} // namespace brevanto
