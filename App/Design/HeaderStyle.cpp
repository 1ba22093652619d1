/*
 * Proxies the style in use and changes two answers for a header, the direction of the sort arrow
 * and, if one was given, the title margin; the rest passes through.
 */
#include "Design/HeaderStyle.h"

#include <QHeaderView>
#include <QStyleOptionHeader>

namespace brevanto {

HeaderStyle::HeaderStyle(std::optional<int> margin)
    : margin_(margin) {}

HeaderStyle* HeaderStyle::install(QHeaderView& header, std::optional<int> margin) {
    auto* style = new HeaderStyle(margin);
    // setStyle() does not take ownership, so the header is made the parent and deletes the style
    // with itself.
    style->setParent(&header);
    header.setStyle(style);
    return style;
}

void HeaderStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element == PE_IndicatorHeaderArrow)
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            // Qt marks an ascending column "SortDown" and its styles draw that as a
            // down arrow; the file managers draw ascending up.
            QStyleOptionHeader flipped = *header;
            if (header->sortIndicator == QStyleOptionHeader::SortUp)
                flipped.sortIndicator = QStyleOptionHeader::SortDown;
            else if (header->sortIndicator == QStyleOptionHeader::SortDown)
                flipped.sortIndicator = QStyleOptionHeader::SortUp;
            // The option is const and belongs to the caller, so the arrow is turned in a copy.
            QProxyStyle::drawPrimitive(element, &flipped, painter, widget);
            return;
        }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int HeaderStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // Without a margin the base style's own value stands.
    if (metric == PM_HeaderMargin && margin_)
        return *margin_;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace brevanto
