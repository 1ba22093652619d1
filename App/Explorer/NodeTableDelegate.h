#pragma once
// The cells of the node table, painted for the rows on screen only (no widget per row):
// - Name: the node's symbol (accent for folders, secondary otherwise) in a 16-pixel frame,
//   its name on one line cut in the middle (secondary for hidden nodes), the folder of a
//   search result below it in the caption style cut at its head, then the node's badges;
// - the sizes, Kind, Items and Modified: one line with equal-width digits, the primary
//   size in the primary foreground, the others secondary;
// - Share: a capacity bar 6 pixels high filled to the share.
// A selected row lies on the `wash` surface. A badge's help is its tooltip.

#include "Explorer/NodePresentation.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

namespace brevanto {

class NodeTableModel;

class NodeTableDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double padding = 6;
    static constexpr double iconFrame = 16;
    static constexpr double spacing = 6;
    static constexpr double shareBarHeight = 6;
    static constexpr double badgeOpacity = 0.15;
    static constexpr double badgeRadius = 3;
    static constexpr QSizeF badgePadding{4, 1};

    /// Where the parts of a name cell go in `rect`.
    struct NameLayout {
        QRectF icon;
        QRectF name;
        QString nameText;
        std::optional<QRectF> location;
        QString locationText;
        std::vector<QRectF> badges;
    };
    static NameLayout layoutName(const QRectF& rect, const FileNode& node,
                                 const std::optional<QString>& location);
    /// The width a text cell needs to show `text` whole.
    static int textCellWidth(const QString& text);
    /// The colour a badge is drawn in now.
    static QColor color(NodeBadge::Tint tint);

    explicit NodeTableDelegate(NodeTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintName(QPainter& painter, const QRectF& rect, const FileNode& node,
                   const std::optional<QString>& location) const;
    void paintShare(QPainter& painter, const QRectF& rect, double fraction) const;

    NodeTableModel& model_;
};

} // namespace brevanto
