#pragma once
// The Activity page's card of free space on the startup disk over time: the history's
// samples as a line over its area, with the change from the first sample to the last
// under it ("−2.10 GB since Mar 3, 2026, 2:05 PM"); a sentence for one sample or none.
// Rebuilt whenever the samples or the unit style change.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/HistoryModels.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace brevanto {

class ActivityChart;
class AppModel;
class TitledCard;
class WrappedText;

class FreeSpaceSection final : public QWidget {
    Q_OBJECT

public:
    /// The least height of the sentence shown without a chart.
    static constexpr int messageHeight = 120;

    /// What the chart plots of a sample: the space available for important use where the
    /// system gives it, else the space available.
    static std::int64_t plotted(const SpaceSample& sample);
    /// The change from the first sample to the last, signed ("+" also for none), " since "
    /// and when the first was taken. Needs two samples.
    static QString changeLine(const std::vector<SpaceSample>& samples, ByteUnitStyle style);
    /// The sentence for a single sample, with its available space.
    static QString oneSample(const SpaceSample& sample, ByteUnitStyle style);

    explicit FreeSpaceSection(AppModel& model, QWidget* parent = nullptr);

    TitledCard* card() const { return card_; }
    ActivityChart* chart() const { return chart_; }
    WrappedText* changeText() const { return change_; }
    /// The sentence for one sample or none.
    WrappedText* message() const { return message_; }

private:
    void refresh();

    AppModel& model_;
    TitledCard* card_;
    ActivityChart* chart_;
    WrappedText* change_;
    WrappedText* message_;
};

} // namespace brevanto
