#include "Coverage/CoverageTexts.h"

#include <QLocale>
#include <cstring>

namespace brevanto::CoverageTexts {

namespace {

const KindText& textOf(CoverageIssueKind kind) {
    for (const KindText& text : kinds)
        if (text.kind == kind)
            return text;
    return kinds.back();
}

// Linux has no firmlinks: what "/" reaches is simply what is mounted there.
constexpr PlatformText startupRootDescription{
    "Startup disk as seen from “/”, including user data reached through system firmlinks.",
    "Startup disk as seen from “/”."};
constexpr PlatformText remainderDescription{"Data-volume content not visible from “/” ("};
constexpr PlatformText remainderDescriptionEnd{" firmlinked folders are counted under “/” instead).",
                                               " folders are counted under “/” instead)."};

} // namespace

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString qt(PlatformText text) {
    return qt(text.shown());
}

QString title(CoverageIssueKind kind) {
    return qt(textOf(kind).title);
}

QString explanation(CoverageIssueKind kind) {
    return qt(textOf(kind).explanation);
}

QString description(const ScanRoot& root) {
    switch (root.purpose) {
    case ScanRoot::Purpose::selected:
        return QStringLiteral("Selected location; other mounted volumes inside it are not crossed.");
    case ScanRoot::Purpose::startupVolumeRoot:
        return qt(startupRootDescription);
    case ScanRoot::Purpose::dataVolumeRemainder:
        return qt(remainderDescription.shown()) + QString::number(root.coveredElsewhere.size()) +
               qt(remainderDescriptionEnd.shown());
    }
    return {};
}

QString stateText(ScanState state) {
    switch (state) {
    case ScanState::running:
        return QStringLiteral("Running");
    case ScanState::completed:
        return QStringLiteral("Completed");
    case ScanState::cancelled:
        return QStringLiteral("Stopped early \u2014 partial");
    case ScanState::failed:
        return QStringLiteral("Failed");
    case ScanState::interrupted:
        return QStringLiteral("Interrupted \u2014 partial");
    }
    return {};
}

QString readerText(DirectoryReaderKind reader) {
    // The macOS readers are "Bulk metadata (getattrlistbulk)" and "POSIX (readdir +
    // lstat)"; these name the calls the Linux readers make.
    switch (reader) {
    case DirectoryReaderKind::bulk:
        return QStringLiteral("Bulk metadata (getdents64 + statx)");
    case DirectoryReaderKind::posix:
        return QStringLiteral("POSIX (readdir + fstatat)");
    }
    return {};
}

QString errorMessage(int32_t code) {
    char buffer[256];
    // The GNU form: the message may be a static string rather than the buffer.
    const char* message = ::strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(message);
}

QString sampleDetail(const CoverageIssue& issue) {
    QString detail = title(issue.kind);
    if (!issue.errorCode)
        return detail;
    // The system's message adds only what the title does not already say: EACCES reads
    // "Permission denied" like the title of its kind.
    QString message = errorMessage(*issue.errorCode);
    if (message.compare(detail, Qt::CaseInsensitive) != 0)
        detail += QStringLiteral(" \u2014 ") + message;
    return detail;
}

QString count(int64_t value) {
    return QLocale().toString(static_cast<qlonglong>(value));
}

Samples Samples::of(const ScanCoverage& coverage) {
    Samples samples;
    for (const CoverageIssue& issue : coverage.sampleIssues) {
        if (isGap(issue.kind)) {
            if (samples.notMeasured.size() < notMeasuredLimit)
                samples.notMeasured.push_back(issue);
        } else if (samples.skipped.size() < skippedLimit) {
            samples.skipped.push_back(issue);
        }
    }
    return samples;
}

} // namespace brevanto::CoverageTexts
