#pragma once
// How one verified cleanup opportunity is drawn in its list, without a widget per row:
// the checkbox at the top, then the title and the first path each on one line cut in the
// middle, the explanation and what removing the item means each wrapped on up to two
// lines (elided after the second), and the warning to quit the app first; in the second
// column the largest figure it could give back over its confidence word. A row is as tall
// as its text needs at the column's width, so no line is squeezed.

#include <QFont>
#include <QStringList>
#include <QStyledItemDelegate>

namespace brevanto {

class OpportunityRow final : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// The parts of a row, on the item of its first column; the figure and confidence
    /// on the item of its second.
    enum Role {
        titleRole = Qt::UserRole + 20,
        pathRole,
        explanationRole,
        consequencesRole,
        quitRole,
        figureRole,
        confidenceRole,
        /// Any item drawn in the secondary colour of the appearance on screen when it
        /// paints: an item's own foreground would keep the colour of the appearance the
        /// list was filled in.
        secondaryRole,
    };

    static constexpr double padding = 6;
    static constexpr double spacing = 8;
    static constexpr double lineSpacing = 2;
    static constexpr int wrappedLines = 2;
    static constexpr double quitSymbol = 12;
    /// How far a heading of the lists beside the outline stands in from their edge.
    static constexpr int headingInset = 8;

    /// `text` broken into the lines it takes within `width`, at word boundaries where it
    /// can: at most `maximumLines`, the last one elided when more text follows.
    static QStringList wrapped(const QString& text, const QFont& font, double width,
                               int maximumLines = wrappedLines);

    struct Line {
        QString text;
        QFont font;
        bool secondary = true;
        bool orange = false;
    };
    /// The lines of the text column of `index` at `width`, top to bottom.
    static std::vector<Line> lines(const QModelIndex& index, double width);
    /// The height a row of the first column takes when that column is `width` wide.
    static double height(const QModelIndex& index, double width);

    explicit OpportunityRow(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Where the checkbox of a row in `rect` sits: at the top, level with the title.
    static QRect checkRect(const QStyleOptionViewItem& option, const QRect& rect);
    /// The width the first column gives the item `index`, read from its view (before the
    /// view has laid out its columns, a width that wraps like a narrow pane).
    static double columnWidth(const QStyleOptionViewItem& option, const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    static double textLeft(const QStyleOptionViewItem& option);
};

} // namespace brevanto
