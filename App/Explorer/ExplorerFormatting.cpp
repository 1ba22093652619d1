/*
 * Turns the explorer's figures into the texts its views show. Byte and item counts go to the
 * shared formatters, while percentages are built here with ICU. Both percent overloads end in
 * percentIn, one with the user's locale and one with a named locale. The size overload that knows
 * about a stopped scan asks notMeasured first and otherwise falls back to the plain one. Nothing
 * is kept between calls.
 */
#include "Explorer/ExplorerFormatting.h"

#include "StorageAccounting/NumberText.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace brevanto::ExplorerFormatting {

namespace {

QString fromICU(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

/// The user's locale; the C locale (ICU's "en_US_POSIX", which groups no digits) reads
/// as the root locale, as the counts do.
icu::Locale userLocale() {
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX")
        return icu::Locale::getRoot();
    return locale;
}

icu::Locale named(std::string_view localeID) {
    return localeID.empty() ? icu::Locale::getRoot() : icu::Locale(std::string(localeID).c_str());
}

QString percentIn(double ratio, int fractionDigits, const icu::Locale& locale) {
    // A NaN or infinite ratio, as from dividing by a zero total, reads as zero percent.
    if (!std::isfinite(ratio))
        ratio = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The percent unit adds just the sign, so the scale does the multiplying: 0.053 becomes 5.3
    // and, with one fraction digit, "5.3%".
    icu::UnicodeString text = icu::number::NumberFormatter::withLocale(locale)
                                  .unit(icu::MeasureUnit::getPercent())
                                  .scale(icu::number::Scale::powerOfTen(2))
                                  .precision(icu::number::Precision::fixedFraction(fractionDigits))
                                  .formatDouble(ratio, status)
                                  .toString(status);
    // One check covers both calls, since ICU does nothing more once status holds a failure. The
    // fallback ignores the locale.
    if (U_FAILURE(status))
        return QString::number(ratio * 100, 'f', fractionDigits) + QLatin1Char('%');
    return fromICU(text);
}

} // namespace

QString bytes(std::int64_t count, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(count, style));
}

QString size(const FileNode& node, SizeMetric metric, ByteUnitStyle style) {
    QString text = bytes(node.size(metric), style);
    if (node.flags.contains(NodeFlags::incomplete))
        return QStringLiteral("\u2265 ") + text;
    return text;
}

// An absent scanID equals no session's id, so the answer is then false.
bool isStoppedScan(const std::optional<ScanSession>& session, std::optional<std::int64_t> scanID) {
    return session && session->state == ScanState::cancelled && session->id == scanID;
}

// A single counted descendant makes this false, and size then gives the lower bound after "≥ ".
bool notMeasured(const FileNode& node, bool scanStopped) {
    return scanStopped && node.kind == NodeKind::directory && node.flags.contains(NodeFlags::incomplete) &&
           node.measurement.descendantCount == 0;
}

QString size(const FileNode& node, SizeMetric metric, ByteUnitStyle style, bool scanStopped) {
    if (notMeasured(node, scanStopped))
        return QStringLiteral("Not measured");
    return size(node, metric, style);
}

QString count(std::int64_t value) {
    return QString::fromStdString(NumberText::grouped(value));
}

QString percent(double ratio, int fractionDigits) {
    return percentIn(ratio, fractionDigits, userLocale());
}

QString percent(double ratio, int fractionDigits, std::string_view localeID) {
    return percentIn(ratio, fractionDigits, named(localeID));
}

} // namespace brevanto::ExplorerFormatting
