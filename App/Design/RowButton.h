#pragma once
// A clickable list row (sidebar entries, quick wins, System Data buckets): the row's
// own views laid out inside, and behind them an `accent` tint of the whole row frame,
// 0.08 while hovered and 0.16 while pressed; the whole row is drawn at 0.8 while pressed
// and 0.5 when disabled, with no tint. The full frame takes clicks and hover, also where
// nothing is drawn. Changes ease out over 0.2 seconds unless motion is reduced.
//
// Lists drawn by item delegates paint the same highlight with `paintHighlight`.

#include "Design/Motion.h"

#include <QAbstractButton>
#include <QBoxLayout>

class QGraphicsOpacityEffect;

namespace brevanto {

struct RowButtonStyle {
    /// The sidebar and list rows use 6.
    double radius = 6;

    struct Look {
        double tintOpacity;
        double opacity;
        bool operator==(const Look&) const = default;
    };
    static Look look(bool hovered, bool pressed, bool enabled);
    /// The tint of a row in `rect` at `tintOpacity`.
    static void paintHighlight(QPainter& painter, const QRectF& rect, double radius, double tintOpacity);
};

class RowButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RowButton(RowButtonStyle style = {}, QWidget* parent = nullptr);

    /// The row's views go here (a horizontal row, no margins of its own). Views added
    /// let the pointer through to the row.
    QHBoxLayout* content() const { return content_; }
    void addWidget(QWidget* widget, int stretch = 0);

    bool hovered() const { return hovered_; }
    /// The look being moved to.
    RowButtonStyle::Look target() const;
    /// The tint drawn now.
    double tintOpacity() const { return tint_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;
    bool hitButton(const QPoint&) const override { return true; }

private:
    void refresh(bool animate);

    RowButtonStyle style_;
    QHBoxLayout* content_;
    QGraphicsOpacityEffect* opacityEffect_;
    bool hovered_ = false;
    AnimatedValue tint_;
    AnimatedValue opacity_;
};

} // namespace brevanto
