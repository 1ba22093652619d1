#pragma once
// Draws the rows of the Space page's tree. A line's row holds, left to right, 8 apart:
// its symbol in an 18-wide frame, its title, a lock when the line is protected, a
// flexible gap, the source tag, a 44 x 5 share bar against the top-level line, and the
// size in a frame at least 64 wide, aligned right. As the row narrows the share bar goes
// first, then the tag; only when neither fits does the title wrap onto further lines, the
// row growing to hold them, and only past three lines is it shortened. Section headings
// are drawn as section labels, scanned volumes no line matches as label-and-value rows.

#include "StorageAccounting/SpaceLine.h"

#include <QRectF>
#include <QStringList>
#include <QStyledItemDelegate>
#include <memory>

namespace brevanto {

class CapacityBar;
class SectionLabel;

class SpaceLineRow final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr double spacing = 8;
    static constexpr double symbolWidth = 18;
    static constexpr double minimumGap = 8;
    static constexpr double barWidth = 44;
    static constexpr double barHeight = 5;
    static constexpr double sizeMinimumWidth = 64;
    static constexpr double rowHeight = 28;
    static constexpr double highlightRadius = 6;

    /// Which of the three layouts a row takes.
    struct Arrangement {
        bool tag = true;
        bool bar = true;
        bool operator==(const Arrangement&) const = default;
    };
    /// The natural widths of a row's texts and tag; `lock` is 0 for a line that is not
    /// protected.
    struct Widths {
        double title = 0;
        double lock = 0;
        double tag = 0;
        double size = 0;
        /// The title itself, which says how many lines it wraps to; without it a title
        /// too wide for one line takes two.
        QString text = {};
    };
    /// The most lines a title wraps to before it is shortened.
    static constexpr int maximumTitleLines = 3;
    /// The first of the layouts (tag and bar, tag alone, neither) whose items all fit
    /// `width` at their natural widths; the last when none does.
    static Arrangement arrange(double width, const Widths& widths);
    /// The lines the title takes in a row `width` wide: 1 while it fits on one beside the
    /// size (the tag and the bar left out), else the lines it wraps to there, at most
    /// `maximumTitleLines`.
    static int titleLines(double width, const Widths& widths);
    /// The height of a row `width` wide: `rowHeight`, taller for a title on more lines.
    static double height(double width, const Widths& widths);
    /// Where each item of a row goes in `rect`. A left-out item has an empty rectangle.
    struct Geometry {
        Arrangement arrangement;
        int titleLines = 1;
        QRectF symbol;
        QRectF title;
        QRectF lock;
        QRectF tag;
        QRectF bar;
        QRectF size;
    };
    static Geometry geometry(const QRectF& rect, const Widths& widths);

    /// The fonts of the title, the size and the lock.
    static QFont titleFont();
    static QFont sizeFont();
    static QFont lockFont();
    /// The widths of a line's row with its size text.
    static Widths widths(const SpaceLine& line, const QString& sizeText);
    /// The title's text as drawn in `geometry.title`: its lines, the last elided.
    static QStringList titleText(const SpaceLine& line, const Geometry& geometry);
    /// The title does not show whole (its help text then gives it).
    static bool isCut(const SpaceLine& line, const Geometry& geometry);
    /// The width a row of `index` is painted in: the tree's column less the row's
    /// indentation and insets, which a size hint is not told.
    static double lineWidth(const QStyleOptionViewItem& option, const QModelIndex& index);

    explicit SpaceLineRow(QObject* parent = nullptr);
    ~SpaceLineRow() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintLine(QPainter& painter, const QRectF& rect, const SpaceLine& line, const QString& sizeText,
                   std::int64_t total) const;

    // Components drawn into the rows; never shown themselves.
    std::unique_ptr<CapacityBar> bar_;
    std::unique_ptr<SectionLabel> heading_;
};

} // namespace brevanto
