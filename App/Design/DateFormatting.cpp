/*
 * Writes dates as text through ICU, either as a calendar date or relative to a given moment. The
 * date and time functions all go through write, which falls back to ISO text when ICU offers no
 * formatter. An empty locale means ICU's default, and an empty time zone leaves the formatter its
 * own. relative and secondsUntilRelativeChanges walk the same table of units and must choose and
 * cut off units alike, or the text would be due to change at a different moment than the one
 * reported.
 */
#include "Design/DateFormatting.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace brevanto::DateFormatting {

namespace {

QString fromICU(const icu::UnicodeString& text) {
    // Both sides hold UTF-16, so the buffer is read as it is and copied; the length is passed
    // because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale locale(std::string_view localeID) {
    return localeID.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(localeID).c_str());
}

// The caller owns the result and here hands it to adoptTimeZone, which takes it over. ICU answers
// an unknown name with a zone that behaves as GMT, not with null.
icu::TimeZone* timeZone(std::string_view timeZoneID) {
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(timeZoneID.data(), static_cast<int32_t>(timeZoneID.size()))));
}

/// What of the time of day is written with the date.
enum class TimeOfDay { none, minutes, seconds };

// May return null, which both callers handle with a fallback of their own.
std::unique_ptr<icu::DateFormat> formatter(TimeOfDay time, std::string_view localeID,
                                           std::string_view timeZoneID) {
    std::unique_ptr<icu::DateFormat> format(
        time == TimeOfDay::none
            ? icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale(localeID))
            : icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium,
                                                      time == TimeOfDay::seconds ? icu::DateFormat::kMedium
                                                                                 : icu::DateFormat::kShort,
                                                      locale(localeID)));
    if (format && !timeZoneID.empty())
        format->adoptTimeZone(timeZone(timeZoneID));
    return format;
}

/// The date in ISO form, for when ICU cannot format in the locale.
QString iso(Date date, TimeOfDay time) {
    QString text = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.secondsSince1970 * 1000.0))
                       .toString(Qt::ISODate);
    // In yyyy-MM-ddTHH:mm:ss the first 10 characters are the date, 16 reach the minutes and 19 the
    // seconds.
    if (time == TimeOfDay::none)
        return text.left(10);
    return text.left(time == TimeOfDay::seconds ? 19 : 16).replace(QLatin1Char('T'), QLatin1Char(' '));
}

QString write(Date date, TimeOfDay time, std::string_view localeID, std::string_view timeZoneID) {
    std::unique_ptr<icu::DateFormat> format = formatter(time, localeID, timeZoneID);
    if (!format)
        return iso(date, time);
    icu::UnicodeString text;
    // ICU counts in milliseconds, the Date in seconds.
    format->format(date.secondsSince1970 * 1000.0, text);
    return fromICU(text);
}

// A unit's length, ICU's constant for it, and the English word used when ICU fails.
struct RelativeUnit {
    double seconds;
    URelativeDateTimeUnit unit;
    const char* name;
};

/// The units a relative date is written in, largest first; a month and a year are their
/// average lengths in the Gregorian calendar.
constexpr RelativeUnit relativeUnits[] = {
    {31'556'952, UDAT_REL_UNIT_YEAR, "year"}, {2'629'746, UDAT_REL_UNIT_MONTH, "month"},
    {604'800, UDAT_REL_UNIT_WEEK, "week"},    {86'400, UDAT_REL_UNIT_DAY, "day"},
    {3'600, UDAT_REL_UNIT_HOUR, "hour"},      {60, UDAT_REL_UNIT_MINUTE, "minute"},
    {1, UDAT_REL_UNIT_SECOND, "second"},
};

} // namespace

QString date(Date date) {
    return write(date, TimeOfDay::none, {}, {});
}

QString date(Date date, std::string_view localeID, std::string_view timeZoneID) {
    return write(date, TimeOfDay::none, localeID, timeZoneID);
}

QString dateTime(Date date) {
    return write(date, TimeOfDay::minutes, {}, {});
}

QString dateTime(Date date, std::string_view localeID, std::string_view timeZoneID) {
    return write(date, TimeOfDay::minutes, localeID, timeZoneID);
}

QString dateTimeWithSeconds(Date date) {
    return write(date, TimeOfDay::seconds, {}, {});
}

QString dateTimeWithSeconds(Date date, std::string_view localeID, std::string_view timeZoneID) {
    return write(date, TimeOfDay::seconds, localeID, timeZoneID);
}

QString dateFieldFormat() {
    return dateFieldFormat({});
}

// Translates the locale's medium date pattern into Qt's format letters, one run of equal letters
// at a time: "d MMM y" becomes "d MMM yyyy".
QString dateFieldFormat(std::string_view localeID) {
    std::unique_ptr<icu::DateFormat> format = formatter(TimeOfDay::none, localeID, {});
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    // Also taken when there is no formatter at all, since the cast of null is null.
    if (!simple)
        return QStringLiteral("yyyy-MM-dd");
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    QString icu = fromICU(pattern);
    // ICU's letters and Qt's agree on months and days; years, weekdays and stand-alone
    // months are spelt otherwise, and quoted text is kept as it is.
    QString qt;
    for (qsizetype i = 0; i < icu.size();) {
        QChar letter = icu[i];
        if (letter == QLatin1Char('\'')) {
            // Copies from the opening quote through the closing one, or to the end of the pattern
            // if none follows, so letters inside are not taken for fields.
            qsizetype end = icu.indexOf(QLatin1Char('\''), i + 1);
            end = end < 0 ? icu.size() : end + 1;
            qt += icu.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype run = 1;
        while (i + run < icu.size() && icu[i + run] == letter)
            ++run;
        switch (letter.unicode()) {
        case 'y':
        case 'u':
            // Only a run of exactly two means a two-digit year; a single y is the full year in
            // ICU.
            qt += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
        case 'L':
            // Qt's longest month field has four letters, so a longer ICU run is cut to the full
            // name.
            qt += QString(std::min<qsizetype>(run, 4), QLatin1Char('M'));
            break;
        case 'd':
            qt += QString(std::min<qsizetype>(run, 2), QLatin1Char('d'));
            break;
        case 'E':
        case 'c':
            qt += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            break;
        case 'G':
            break; // the era: Qt's fields have none
        default:
            if (letter.isLetter())
                break; // a field Qt cannot show
            qt += QString(run, letter);
        }
        i += run;
    }
    // A field that was dropped can leave its space at either end.
    return qt.trimmed();
}

QString relative(Date date, Date now) {
    return relative(date, now, {});
}

// Takes the largest unit that fits and lets ICU word the whole count, whose sign gives the
// direction: negative is past. A date 10 days ahead is 864,000 seconds away, passes the week's
// 604,800, and its 1.43 weeks are cut to 1, "in 1 week".
QString relative(Date date, Date now, std::string_view localeID) {
    double elapsed = date.secondsSince(now);
    // A distance that is not finite has no count to write and is treated as now.
    if (!std::isfinite(elapsed))
        elapsed = 0;
    // Starts at seconds because a distance under one second matches no unit in the loop.
    const RelativeUnit* chosen = &relativeUnits[std::size(relativeUnits) - 1];
    for (const RelativeUnit& unit : relativeUnits)
        if (std::fabs(elapsed) >= unit.seconds) {
            chosen = &unit;
            break;
        }
    // Whole units that have passed: 90 minutes ago is an hour ago.
    double count = std::trunc(elapsed / chosen->seconds);
    if (count == 0)
        count = 0; // not -0, which reads "0 seconds ago" rather than "now"
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter format(locale(localeID), nullptr, UDAT_STYLE_LONG,
                                          UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        format.format(count, chosen->unit, text, status);
    // Catches a failure of either the constructor or the formatting. The text is then English
    // whatever the locale, such as "2 hours ago".
    if (U_FAILURE(status)) {
        long long whole = std::llabs(static_cast<long long>(count));
        QString units = QString::number(whole) + QLatin1Char(' ') + QLatin1String(chosen->name) +
                        (whole == 1 ? QString() : QStringLiteral("s"));
        return count < 0 ? units + QStringLiteral(" ago") : QStringLiteral("in ") + units;
    }
    return fromICU(text);
}

// How long the text from relative stays true, in seconds. Here a positive distance is past, the
// opposite sign to the one in relative. A date 90 minutes past reads as one hour until 7,200
// seconds, so the wait is 7,200 - 5,400 plus the extra moment, 1,800.001.
double secondsUntilRelativeChanges(Date date, Date now) {
    // A moment after the change, so that the count read then is the new one.
    constexpr double after = 0.001;
    double passed = now.secondsSince(date);
    if (!std::isfinite(passed))
        return 1;
    // Under a second either way reads "now" until a whole second has passed.
    if (std::fabs(passed) < 1)
        return 1 - passed + after;
    const RelativeUnit* chosen = &relativeUnits[std::size(relativeUnits) - 1];
    const RelativeUnit* larger = nullptr;
    for (const RelativeUnit& unit : relativeUnits) {
        if (std::fabs(passed) >= unit.seconds) {
            chosen = &unit;
            break;
        }
        // Ends as the unit just above the chosen one, and stays null when that is the year.
        larger = &unit;
    }
    const double count = std::trunc(std::fabs(passed) / chosen->seconds);
    // At 150 seconds ahead the count is 2 minutes; after 30 seconds and the extra moment 119.999
    // are left, which reads as 1.
    if (passed < 0)
        // Coming nearer: the count falls once less than it is left.
        return -passed - count * chosen->seconds + after;
    double next = (count + 1) * chosen->seconds;
    // The larger unit can start before the next whole count: after 4 weeks the fifth would come at
    // 3,024,000 seconds, but a month already starts at 2,629,746.
    if (larger)
        next = std::min(next, larger->seconds);
    return next - passed + after;
}

QString withFields(Date date, std::string_view skeleton) {
    return withFields(date, skeleton, {}, {});
}

// The skeleton names the fields wanted, not their order: for yMMMd the locale decides how year,
// short month and day are arranged and punctuated. If ICU fails, the ISO date with minutes is
// returned whatever fields were asked for.
QString withFields(Date date, std::string_view skeleton, std::string_view localeID,
                   std::string_view timeZoneID) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale chosen = locale(localeID);
    std::unique_ptr<icu::DateTimePatternGenerator> patterns(
        icu::DateTimePatternGenerator::createInstance(chosen, status));
    if (U_FAILURE(status) || !patterns)
        return iso(date, TimeOfDay::minutes);
    icu::UnicodeString pattern =
        patterns->getBestPattern(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                     skeleton.data(), static_cast<int32_t>(skeleton.size()))),
                                 status);
    // ICU calls do nothing once the status holds a failure, so the one check after this covers the
    // pattern lookup as well.
    icu::SimpleDateFormat format(pattern, chosen, status);
    if (U_FAILURE(status))
        return iso(date, TimeOfDay::minutes);
    if (!timeZoneID.empty())
        format.adoptTimeZone(timeZone(timeZoneID));
    icu::UnicodeString text;
    format.format(date.secondsSince1970 * 1000.0, text);
    return fromICU(text);
}

} // namespace brevanto::DateFormatting
