#pragma once
// The surface of one folder card: a rounded shape filled with the wash while selected
// and the card colour otherwise, with a border inside its edge in the accent (2 pixels)
// while selected, the accent at 0.55 while the pointer is over it, and the hairline at
// rest. Hover and selection changes ease out over 0.2 seconds, and switch at once while
// the desktop asks for reduced motion.

#include "Design/Motion.h"

#include <QColor>
#include <QObject>
#include <functional>

class QPainter;
class QRectF;

namespace brevanto {

class FolderCardSurface final : public QObject {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 12;
    static constexpr double selectedBorderWidth = 2;
    static constexpr double borderWidth = 1;
    static constexpr double hoverBorderOpacity = 0.55;

    struct Look {
        QColor fill;
        QColor border;
        double borderWidth = 1;

        bool operator==(const Look&) const = default;
    };

    /// The look with selection and hover each from 0 (off) to 1 (on), in between while
    /// a change eases: the selected look wins over the hovered one.
    static Look look(double selected, double hovered);

    /// A surface that starts settled in `selected`, not hovered; `changed` runs at every
    /// step of an animation (the owner repaints the card).
    FolderCardSurface(bool selected, QObject* owner, std::function<void()> changed);

    void setSelected(bool selected);
    void setHovered(bool hovered);
    bool selected() const { return selected_.target() > 0.5; }
    bool hovered() const { return hovered_.target() > 0.5; }
    /// The look now, part way through a change while one eases.
    Look look() const { return look(selected_.value(), hovered_.value()); }

    /// Paints the surface filling `rect`.
    void paint(QPainter& painter, const QRectF& rect) const;
    static void paint(QPainter& painter, const QRectF& rect, const Look& look);

private:
    AnimatedValue selected_;
    AnimatedValue hovered_;
};

} // namespace brevanto
