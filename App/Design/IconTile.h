#pragma once
// A square tile showing one symbol in `color` on a 14 % wash of it, with corners of
// 0.28 × its edge: the heading image of cards and empty states. Decorative for
// assistive technologies.

#include "Design/Accessibility.h"
#include "Design/Theme.h"

#include <QWidget>
#include <string>

namespace brevanto {

class IconTile final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    /// The symbol's size (as a font size) in a tile of `size`.
    static constexpr double symbolPointSize(double size) { return 0.45 * size; }
    static constexpr double cornerRadius(double size) { return 0.28 * size; }
    static constexpr double washOpacity = 0.14;

    IconTile(std::string systemImage, DynamicColor color, double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool accessibleHidden() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string systemImage_;
    DynamicColor color_;
    double size_;
};

} // namespace brevanto
