#pragma once
// A flow layout: items at their ideal size, left to right, wrapping onto a new line
// when the next one would pass the right edge. Items are top-aligned within a line and
// lines left-aligned; nothing is centred, justified or shrunk (an item wider than the
// whole width starts its own line and overflows it). The legend of a stacked bar uses
// it; `measure` and `place` are the rule itself.

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace brevanto {

class WrapLayout final : public QLayout {
    Q_OBJECT

public:
    /// The size the items take at `proposedWidth` (none: an unlimited width, so one line).
    static QSizeF measure(const std::vector<QSizeF>& items, std::optional<double> proposedWidth,
                          double spacing, double lineSpacing);
    /// Each item's rectangle in `bounds`.
    static std::vector<QRectF> place(const std::vector<QSizeF>& items, const QRectF& bounds, double spacing,
                                     double lineSpacing);

    WrapLayout(double spacing, double lineSpacing, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> itemSizes() const;

    QList<QLayoutItem*> items_;
    double spacing_;
    double lineSpacing_;
};

} // namespace brevanto
