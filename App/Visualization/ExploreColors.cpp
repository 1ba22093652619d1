/*
 * Turns one item into a colour role, going by its top-level index, its file type group or its age
 * in days as `ColorBy` asks. The overload for an optional node answers for a missing one and hands
 * a present one on. Where no branch finds a fitting colour the answer is "other", so a caller gets
 * a role for every input.
 */
#include "Visualization/ExploreColors.h"

namespace brevanto {

namespace {

constexpr double secondsPerDay = 86400;

} // namespace

ExploreColor ExploreColors::color(const std::optional<FileNode>& node, int topIndex, ColorBy by, Date now) {
    return node ? color(*node, topIndex, by, now) : ExploreColor::other();
}

ExploreColor ExploreColors::color(const FileNode& node, int topIndex, ColorBy by, Date now) {
    switch (by) {
    case ColorBy::folder:
        return topIndex >= 0 && topIndex < seriesCount ? ExploreColor::series(topIndex)
                                                       : ExploreColor::other();
    case ColorBy::type: {
        if (node.kind == NodeKind::directory)
            return ExploreColor::other();
        const auto index = seriesIndex(fileTypeGroupOf(node.displayName));
        return index ? ExploreColor::series(*index) : ExploreColor::other();
    }
    case ColorBy::age:
        if (!node.modificationTime)
            return ExploreColor::other();
        return ExploreColor::accent(ageOpacity(now.secondsSince(*node.modificationTime) / secondsPerDay));
    }
    return ExploreColor::other();
}

std::optional<int> ExploreColors::seriesIndex(FileTypeGroup group) {
    switch (group) {
    case FileTypeGroup::code:
        return 0;
    case FileTypeGroup::document:
        return 1;
    case FileTypeGroup::image:
        return 2;
    case FileTypeGroup::archive:
        return 3;
    case FileTypeGroup::video:
        return 4;
    // Video is 4 and audio 6: index 5 belongs to no file type, though colouring by folder can
    // still give it.
    case FileTypeGroup::audio:
        return 6;
    case FileTypeGroup::diskImage:
        return 7;
    case FileTypeGroup::other:
        return std::nullopt;
    }
    return std::nullopt;
}

double ExploreColors::ageOpacity(double days) {
    // The limits rise and the test is strict, so the first match wins: exactly 7 days fails `< 7`
    // and gets 0.82.
    for (const AgeShade& shade : ageShades)
        if (days < shade.belowDays)
            return shade.opacity;
    return ageShades.back().opacity;
}

} // namespace brevanto
