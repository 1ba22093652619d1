#pragma once
// The strip above the explorer that says what the scan on screen is: a warning when it
// stopped early, failed, was left unfinished or is still being written, else a notice
// of the locations it could not read (with "Details", which opens the coverage column);
// then its sizes and counts, when it ran and how long it took. It shows a copy of the
// scan, and the page makes a new bar for a new one.

#include "Design/SortMenu.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/ScanModels.h"

#include <QWidget>
#include <optional>

namespace brevanto {

class AppModel;
class Banner;
class Metric;
class WrappedText;

class ScanStatusBar final : public QWidget {
    Q_OBJECT

public:
    /// The notice of a scan: kind and text, or nothing.
    struct Notice {
        enum class Kind { warning, gaps };
        Kind kind;
        QString text;
        bool operator==(const Notice&) const = default;
    };
    static inline const QString runningText =
        QStringLiteral("This scan has not finished. Sizes are partial.");
    static std::optional<Notice> notice(ScanState state, int64_t gapCount);
    /// "Scanned Jan 5, 2024, 3:04 PM".
    static QString scannedText(Date startedAt);
    /// "took 1 min, 2.5 sec"; absent while the scan has not finished.
    static std::optional<QString> tookText(Date startedAt, std::optional<Date> finishedAt);

    ScanStatusBar(AppModel& app, ScanSession session, Binding<bool> showCoverage, QWidget* parent = nullptr);

    const ScanSession& session() const { return session_; }
    /// Null without a notice.
    Banner* banner() const { return banner_; }
    const std::vector<Metric*>& metrics() const { return metrics_; }
    WrappedText* scannedLine() const { return scanned_; }
    /// Null while the scan has not finished.
    WrappedText* tookLine() const { return took_; }

private:
    void refreshFigures();

    AppModel& app_;
    ScanSession session_;
    Binding<bool> showCoverage_;
    Banner* banner_ = nullptr;
    std::vector<Metric*> metrics_;
    WrappedText* scanned_ = nullptr;
    WrappedText* took_ = nullptr;
};

} // namespace brevanto
