#pragma once
// The Activity page's "Moved to Trash" card: what cleanups of the last 12 calendar weeks
// moved to the Trash and left there, as a total (marked "≥ " when some item could not be
// measured), the number of cleanups and of scheduled ones, and a column per week; with
// nothing given back, a sentence in place of the chart. Rebuilt whenever the cleanup
// model's receipts or the unit style change.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/HistoryModels.h"
#include "StorageDomain/WeekCalendar.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace brevanto {

class ActivityChart;
class AppModel;
class TitledCard;
class WrappedText;

class GivenBackSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::int64_t weeks = 12;
    /// The total's size, in pixels at the desktop's standard text size.
    static constexpr double totalPixels = 30;
    static constexpr int figureSpacing = 12;

    /// What the row above the chart sums up over the weeks.
    struct Figures {
        std::int64_t bytes = 0;
        bool isLowerBound = false;
        std::int64_t cleanups = 0;
        std::int64_t scheduled = 0;

        bool operator==(const Figures&) const = default;
    };
    static Figures figures(const std::vector<GivenBackWeek>& weeks);
    /// "≥ 1.20 GB", or the size alone when every item was measured.
    static QString totalText(const Figures& figures, ByteUnitStyle style);
    /// "3 cleanups, 1 scheduled", "1 cleanup", "0 cleanups".
    static QString countText(const Figures& figures);

    /// `now` and `calendar` place the weeks.
    GivenBackSection(AppModel& model, std::function<Date()> now, WeekCalendar calendar,
                     QWidget* parent = nullptr);

    /// The weeks shown now, oldest first.
    const std::vector<GivenBackWeek>& shownWeeks() const { return weeks_; }

    TitledCard* card() const { return card_; }
    WrappedText* totalView() const { return total_; }
    WrappedText* countView() const { return count_; }
    ActivityChart* chart() const { return chart_; }
    WrappedText* footnote() const { return footnote_; }
    WrappedText* emptyText() const { return empty_; }

private:
    void refresh();

    AppModel& model_;
    std::function<Date()> now_;
    WeekCalendar calendar_;
    std::vector<GivenBackWeek> weeks_;

    TitledCard* card_;
    WrappedText* total_;
    WrappedText* count_;
    ActivityChart* chart_;
    WrappedText* footnote_;
    WrappedText* empty_;
};

} // namespace brevanto
