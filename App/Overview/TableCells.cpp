#include "Overview/TableCells.h"

#include "Design/CapacityBar.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>

namespace brevanto::TableCells {

namespace {

/// The application's style with column titles inset by `padding`.
class HeaderStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_HeaderMargin)
            return padding;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void paintBar(QPainter& painter, CapacityBar& bar, const QRect& box) {
    if (box.isEmpty())
        return;
    // Drawn through an image of its own: a widget drawn straight onto the painter of
    // another widget's paint event lands out of place.
    double ratio = painter.device()->devicePixelRatioF();
    bar.resize(box.size());
    QPixmap image(box.size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawPixmap(box.topLeft(), image);
}

void insetTitles(QHeaderView& header) {
    auto* style = new HeaderStyle();
    style->setParent(&header);
    header.setStyle(style);
}

} // namespace brevanto::TableCells
