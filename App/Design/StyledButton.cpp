/*
 * Sizes and paints a push button in one of two looks, held as a variant whose active alternative
 * decides font, padding, colours and opacity. sizeHint and paintEvent build on the same font,
 * symbol edge and gap, so the centred content fits the size asked for. The button's pressed and
 * released signals drive the feedback object, whose scale is applied to the whole drawing.
 */
#include "Design/StyledButton.h"

#include "Design/ActionFeedback.h"
#include "Design/ColorContrast.h"
#include "Design/FocusRing.h"
#include "Design/Icons.h"
#include "Design/Shapes.h"
#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace brevanto {

namespace {
constexpr double cornerRadius = 8;
constexpr double symbolGap = 6;
constexpr DynamicColor white = Theme::dynamic(0xFFFFFF, 0xFFFFFF);
} // namespace

// Decides separately for each appearance, so one tint can give a white label in light and a dark
// one in dark; equal contrast goes to white. The accent does just that: its deep light value takes
// white, its pale dark value takes 0xFF16182A. An ink tint skips the comparison and takes the
// onInk pair as it is.
DynamicColor PrimaryButtonStyle::labelColor(DynamicColor tint) {
    if (tint == Theme::ink)
        return Theme::onInk;
    // White where it reads on the tint, else the dark of `onInk`: the accent of the dark
    // appearance is pale, and white on it looks disabled.
    auto on = [](std::uint32_t fill) {
        const QColor background = QColor::fromRgba(fill);
        return colorContrast(QColor(Qt::white), background) >=
                       colorContrast(Theme::onInk.resolve(true), background)
                   ? white.light
                   : Theme::onInk.dark;
    };
    return {on(tint.light), on(tint.dark)};
}

double PrimaryButtonStyle::opacity(bool enabled, bool pressed) {
    // Disabled is tested first, so a button that is disabled while held down is drawn at 0.4, not
    // 0.8.
    return !enabled ? 0.4 : pressed ? 0.8 : 1.0;
}

// A press shows in the fill here, which is why this look's opacity depends on the enabled state
// alone.
DynamicColor SecondaryButtonStyle::background(bool pressed) {
    return pressed ? Theme::wash : Theme::card;
}

double SecondaryButtonStyle::opacity(bool enabled) {
    return enabled ? 1.0 : 0.45;
}

StyledButton::StyledButton(QString title, Style style, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
    , feedback_(new ActionFeedback(this)) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setButtonStyle(style);
    connect(this, &QAbstractButton::pressed, this, [this] { feedback_->setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { feedback_->setPressed(false); });
}

StyledButton::StyledButton(QString title, std::string symbol, Style style, QWidget* parent)
    : StyledButton(std::move(title), style, parent) {
    // Stored after the delegated constructor has run, which is early enough because sizeHint reads
    // the symbol at each call.
    symbol_ = std::move(symbol);
}

void StyledButton::setButtonStyle(Style style) {
    style_ = style;
    // The generic lambda needs a fullWidth member in every alternative of the variant, so a
    // further style must have one too.
    bool full = std::visit([](const auto& s) { return s.fullWidth; }, style_);
    setSizePolicy(full ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Font weight and padding differ between the looks, so the natural size can change even when
    // the size policy stays the same.
    updateGeometry();
    update();
}

double StyledButton::opacity() const {
    if (primary())
        return PrimaryButtonStyle::opacity(isEnabled(), isDown());
    return SecondaryButtonStyle::opacity(isEnabled());
}

QFont StyledButton::labelFont() const {
    return Typography::font(TextStyle::callout, primary() ? QFont::DemiBold : QFont::Medium);
}

QSizeF StyledButton::padding() const {
    return primary() ? QSizeF(14, 7) : QSizeF(12, 6);
}

double StyledButton::symbolEdge() const {
    return Icons::edge(labelFont());
}

QSize StyledButton::sizeHint() const {
    QFontMetricsF metrics(labelFont());
    double width = metrics.horizontalAdvance(text()) + 2 * padding().width();
    double content = metrics.height();
    // The gap counts only between a symbol and a text. A primary button with a text 60 wide and a
    // symbol of 16 comes to 60 + 28 + 16 + 6 = 110.
    if (symbol_) {
        width += symbolEdge() + (text().isEmpty() ? 0 : symbolGap);
        content = std::max(content, symbolEdge());
    }
    return {static_cast<int>(std::ceil(width)),
            static_cast<int>(std::ceil(content + 2 * padding().height()))};
}

QSize StyledButton::minimumSizeHint() const {
    // The label is painted without eliding or wrapping, so a layout must not make the button
    // smaller than its natural size.
    return sizeHint();
}

// Only points inside the rounded outline count, so a click in the empty corner outside the curve
// does not press the button. The shape is the unscaled one, whatever the feedback's scale is.
bool StyledButton::hitButton(const QPoint& pos) const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return shape.contains(QPointF(pos));
}

void StyledButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    QRectF box(rect());
    double scale = feedback_->scale();
    if (scale != 1.0) {
        // Moves the centre to the origin, scales, and moves it back; scaling alone would pull the
        // drawing towards the top left corner.
        painter.translate(box.center());
        painter.scale(scale, scale);
        painter.translate(-box.center());
    }

    QColor labelColor;
    if (const auto* style = std::get_if<PrimaryButtonStyle>(&style_)) {
        Shapes::fill(painter, box, cornerRadius, style->tint.color());
        labelColor = PrimaryButtonStyle::labelColor(style->tint).color();
    } else {
        Shapes::fill(painter, box, cornerRadius, SecondaryButtonStyle::background(isDown()).color());
        Shapes::strokeInside(painter, box, cornerRadius, Theme::hairline.color());
        labelColor = Foreground::primary();
    }

    // The label, centred.
    QFontMetricsF metrics(labelFont());
    double textWidth = metrics.horizontalAdvance(text());
    double edge = symbol_ ? symbolEdge() : 0;
    double gap = symbol_ && !text().isEmpty() ? symbolGap : 0;
    // Symbol, gap and text are centred as one group: in a box 110 wide, a group of 16 + 6 + 60 =
    // 82 starts at 14, the primary padding.
    double x = box.center().x() - (edge + gap + textWidth) / 2;
    double middle = box.center().y();
    if (symbol_)
        Icons::paint(painter, QRectF(x, middle - edge / 2, edge, edge), *symbol_, labelColor);
    painter.setFont(labelFont());
    painter.setPen(labelColor);
    // drawText takes a baseline: with ascent 12 and descent 4 it lies 4 below the middle, so the
    // text reaches 8 to either side.
    painter.drawText(QPointF(x + edge + gap, middle + (metrics.ascent() - metrics.descent()) / 2), text());

    // Outline and focus ring keep full strength on a dimmed button, but still follow the scale set
    // above.
    painter.setOpacity(1.0);
    feedback_->paintOutline(painter, box);
    if (FocusRing::shown(*this)) {
        // On the accent fill the accent ring would not show: one in the label's colour,
        // just inside the edge, does in either appearance.
        if (primary())
            FocusRing::paint(painter, box.adjusted(2, 2, -2, -2), cornerRadius - 2, labelColor);
        else
            FocusRing::paint(painter, box, cornerRadius);
    }
}

} // namespace brevanto
