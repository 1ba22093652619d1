#pragma once
// The circular gauge of how full a disk is: a full `track` circle, an arc of the used
// share from twelve o'clock clockwise in the gauge's tint, then an arc of the blocks the
// file system reserves for the system in their own colour, and the used percentage with
// the word "used" in its centre. The tint turns `caution` from 85 % and `danger` from
// 95 % of what ordinary programs can no longer write (used and reserved); with no
// figures the ring is empty, shows "—" and is `other`. Changes of the share ease out
// over 0.2 seconds unless motion is reduced.

#include "Design/Accessibility.h"
#include "Design/Motion.h"
#include "Design/Theme.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace brevanto {

class DiskRing final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    /// The used share, 0…1; none without both figures or with a total below 1.
    static std::optional<double> fraction(std::optional<std::int64_t> used,
                                          std::optional<std::int64_t> total);
    /// The gauge's colour role (the overview colours its card by it too).
    static DynamicColor tint(std::optional<std::int64_t> used, std::optional<std::int64_t> total);
    /// The share as a whole percentage, halves away from zero.
    static int percent(double fraction);
    /// "42%", or "—" without a share.
    static QString percentText(std::optional<double> fraction);
    /// "Disk 42 percent used", with ", 20 percent reserved for the system" when a share
    /// is reserved, or "Disk usage unknown".
    static QString accessibleLabel(std::optional<double> fraction, double reservedFraction = 0);

    DiskRing(std::optional<std::int64_t> used, std::optional<std::int64_t> total, double size,
             double lineWidth, QWidget* parent = nullptr);

    void setFigures(std::optional<std::int64_t> used, std::optional<std::int64_t> total);
    /// The blocks reserved for the system, drawn after the used arc; 0 for none.
    void setReserved(std::int64_t reserved);
    std::int64_t reserved() const { return reserved_; }
    DynamicColor tint() const;
    std::optional<double> fraction() const { return fraction(used_, total_); }
    /// The reserved share, 0…1 less the used share; 0 without figures.
    double reservedFraction() const;
    /// The share the arc is drawn at now (animated).
    double shownFraction() const { return arc_.value(); }

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<std::int64_t> used_;
    std::optional<std::int64_t> total_;
    std::int64_t reserved_ = 0;
    double size_;
    double lineWidth_;
    AnimatedValue arc_;
};

} // namespace brevanto
