#pragma once
// A one-value bar: a capsule track with a capsule fill of `fraction` of its width in
// `color`, never narrower than it is tall. No fraction, or one of 0 or less, shows the
// track alone. Decorative for assistive technologies (the row beside it says the value).

#include "Design/Accessibility.h"
#include "Design/Theme.h"

#include <QWidget>
#include <optional>

namespace brevanto {

class SizeBar final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    SizeBar(std::optional<double> fraction, DynamicColor color, double height, QWidget* parent = nullptr);

    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return fraction_; }

    /// The fill's width in a bar `width` × `height`; none when only the track shows.
    static std::optional<double> fillWidth(double width, double height, std::optional<double> fraction);

    QSize sizeHint() const override;
    bool accessibleHidden() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<double> fraction_;
    DynamicColor color_;
    double height_;
};

} // namespace brevanto
