/*
 * Picks round marks for a chart's two axes and thins out the labels of columns. `byteMarks` steps
 * up from 0 until a mark reaches the maximum or the next would overflow. `timeMarks` tries a table
 * of steps from fine to coarse, walking each with `firstMark` and `nextMark` in local time, and
 * stops at the first with few enough marks, so the order of the table matters.
 */
#include "Activity/ChartScale.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace brevanto::ChartScale {

std::vector<std::int64_t> byteMarks(std::int64_t maximum, ByteUnitStyle style, int intervals) {
    // A maximum of 0 would have no logarithm below; raised to 1, it also gets a mark above 0.
    maximum = std::max<std::int64_t>(maximum, 1);
    intervals = std::max(intervals, 1);
    const double base = style == ByteUnitStyle::decimal ? 1000 : 1024;
    const auto top = static_cast<double>(maximum);
    double unit = 1;
    while (unit * base <= top)
        unit *= base;
    // The step in units, made round: 0.25 of a unit reads "250 MB" (or "256 MiB").
    double raw = top / unit / intervals;
    // With 4 intervals and a decimal maximum of 1.5 GB, `raw` is 0.375 and `magnitude` 0.1. The
    // first candidate to reach it is 5, so the step is 500 MB and the marks are 0, 500 MB, 1 GB
    // and 1.5 GB.
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double nice = 10;
    for (double candidate : {1.0, 2.0, 2.5, 5.0})
        if (raw <= candidate * magnitude * (1 + 1e-9)) {
            nice = candidate;
            break;
        }
    // The loop below needs a step of at least 1 to end: a maximum of 1 over 4 intervals would
    // round to 0. The upper limit keeps the conversion within 64 bits.
    double stepBytes = std::clamp(std::round(nice * magnitude * unit), 1.0, 4.0e18);
    auto step = static_cast<std::int64_t>(stepBytes);

    std::vector<std::int64_t> marks{0};
    while (marks.back() < maximum && marks.back() <= std::numeric_limits<std::int64_t>::max() - step)
        marks.push_back(marks.back() + step);
    return marks;
}

namespace {

struct Step {
    enum class Unit { minute, hour, day, month };
    Unit unit;
    int count;
    std::string_view skeleton;
};

constexpr std::array<Step, 24> steps{{
    {Step::Unit::minute, 1, "jmm"},  {Step::Unit::minute, 5, "jmm"},  {Step::Unit::minute, 10, "jmm"},
    {Step::Unit::minute, 15, "jmm"}, {Step::Unit::minute, 30, "jmm"}, {Step::Unit::hour, 1, "j"},
    {Step::Unit::hour, 2, "j"},      {Step::Unit::hour, 3, "j"},      {Step::Unit::hour, 6, "j"},
    {Step::Unit::hour, 12, "j"},     {Step::Unit::day, 1, "MMMd"},    {Step::Unit::day, 2, "MMMd"},
    {Step::Unit::day, 7, "MMMd"},    {Step::Unit::day, 14, "MMMd"},   {Step::Unit::month, 1, "MMM"},
    {Step::Unit::month, 2, "MMM"},   {Step::Unit::month, 3, "MMM"},   {Step::Unit::month, 6, "MMM"},
    {Step::Unit::month, 12, "y"},    {Step::Unit::month, 24, "y"},    {Step::Unit::month, 60, "y"},
    {Step::Unit::month, 120, "y"},   {Step::Unit::month, 240, "y"},   {Step::Unit::month, 600, "y"},
}};

QDateTime localMidnight(QDate date) {
    return QDateTime(date, QTime(0, 0));
}

/// The first mark of `step` at or after `first`.
QDateTime firstMark(const QDateTime& first, const Step& step) {
    QDate date = first.date();
    switch (step.unit) {
    case Step::Unit::minute:
    case Step::Unit::hour: {
        qint64 seconds = static_cast<qint64>(step.count) * (step.unit == Step::Unit::hour ? 3600 : 60);
        QDateTime midnight = localMidnight(date);
        qint64 since = midnight.secsTo(first);
        // Rounded up: at 07:30 with a step of 6 hours, one whole step has passed, so the mark is
        // the second, 12:00.
        qint64 marks = since / seconds + (since % seconds != 0 ? 1 : 0);
        return midnight.addSecs(marks * seconds);
    }
    case Step::Unit::day: {
        if (localMidnight(date) < first)
            date = date.addDays(1);
        qint64 day = date.toJulianDay();
        // Counting from a fixed day, not from `first`, keeps marks of 2, 7 or 14 days on the same
        // dates as the range moves.
        qint64 behind = day % step.count;
        return localMidnight(behind == 0 ? date : date.addDays(step.count - behind));
    }
    case Step::Unit::month: {
        QDate month(date.year(), date.month(), 1);
        if (localMidnight(month) < first)
            month = month.addMonths(1);
        // Months are numbered through the years, so a step of 3 falls on January, April, July and
        // October: a range starting on 2 May has its first mark on 1 July.
        int index = month.year() * 12 + month.month() - 1;
        int behind = index % step.count;
        return localMidnight(behind == 0 ? month : month.addMonths(step.count - behind));
    }
    }
    return first;
}

QDateTime nextMark(const QDateTime& mark, const Step& step) {
    switch (step.unit) {
    case Step::Unit::minute:
        return mark.addSecs(static_cast<qint64>(step.count) * 60);
    case Step::Unit::hour:
        return mark.addSecs(static_cast<qint64>(step.count) * 3600);
    case Step::Unit::day:
        // Goes by the date and not by 24 hours, so marks stay at midnight when the clocks change.
        return localMidnight(mark.date().addDays(step.count));
    case Step::Unit::month:
        return localMidnight(mark.date().addMonths(step.count));
    }
    return mark.addSecs(60);
}

QDateTime local(Date date) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date.secondsSince1970 * 1000.0)));
}

Date date(const QDateTime& time) {
    return Date::fromSecondsSince1970(static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0);
}

} // namespace

TimeMarks timeMarks(Date first, Date last, int maximumCount) {
    if (last.secondsSince1970 < first.secondsSince1970)
        std::swap(first, last);
    maximumCount = std::max(maximumCount, 1);
    QDateTime from = local(first);
    QDateTime to = local(last);
    TimeMarks chosen;
    for (const Step& step : steps) {
        TimeMarks candidate{{}, step.skeleton};
        bool fits = true;
        for (QDateTime mark = firstMark(from, step); mark.isValid() && mark <= to;
             mark = nextMark(mark, step)) {
            // One mark too many rules the step out. For a 24-hour day from midnight to midnight
            // and room for 5, a step of 3 hours needs 9 marks, so 6 hours is chosen.
            if (static_cast<int>(candidate.marks.size()) == maximumCount) {
                fits = false;
                break;
            }
            candidate.marks.push_back(date(mark));
        }
        // Stored before the test, so if even the coarsest step has too many marks, its first
        // `maximumCount` are returned.
        chosen = std::move(candidate);
        if (fits)
            break;
    }
    return chosen;
}

int labelStride(int count, double slotWidth, double labelWidth, double gap) {
    count = std::max(count, 1);
    // With 12 slots 20 wide, labels of 36 and a gap of 6 need 42, so the stride is 3. When no
    // stride below `count` is wide enough, `count` itself leaves room for a single label.
    for (int stride : {1, 2, 3, 4, 6})
        if (stride < count && stride * slotWidth >= labelWidth + gap)
            return stride;
    return count;
}

} // namespace brevanto::ChartScale
