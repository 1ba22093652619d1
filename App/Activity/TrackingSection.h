#pragma once
// The Activity page's "Tracking" card. Off: what tracking does and a button to the
// Settings window's Activity tab. On: the tracked folders, the changes noted since the
// last rescan, when that rescan ran, what it took and how much memory it peaked at, the
// tracking model's status, its four busiest folders, and a button that rescans the
// changed folders at once (not while a rescan or a scan runs, nor with nothing changed).
// Rebuilt whenever the tracking model, the application's activity or the unit style
// change; "Last rescan" is measured from each rebuild, and written again on the clock
// whenever its words would change while the card is on screen.

#include "Activity/TrackingModel.h"
#include "Model/AppModel.h"
#include "Model/Clock.h"
#include "StorageDomain/ByteFormatting.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

class ActivitySpinner;
class ElidedLine;
class StyledButton;
class TitledCard;
class WrappedText;

class TrackingSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnSpacing = 12;
    static constexpr int rowSpacing = 4;
    static constexpr size_t areaRows = 4;

    /// The tracked folders by their last components, joined by ", "; the root by its path.
    static QString watchingText(const std::vector<RawPath>& folders);
    /// "1,204 since the last rescan" (the paths changed), with " · full rescan needed"
    /// while a folder waits for one; "None since the last rescan" when nothing changed.
    static QString changesText(std::int64_t changeCount, bool fullRescanPending);
    /// `at` as seen from `now`, or "Not yet".
    static QString lastRescanText(const std::optional<Date>& at, Date now);
    /// "Under a second" or the minutes and seconds, ", ", the files counted, " file" or
    /// " files", and the state in parentheses unless it is "completed".
    static QString tookText(const TrackingModel::LastRun& run);
    /// The peak footprint, or "Unknown".
    static QString peakText(const TrackingModel::LastRun& run, ByteUnitStyle style);
    /// Only with changes noted or a full rescan pending, while neither a rescan nor a scan
    /// runs.
    static bool canRescan(bool rescanning, bool dirty, AppModel::Activity activity);

    /// `openSettings` opens the Settings window (at the tab the model names); `now` is
    /// the present, and `clock` times the rewriting of "Last rescan".
    TrackingSection(AppModel& model, TrackingModel& tracking, std::function<void()> openSettings,
                    std::function<Date()> now, Clock& clock, QWidget* parent = nullptr);

    /// The label of each row of the grid shown now, and its value, in order.
    std::vector<std::pair<QString, QString>> shownRows() const;
    /// The busiest folders listed now: their names and event counts.
    std::vector<std::pair<QString, QString>> shownAreas() const;

    TitledCard* card() const { return card_; }
    WrappedText* offText() const { return offText_; }
    StyledButton* turnOnButton() const { return turnOn_; }
    QWidget* details() const { return details_; }
    WrappedText* statusText() const { return status_; }
    StyledButton* rescanButton() const { return rescan_; }
    ActivitySpinner* spinner() const { return spinner_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Row {
        WrappedText* label;
        WrappedText* value;
    };
    struct AreaRow {
        QWidget* row;
        ElidedLine* name;
        WrappedText* events;
    };

    void refresh();
    /// Writes "Last rescan" again, and has it written again when its words next change.
    void refreshLastRescan();
    void turnOn();
    void rescanNow();

    AppModel& model_;
    TrackingModel& tracking_;
    std::function<void()> openSettings_;
    std::function<Date()> now_;
    Clock& clock_;
    /// Pending while the card is on screen with a last rescan to tell of.
    std::unique_ptr<ClockTimer> lastRescanTimer_;

    TitledCard* card_;
    QWidget* off_;
    WrappedText* offText_;
    StyledButton* turnOn_;
    QWidget* details_;
    std::array<Row, 5> rows_{};
    WrappedText* status_;
    WrappedText* busiestTitle_;
    std::array<AreaRow, areaRows> areas_{};
    StyledButton* rescan_;
    ActivitySpinner* spinner_;
};

} // namespace brevanto
