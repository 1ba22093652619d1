#pragma once
// The thin used-space bar of the drives table: a faint capsule track and a capsule of
// the used share in the accent colour, orange once what ordinary programs can no
// longer write (used and reserved) passes `warnAbove`, followed by the share the file
// system reserves for the system in its own colour. As wide and tall as its caller
// makes it; decorative for assistive technologies.

#include "Design/Accessibility.h"
#include "Design/Theme.h"

#include <QWidget>
#include <cstdint>
#include <optional>

namespace brevanto {

class CapacityBar final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    /// The used share, clamped to 0…1; 0 with a total below 1.
    static double fraction(std::int64_t used, std::int64_t total);
    /// Orange strictly above `warnAbove`, else the accent colour.
    static DynamicColor fillColor(double fraction, std::optional<double> warnAbove);

    CapacityBar(std::int64_t used, std::int64_t total, std::optional<double> warnAbove = std::nullopt,
                QWidget* parent = nullptr);

    void setFigures(std::int64_t used, std::int64_t total);
    /// The blocks reserved for the system, drawn after the used share; 0 for none.
    void setReserved(std::int64_t reserved);
    double fraction() const { return fraction(used_, total_); }
    /// The reserved share, at most what the used share leaves of the bar.
    double reservedFraction() const;

    QSize sizeHint() const override { return {120, 6}; }
    bool accessibleHidden() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::int64_t used_;
    std::int64_t total_;
    std::int64_t reserved_ = 0;
    std::optional<double> warnAbove_;
};

} // namespace brevanto
