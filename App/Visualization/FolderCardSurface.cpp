/*
 * Works out and paints a card's look from two eased amounts, one for selection and one for hover.
 * The setters only move a target; `look()` reads the values as they stand at that moment, so each
 * repaint asked for by `changed` shows the next step.
 */
#include "Visualization/FolderCardSurface.h"

#include "Design/Shapes.h"
#include "Design/Theme.h"

#include <QPainter>
#include <algorithm>

namespace brevanto {

namespace {

// Blends each channel linearly, alpha included: from 0.2 to 0.6 at an amount of 0.25 gives 0.3.
// The clamp keeps the result between the two colours.
QColor mix(const QColor& from, const QColor& to, double amount) {
    amount = std::clamp(amount, 0.0, 1.0);
    auto channel = [amount](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(static_cast<float>(channel(from.redF(), to.redF())),
                            static_cast<float>(channel(from.greenF(), to.greenF())),
                            static_cast<float>(channel(from.blueF(), to.blueF())),
                            static_cast<float>(channel(from.alphaF(), to.alphaF())));
}

} // namespace

FolderCardSurface::Look FolderCardSurface::look(double selected, double hovered) {
    // At the ends of a change each part is exactly its role, so no rounding tints a
    // settled card.
    auto between = [](const QColor& from, const QColor& to, double amount) {
        return amount <= 0 ? from : amount >= 1 ? to : mix(from, to, amount);
    };
    // Hover is blended first and selection over it, so at full selection hover no longer shows in
    // the border.
    const QColor rest = between(Theme::hairline.color(), Theme::accent.color(hoverBorderOpacity), hovered);
    Look result;
    result.fill = between(Theme::card.color(), Theme::wash.color(), selected);
    result.border = between(rest, Theme::accent.color(), selected);
    result.borderWidth = borderWidth + (selectedBorderWidth - borderWidth) * std::clamp(selected, 0.0, 1.0);
    return result;
}

// Both values need `changed`, so it is copied into each and must not be moved into the first.
FolderCardSurface::FolderCardSurface(bool selected, QObject* owner, std::function<void()> changed)
    : QObject(owner)
    , selected_(selected ? 1 : 0, this, changed)
    , hovered_(0, this, changed) {}

void FolderCardSurface::setSelected(bool selected) {
    selected_.setTarget(selected ? 1 : 0);
}

void FolderCardSurface::setHovered(bool hovered) {
    hovered_.setTarget(hovered ? 1 : 0);
}

void FolderCardSurface::paint(QPainter& painter, const QRectF& rect) const {
    paint(painter, rect, look());
}

void FolderCardSurface::paint(QPainter& painter, const QRectF& rect, const Look& look) {
    // The border lies inside the edge, over the fill, so the fill has to come first.
    Shapes::fill(painter, rect, cornerRadius, look.fill);
    Shapes::strokeInside(painter, rect, cornerRadius, look.border, look.borderWidth);
}

} // namespace brevanto
