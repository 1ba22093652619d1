/*
 * Turns a kind or group into its chart colour through the series index the summaries give it,
 * which may be absent.
 */
#include "Design/ChartColors.h"

#include "Model/SummaryLabels.h"

namespace brevanto {

DynamicColor ChartColors::series(std::optional<int> index) {
    return index ? Theme::seriesColor(*index) : Theme::other;
}

DynamicColor ChartColors::of(QuickWin::Kind kind) {
    return series(QuickWins::seriesIndex(kind));
}

DynamicColor ChartColors::of(FileTypeGroup group) {
    return series(FileTypes::seriesIndex(group));
}

} // namespace brevanto
