#pragma once
// Draws one row of the deleted files in use, its lines 4 apart: the process (medium
// weight) with the logical size at the trailing edge in equal-width digits; "PID … ·
// Descriptor … · Logical size" in the caption style and secondary colour; and, when lsof
// named it, the file's path in the fixed-pitch caption font, shortened in the middle.

#include <QFont>
#include <QStyledItemDelegate>

namespace brevanto {

class UnlinkedFileRow final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double lineSpacing = 4;
    static constexpr double verticalPadding = 7;
    static constexpr double horizontalPadding = 8;
    static constexpr double sizeGap = 12;

    explicit UnlinkedFileRow(QObject* parent = nullptr);

    static QFont titleFont();
    static QFont sizeFont();
    static QFont detailFont();
    static QFont nameFont();
    /// The height of a row with or without its path line.
    static double height(bool hasName);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace brevanto
