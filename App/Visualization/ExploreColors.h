#pragma once
// The colour the cards, bubbles and mind-map panes give an item, as a role of the
// design system's chart colours: a series colour, the "other" colour, or the accent at
// an opacity. Panes resolve the role through the theme when they draw, so the scene
// knows nothing of light and dark.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/FileTypeGroup.h"
#include "Visualization/ColorBy.h"

#include <array>
#include <limits>
#include <optional>

namespace brevanto {

struct ExploreColor {
    enum class Role {
        series, // the chart colour at `seriesIndex`, 0 to 7
        other,  // anything without a colour of its own
        accent, // the accent colour at `opacity`
    };

    Role role = Role::other;
    int seriesIndex = 0;
    double opacity = 1;

    static constexpr ExploreColor series(int index) { return {Role::series, index, 1}; }
    static constexpr ExploreColor other() { return {Role::other, 0, 1}; }
    static constexpr ExploreColor accent(double opacity) { return {Role::accent, 0, opacity}; }

    bool operator==(const ExploreColor&) const = default;
};

/// One shade of the age colours: items modified less than `belowDays` ago (and not in
/// an earlier shade) get the accent at `opacity`. The legend and the age map show the
/// same six opacities in this order.
struct AgeShade {
    double belowDays = 0;
    double opacity = 1;
};

inline constexpr std::array<AgeShade, 6> ageShades{{
    {7, 1.0},
    {30, 0.82},
    {91, 0.66},
    {365, 0.5},
    {730, 0.36},
    {std::numeric_limits<double>::infinity(), 0.24},
}};

struct ExploreColors {
    ExploreColors() = delete;

    /// The number of series colours; a folder index outside 0 to 7 gets "other".
    static constexpr int seriesCount = 8;

    /// The colour of `node`, which lies in the first-level folder at `topIndex`, with
    /// `now` as the time ages are counted from. No node gets "other".
    static ExploreColor color(const std::optional<FileNode>& node, int topIndex, ColorBy by, Date now);
    static ExploreColor color(const FileNode& node, int topIndex, ColorBy by, Date now);

    /// The series colour of a file type; none for `other`, which takes the "other" colour.
    static std::optional<int> seriesIndex(FileTypeGroup group);
    /// The accent opacity of an item modified `days` ago; a negative age (a date in the
    /// future) is full opacity.
    static double ageOpacity(double days);
};

} // namespace brevanto
