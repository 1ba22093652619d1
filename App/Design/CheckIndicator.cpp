#include "Design/CheckIndicator.h"

#include "Design/StyledButton.h"
#include "Design/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace brevanto::CheckIndicator {

namespace {

/// The edge of an unticked box: the text colour, a little softened; over the card or
/// the canvas it reads at more than 4.5 : 1 in both appearances.
constexpr double edgeOpacity = 0.72;
constexpr double disabledOpacity = 0.4;

class CheckStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override {
        if (element != PE_IndicatorCheckBox || !option || !painter) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const Qt::CheckState state = option->state.testFlag(State_NoChange) ? Qt::PartiallyChecked
                                     : option->state.testFlag(State_On)     ? Qt::Checked
                                                                            : Qt::Unchecked;
        paint(*painter, QRectF(option->rect), state, option->state.testFlag(State_Enabled),
              option->state.testFlag(State_Sunken));
    }
};

} // namespace

void paint(QPainter& painter, const QRectF& rect, Qt::CheckState state, bool enabled, bool pressed) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    double opacity = enabled ? 1.0 : disabledOpacity;
    if (pressed)
        opacity *= 0.75;
    painter.setOpacity(painter.opacity() * opacity);
    const double edge = std::max(4.0, std::min(rect.width(), rect.height()) - 1);
    const QRectF box(rect.center().x() - edge / 2, rect.center().y() - edge / 2, edge, edge);
    const double radius = edge / 5;
    const double stroke = std::max(1.5, edge / 11);
    if (state == Qt::Unchecked) {
        QColor line = Foreground::primary();
        line.setAlphaF(static_cast<float>(line.alphaF() * edgeOpacity));
        painter.setPen(QPen(line, stroke));
        painter.setBrush(Qt::NoBrush);
        const double inset = stroke / 2;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent.color());
        painter.drawRoundedRect(box, radius, radius);
        QPen mark(PrimaryButtonStyle::labelColor(Theme::accent).color(), stroke * 1.2);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter.setPen(mark);
        if (state == Qt::Checked) {
            QPainterPath tick;
            tick.moveTo(box.left() + edge * 0.26, box.top() + edge * 0.52);
            tick.lineTo(box.left() + edge * 0.43, box.top() + edge * 0.69);
            tick.lineTo(box.left() + edge * 0.75, box.top() + edge * 0.33);
            painter.drawPath(tick);
        } else {
            painter.drawLine(QPointF(box.left() + edge * 0.28, box.center().y()),
                             QPointF(box.right() - edge * 0.28, box.center().y()));
        }
    }
    painter.restore();
}

void apply(QWidget& widget) {
    auto* style = new CheckStyle;
    style->setParent(&widget);
    widget.setStyle(style);
}

} // namespace brevanto::CheckIndicator
