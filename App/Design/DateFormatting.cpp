#include "Design/DateFormatting.h"

#include <QDateTime>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace brevanto::DateFormatting {

namespace {

QString fromICU(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale locale(std::string_view localeID) {
    return localeID.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(localeID).c_str());
}

std::unique_ptr<icu::DateFormat> formatter(bool withTime, std::string_view localeID,
                                           std::string_view timeZoneID) {
    std::unique_ptr<icu::DateFormat> format(
        withTime ? icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                           locale(localeID))
                 : icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale(localeID)));
    if (format && !timeZoneID.empty())
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
            icu::StringPiece(timeZoneID.data(), static_cast<int32_t>(timeZoneID.size())))));
    return format;
}

QString write(Date date, bool withTime, std::string_view localeID, std::string_view timeZoneID) {
    std::unique_ptr<icu::DateFormat> format = formatter(withTime, localeID, timeZoneID);
    double milliseconds = date.secondsSince1970 * 1000.0;
    if (!format) {
        QString iso = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds)).toString(Qt::ISODate);
        return withTime ? iso.left(16).replace(QLatin1Char('T'), QLatin1Char(' ')) : iso.left(10);
    }
    icu::UnicodeString text;
    format->format(milliseconds, text);
    return fromICU(text);
}

} // namespace

QString date(Date date) {
    return write(date, false, {}, {});
}

QString date(Date date, std::string_view localeID, std::string_view timeZoneID) {
    return write(date, false, localeID, timeZoneID);
}

QString dateTime(Date date) {
    return write(date, true, {}, {});
}

QString dateTime(Date date, std::string_view localeID, std::string_view timeZoneID) {
    return write(date, true, localeID, timeZoneID);
}

QString dateFieldFormat() {
    return dateFieldFormat({});
}

QString dateFieldFormat(std::string_view localeID) {
    std::unique_ptr<icu::DateFormat> format = formatter(false, localeID, {});
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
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
            qt += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
        case 'L':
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
    return qt.trimmed();
}

} // namespace brevanto::DateFormatting
