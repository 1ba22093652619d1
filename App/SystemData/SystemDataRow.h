#pragma once
// How one row of the location outline is drawn, at every depth and without a widget per
// row: the category's symbol, the title cut in the middle, the marks for protected,
// shared and in-use items, the disposition tag and the size, which keeps its full width.
// Assistive technology reads the row as one element (the model's accessible text).

#include "StorageDomain/SystemDataItem.h"

#include <QRectF>
#include <QStyledItemDelegate>
#include <string_view>
#include <vector>

namespace brevanto {

class SystemDataOutlineModel;

class SystemDataRow final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double spacing = 8;
    static constexpr double symbolFrame = 18;
    static constexpr double sizeMinimumWidth = 72;
    static constexpr double rowHeight = 26;

    /// One warning mark: its symbol and what its tooltip says.
    struct Mark {
        std::string_view symbol;
        QString toolTip;
        bool isOrange = false;
    };
    /// Lock, two squares, bolt: in this order, each only when it applies.
    static std::vector<Mark> marks(const SystemDataItem& item);

    struct Layout {
        QRectF symbol;
        QRectF title;
        QString titleText;
        std::vector<QRectF> marks;
        QRectF tag;
        /// The tag is a dot without its words, so that the title is not cut.
        bool compactTag = false;
        QRectF size;
    };
    /// Where each part goes in a row `rect`, the size text given.
    static Layout layout(const QRectF& rect, const SystemDataItem& item, const QString& sizeText);

    explicit SystemDataRow(const SystemDataOutlineModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const SystemDataOutlineModel& model_;
};

/// Gives a tree of such rows the selection colour the rows paint themselves, so the
/// indentation and disclosure area of a selected row match it, in light and dark.
void applySelectionColors(QAbstractItemView& view);

} // namespace brevanto
