#include "Design/CheckIndicator.h"

#include "Design/StyledButton.h"
#include "Design/Theme.h"

#include <QApplication>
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

// Overrides the drawing of primitives and nothing else, so the indicators' sizes and spacing
// remain those of the style beneath.
class CheckStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override {
        if (element == PE_IndicatorRadioButton && option && painter) {
            paintRadio(*painter, QRectF(option->rect), option->state.testFlag(State_On),
                       option->state.testFlag(State_Enabled), option->state.testFlag(State_Sunken));
            return;
        }
        if ((element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) || !option ||
            !painter) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The partial state is tested first and so wins over a set On flag.
        const Qt::CheckState state = option->state.testFlag(State_NoChange) ? Qt::PartiallyChecked
                                     : option->state.testFlag(State_On)     ? Qt::Checked
                                                                            : Qt::Unchecked;
        paint(*painter, QRectF(option->rect), state, option->state.testFlag(State_Enabled),
              option->state.testFlag(State_Sunken));
    }
};

/// The painter's opacity for the indicator's state; the square it is drawn in and the
/// width of its lines.
struct Frame {
    QRectF box;
    double edge = 0;
    double stroke = 0;
};

Frame begin(QPainter& painter, const QRectF& rect, bool enabled, bool pressed) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    double opacity = enabled ? 1.0 : disabledOpacity;
    if (pressed)
        opacity *= 0.75;
    painter.setOpacity(painter.opacity() * opacity);
    const double edge = std::max(4.0, std::min(rect.width(), rect.height()) - 1);
    return {QRectF(rect.center().x() - edge / 2, rect.center().y() - edge / 2, edge, edge), edge,
            std::max(1.5, edge / 11)};
}

QColor edgeColor() {
    QColor line = Foreground::primary();
    // Scales the alpha the text colour already has instead of replacing it.
    line.setAlphaF(static_cast<float>(line.alphaF() * edgeOpacity));
    return line;
}

} // namespace

void paintRadio(QPainter& painter, const QRectF& rect, bool checked, bool enabled, bool pressed) {
    const Frame frame = begin(painter, rect, enabled, pressed);
    if (!checked) {
        painter.setPen(QPen(edgeColor(), frame.stroke));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving in by half the stroke keeps the outline inside
        // the square and as large as the filled circle.
        const double inset = frame.stroke / 2;
        painter.drawEllipse(frame.box.adjusted(inset, inset, -inset, -inset));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent.color());
        painter.drawEllipse(frame.box);
        painter.setBrush(PrimaryButtonStyle::labelColor(Theme::accent).color());
        // The dot's diameter; the ellipse call below takes radii, hence the halves.
        const double dot = frame.edge * 0.38;
        painter.drawEllipse(frame.box.center(), dot / 2, dot / 2);
    }
    painter.restore();
}

void paint(QPainter& painter, const QRectF& rect, Qt::CheckState state, bool enabled, bool pressed) {
    const Frame frame = begin(painter, rect, enabled, pressed);
    const QRectF& box = frame.box;
    const double edge = frame.edge;
    const double radius = edge / 5;
    const double stroke = frame.stroke;
    if (state == Qt::Unchecked) {
        painter.setPen(QPen(edgeColor(), stroke));
        painter.setBrush(Qt::NoBrush);
        const double inset = stroke / 2;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent.color());
        painter.drawRoundedRect(box, radius, radius);
        // The mark grows with the box but stays a fifth thicker than the outline: 1.8 for a stroke
        // of 1.5.
        QPen mark(PrimaryButtonStyle::labelColor(Theme::accent).color(), stroke * 1.2);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter.setPen(mark);
        if (state == Qt::Checked) {
            // The points are fractions of the edge, so the tick scales with the box. At an edge of
            // 15 it runs from (3.9, 7.8) down to (6.45, 10.35) and up to (11.25, 4.95).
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
    // QWidget::setStyle does not take ownership; making the widget the parent ties the style's
    // life to it. Child widgets do not inherit a style set this way and need their own call.
    auto* style = new CheckStyle;
    style->setParent(&widget);
    widget.setStyle(style);
}

void applyToApplication() {
    // The cast comes first, since without a QApplication there is no style to ask for.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        dynamic_cast<CheckStyle*>(QApplication::style()))
        return;
    // Over a fresh copy of the desktop's style, which the application then owns.
    QApplication::setStyle(new CheckStyle);
}

} // namespace brevanto::CheckIndicator
