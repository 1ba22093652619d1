/*
 * Shows the free space samples of the history model as a line chart with the overall change below
 * it, or as a message while there are fewer than two. Both the samples signal and the unit style
 * signal lead to refresh, which reads everything anew from the models. The chart and the change
 * line take their figures from plotted, so the two agree.
 */
#include "Activity/FreeSpaceSection.h"

#include "Activity/ActivityChart.h"
#include "Activity/ActivityTexts.h"
#include "Activity/TitledCard.h"
#include "Design/DateFormatting.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/HistoryModel.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <QVBoxLayout>

namespace brevanto {

using ActivityTexts::text;

// Falls back to availableBytes for a sample that lacks the other figure, so each sample gives a
// point.
std::int64_t FreeSpaceSection::plotted(const SpaceSample& sample) {
    return sample.importantAvailableBytes.value_or(sample.availableBytes);
}

QString FreeSpaceSection::changeLine(const std::vector<SpaceSample>& samples, ByteUnitStyle style) {
    if (samples.size() < 2)
        return {};
    // Last less first, so the samples must come oldest first: 120 GB and then 95 GB gives a change
    // of -25 GB since the first one's time. The subtraction stops at the limits of the type
    // instead of overflowing.
    std::int64_t change = saturatingSubtract(plotted(samples.back()), plotted(samples.front()));
    return ActivityTexts::signedBytes(change, style, ActivityTexts::ZeroSign::plus) +
           text(ActivityTexts::since) + DateFormatting::dateTime(samples.front().takenAt);
}

QString FreeSpaceSection::oneSample(const SpaceSample& sample, ByteUnitStyle style) {
    return text(ActivityTexts::oneSampleStart) +
           QString::fromStdString(ByteFormatting::string(sample.availableBytes, style)) +
           text(ActivityTexts::oneSampleEnd);
}

FreeSpaceSection::FreeSpaceSection(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , card_(new TitledCard(text(ActivityTexts::freeSpaceTitle), text(ActivityTexts::freeSpaceSubtitle)))
    , chart_(new ActivityChart(ActivityChart::Kind::line))
    , change_(new WrappedText(QString(), Typography::font(TextStyle::caption), TextColor::secondary()))
    , message_(new WrappedText(QString(), Typography::font(TextStyle::body), TextColor::secondary())) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    change_->setMaximumLines(1);
    message_->setMinimumHeight(messageHeight);
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card_->addWidget(chart_);
    card_->addWidget(change_);
    card_->addWidget(message_);

    connect(&model_.history(), &HistoryModel::samplesChanged, this, &FreeSpaceSection::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &FreeSpaceSection::refresh);
    // Fills the card from samples that are already loaded, for which no signal may come.
    refresh();
}

void FreeSpaceSection::refresh() {
    const std::vector<SpaceSample>& samples = model_.history().samples();
    ByteUnitStyle style = model_.unitStyle();
    // The chart and its change line need two samples; below that the message takes their place, so
    // the two sides are never visible together.
    bool charted = samples.size() >= 2;
    chart_->setVisible(charted);
    change_->setVisible(charted);
    message_->setVisible(!charted);
    if (charted) {
        std::vector<ActivityChart::Point> points;
        points.reserve(samples.size());
        for (const SpaceSample& sample : samples)
            points.push_back({sample.takenAt, plotted(sample)});
        chart_->setPoints(std::move(points), style);
        change_->setText(changeLine(samples, style));
    } else {
        message_->setText(samples.empty() ? text(ActivityTexts::noSamples)
                                          : oneSample(samples.front(), style));
    }
}

} // namespace brevanto
