/*
 * Sums the receipts of recent cleanups by week and shows them as a total, a count line and a
 * column chart. The constructor builds every widget once and ties both change signals to
 * refresh(), which recomputes the weeks from the receipts instead of adjusting what is on screen.
 * The sums and the two texts come from static functions that depend on their arguments alone.
 * refresh() then picks between the chart and the sentence by the total bytes.
 */
#include "Activity/GivenBackSection.h"

#include "Activity/ActivityChart.h"
#include "Activity/ActivityTexts.h"
#include "Activity/TitledCard.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/CleanupModelInterface.h"
#include "Model/ModelTexts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace brevanto {

using ActivityTexts::text;

namespace {

QFont totalFont() {
    return Typography::font(GivenBackSection::totalPixels * Typography::scale(), QFont::DemiBold, true);
}

QFont countFont() {
    return Typography::font(TextStyle::body);
}

} // namespace

// One week with an unmeasured item makes the whole sum a lower bound: weeks of 5 and 7 bytes with
// only the second marked give 12 bytes, marked. An empty list gives zeros and no mark.
GivenBackSection::Figures GivenBackSection::figures(const std::vector<GivenBackWeek>& weeks) {
    Figures figures;
    for (const GivenBackWeek& week : weeks) {
        figures.bytes += week.bytes;
        figures.isLowerBound = figures.isLowerBound || week.isLowerBound;
        figures.cleanups += week.jobs;
        figures.scheduled += week.scheduledJobs;
    }
    return figures;
}

QString GivenBackSection::totalText(const Figures& figures, ByteUnitStyle style) {
    QString size = QString::fromStdString(ByteFormatting::string(figures.bytes, style));
    return figures.isLowerBound ? text(ActivityTexts::lowerBoundMark) + size : size;
}

// The scheduled part is left out at zero, so 3 cleanups with none scheduled read "3 cleanups" and
// not "3 cleanups, 0 scheduled".
QString GivenBackSection::countText(const Figures& figures) {
    QString count =
        ActivityTexts::count(figures.cleanups) + byCount(figures.cleanups, " cleanup", " cleanups");
    if (figures.scheduled >= 1)
        count +=
            QStringLiteral(", ") + ActivityTexts::count(figures.scheduled) + QStringLiteral(" scheduled");
    return count;
}

GivenBackSection::GivenBackSection(AppModel& model, std::function<Date()> now, WeekCalendar calendar,
                                   QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , now_(std::move(now))
    , calendar_(calendar)
    , card_(new TitledCard(text(ActivityTexts::givenBackTitle), text(ActivityTexts::givenBackSubtitle)))
    , total_(new WrappedText(QString(), totalFont()))
    , count_(new WrappedText(QString(), countFont(), TextColor::secondary()))
    , chart_(new ActivityChart(ActivityChart::Kind::weeklyColumns))
    , footnote_(new WrappedText(text(ActivityTexts::lowerBoundFootnote), Typography::font(TextStyle::caption),
                                TextColor::secondary()))
    , empty_(new WrappedText(text(ActivityTexts::nothingMovedYet), Typography::font(TextStyle::body),
                             TextColor::secondary())) {
    // The widgets are created without a parent; the layouts they are put into give them one, and
    // with it an owner.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    total_->setObjectName(QStringLiteral("activity.givenBack"));
    total_->setMaximumLines(1);
    count_->setMaximumLines(1);
    // Both texts share their first baseline: the smaller one is raised by the difference
    // of the two fonts' descents.
    double raise = QFontMetricsF(totalFont()).descent() - QFontMetricsF(countFont()).descent();
    auto* figures = new QHBoxLayout();
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(figureSpacing);
    figures->addWidget(total_, 0, Qt::AlignBottom);
    auto* countBox = new QVBoxLayout();
    // With descents of 7.4 and 3.1 pixels the count is raised by 4.3, rounded to 4. A negative
    // difference becomes 0, as the margin is only meant to lift the count.
    countBox->setContentsMargins(0, 0, 0, static_cast<int>(std::lround(std::max(0.0, raise))));
    countBox->addWidget(count_);
    figures->addLayout(countBox);
    // An alignment can be set only for a layout this row already holds, so this follows
    // addLayout().
    figures->setAlignment(countBox, Qt::AlignBottom);
    figures->addStretch(1);
    card_->addLayout(figures);
    card_->addWidget(chart_);
    card_->addWidget(footnote_);
    card_->addWidget(empty_);

    connect(&model_.cleanup(), &CleanupModelInterface::receiptsChanged, this, &GivenBackSection::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &GivenBackSection::refresh);
    // The signals report later changes only; this first call fills the card with the receipts
    // already there.
    refresh();
}

void GivenBackSection::refresh() {
    // The clock is asked anew at each refresh, so the range of weeks moves along with the current
    // date.
    weeks_ = GivenBackWeek::summarize(model_.cleanup().receipts(), weeks, now_(), calendar_);
    Figures shown = figures(weeks_);
    total_->setText(totalText(shown, model_.unitStyle()));
    count_->setText(countText(shown));
    // The choice rests on bytes, not on the number of cleanups: two cleanups that left nothing in
    // the Trash still read "2 cleanups", above the sentence instead of the chart.
    bool charted = shown.bytes != 0;
    std::vector<ActivityChart::Point> points;
    for (const GivenBackWeek& week : weeks_)
        points.push_back({week.weekStart, week.bytes});
    chart_->setPoints(std::move(points), model_.unitStyle());
    chart_->setVisible(charted);
    // The footnote explains the mark on the total, so it needs both a chart and a total that is a
    // lower bound.
    footnote_->setVisible(charted && shown.isLowerBound);
    empty_->setVisible(!charted);
}

} // namespace brevanto
