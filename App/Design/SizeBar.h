#pragma once
// A one-value bar: a capsule track with a capsule fill of `fraction` of its width in
// `color`, never narrower than it is tall. No fraction, or one of 0 or less, shows the
// track alone. A disk's bar may run on with the share its file system reserves for the
// system, in that share's own colour. Decorative for assistive technologies (the row
// beside it says the value).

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
    /// The share drawn after the fill in the reserved colour; 0 for none.
    void setReservedFraction(double fraction);
    double reservedFraction() const { return reserved_; }

    /// The fill's width in a bar `width` × `height`; none when only the track shows.
    static std::optional<double> fillWidth(double width, double height, std::optional<double> fraction);

    QSize sizeHint() const override;
    bool accessibleHidden() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<double> fraction_;
    double reserved_ = 0;
    DynamicColor color_;
    double height_;
};

} // namespace brevanto
