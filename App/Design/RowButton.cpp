/*
 * Turns the hover, pressed and enabled state of a row into a tint and an opacity, and moves both
 * there through animated values. Every state change ends in refresh, which works out the target
 * look afresh. The tint is painted behind the content, while the opacity goes through a graphics
 * effect because it must also cover the child widgets.
 */
#include "Design/RowButton.h"

#include "Design/Appearance.h"
#include "Design/FocusRing.h"
#include "Design/Shapes.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace brevanto {

RowButtonStyle::Look RowButtonStyle::look(bool hovered, bool pressed, bool enabled) {
    if (!enabled)
        return {0.0, 0.5};
    // Pressed wins over hovered: both together give a tint of 0.16 at opacity 0.8, hover alone
    // 0.08 at 1.
    return {pressed ? 0.16 : hovered ? 0.08 : 0.0, pressed ? 0.8 : 1.0};
}

void RowButtonStyle::paintHighlight(QPainter& painter, const QRectF& rect, double radius,
                                    double tintOpacity) {
    if (tintOpacity <= 0)
        return;
    Shapes::fill(painter, rect, radius, Theme::accent.color(tintOpacity));
}

RowButton::RowButton(RowButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
    , content_(new QHBoxLayout(this))
    , opacityEffect_(new QGraphicsOpacityEffect(this))
    , tint_(0, this, [this] { update(); })
    , opacity_(1, this, [this] {
        opacityEffect_->setOpacity(opacity_.value());
        // The effect is on only below full opacity, so a row at rest is painted directly.
        opacityEffect_->setEnabled(opacity_.value() < 1);
    }) {
    content_->setContentsMargins(0, 0, 0, 0);
    opacityEffect_->setEnabled(false);
    setGraphicsEffect(opacityEffect_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Qt updates isDown() before it emits pressed or released, so refresh already sees the new
    // state.
    connect(this, &QAbstractButton::pressed, this, [this] { refresh(true); });
    connect(this, &QAbstractButton::released, this, [this] { refresh(true); });
    connect(&Appearance::shared(), &Appearance::changed, this, [this] { refresh(false); });
}

void RowButton::addWidget(QWidget* widget, int stretch) {
    // Without this a child would take the clicks that fall on it. A widget put straight into
    // content() does not get the attribute here.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    content_->addWidget(widget, stretch, Qt::AlignVCenter);
}

RowButtonStyle::Look RowButton::target() const {
    return RowButtonStyle::look(hovered_, isDown(), isEnabled());
}

void RowButton::refresh(bool animate) {
    RowButtonStyle::Look look = target();
    tint_.setTarget(look.tintOpacity, animate);
    opacity_.setTarget(look.opacity, animate);
}

QSize RowButton::sizeHint() const {
    return content_->sizeHint();
}

QSize RowButton::minimumSizeHint() const {
    return content_->minimumSize();
}

bool RowButton::event(QEvent* event) {
    HoverEvent hover = HoverEvent::of(*event);
    // An empty value means the event says nothing about hover, so the last state stands. It is
    // stored before refresh, which reads it.
    if (hover.hovered)
        hovered_ = *hover.hovered;
    if (hover.refresh)
        refresh(true);
    return QAbstractButton::event(event);
}

void RowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled row never shows a tint, even one still fading out.
    if (isEnabled())
        RowButtonStyle::paintHighlight(painter, QRectF(rect()), style_.radius, tint_.value());
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), style_.radius);
}

} // namespace brevanto
