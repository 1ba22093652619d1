#pragma once
// The small capsule that says where a figure comes from: "System" (macOS elsewhere),
// "Scan" or "Calculated", in the second caption font at medium weight, in the source's
// named colour on a 15 % wash of it, with the source's explanation as its help. The
// rows of the Space page's tree paint it with `paint`; the widget is the same drawing.

#include "Design/Accessibility.h"
#include "Design/Theme.h"
#include "StorageAccounting/SpaceLine.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

namespace brevanto {

class SourceTag final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    static constexpr double horizontalPadding = 5;
    static constexpr double verticalPadding = 1;
    static constexpr double washOpacity = 0.15;

    /// The desktop's blue for the system's figures, green for the scan's, orange for
    /// calculated ones.
    static DynamicColor tint(SpaceLine::Source source);
    static QFont font();
    /// The capsule's natural size.
    static QSizeF size(SpaceLine::Source source);
    /// Draws the tag in `rect` (its natural size, or what the caller gives).
    static void paint(QPainter& painter, const QRectF& rect, SpaceLine::Source source);

    explicit SourceTag(SpaceLine::Source source, QWidget* parent = nullptr);

    SpaceLine::Source source() const { return source_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SpaceLine::Source source_;
};

} // namespace brevanto
