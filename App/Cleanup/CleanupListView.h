#pragma once
// What the review list and the receipt's items share: a list view of rows drawn by a
// delegate, each row as tall as its content at the list's width (laid out in batches,
// so that a plan of thousands of items keeps the window responsive), scrolled by the
// pixel, without a frame; section headers, an item's path that Copy takes from the
// current row, and the insets and lines every row is drawn with.

#include <QListView>
#include <QString>
#include <QVariant>

class QPainter;

namespace brevanto {

class ItemLabel;

class CleanupListView : public QListView {
    Q_OBJECT

public:
    /// The item role that holds a row's path for Copy; rows without one copy nothing.
    static constexpr int pathRole = Qt::UserRole + 100;

    static constexpr double horizontalInset = 14;
    static constexpr double verticalInset = 5;
    /// Above a section header, except the first row's.
    static constexpr double headerGap = 10;

    explicit CleanupListView(QWidget* parent = nullptr);

    /// What an item row gives for `role`: its name to show and say, its path as tooltip
    /// and for Copy, its detail lines as the description; nothing for other roles.
    static QVariant labelData(const ItemLabel& label, int role);
    static bool isLabelRole(int role);

    /// The width the rows are laid out at.
    double rowWidth() const;

    /// A section header's height and look: callout semibold in the secondary colour.
    static double headerHeight(bool first);
    static void paintHeader(QPainter& painter, const QRectF& row, const QString& title, bool first);
    /// The hairline under a row that another row of its section follows.
    static void paintSeparator(QPainter& painter, const QRectF& row);
    /// The current row's frame while the list has the keyboard.
    static void paintFocus(QPainter& painter, const QRectF& row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace brevanto
