#pragma once
// Background change tracking. The user's settings (on or off, the rescan interval, the
// tracked folders, low-space alerts, the tray icon, the login item) live in the
// preferences store. While tracking is on, a file-event watcher over the tracked folders
// feeds the change ledger, and a tick (first after `BrevantoTrackingFirstCheck` seconds,
// then five minutes after each tick ended, counting suspended time) samples the startup
// volume's free space, warns when it runs low, and rescans the changed folders one by
// one once a rescan is due and neither power-saver mode, heat nor the battery holds it
// back. A rescan that covered every changed folder keeps the stream position as the
// volume's checkpoint, so that the next start reports only what changed since.
//
// Lives on the GUI thread. Event batches reach it from the watcher's thread by queued
// calls and are taken into the ledger in slices of a few milliseconds, so that a batch
// of hundreds of thousands of folders never holds the window up; while a rescan runs, a
// thread of its own samples the program's memory.

#include "Activity/ChangeWatcher.h"
#include "Activity/TrackingLastRun.h"
#include "ChangeMonitor/ChangeLedger.h"
#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/HistoryModel.h"
#include "Model/PowerConditions.h"
#include "Model/Preferences.h"
#include "Model/Task.h"
#include "Model/TrackingModelInterface.h"
#include "Model/TrackingSystem.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

class FootprintSampler;

/// What the tracking model is given besides its preferences.
struct TrackingServices {
    std::shared_ptr<Clock> clock;
    /// Runs the footprint sampler's thread; without it only the figures before and after
    /// a rescan are taken.
    AsyncWork* work = nullptr;
    std::shared_ptr<FileEvents> fileEvents;
    /// Absent: nothing holds a rescan back.
    std::shared_ptr<PowerConditions> power;
    /// The login item and the notification service; either may be absent.
    TrackingSystem desktop;
    /// The program's own memory footprint, asked from the sampler's thread; absent:
    /// `ProcessFootprint::current`.
    std::function<std::optional<std::int64_t>()> footprint;
    /// `BrevantoTrackingFirstCheck`: seconds to the first tick; 120 when absent or below 1.
    std::optional<long long> firstCheck;
    /// Folders of the program's own data, whose changes are never reported; the history
    /// database's folder is added while its store is open.
    std::vector<RawPath> ownData;
};

class TrackingModel final : public TrackingModelInterface {
    Q_OBJECT

public:
    using LastRun = TrackingLastRun;
    using StartupVolume = std::function<std::optional<Volume>()>;

    static inline const QString enabledKey = QStringLiteral("TrackingEnabled");
    static inline const QString intervalKey = QStringLiteral("TrackingInterval");
    static inline const QString foldersKey = QStringLiteral("TrackingFolders");
    static inline const QString lowSpaceAlertsKey = QStringLiteral("TrackingLowSpaceAlerts");
    static inline const QString showMenuBarExtraKey = QStringLiteral("ShowMenuBarExtra");
    static inline const QString lastRunKey = QStringLiteral("TrackingLastRun");
    static inline const QString lastRescanKey = QStringLiteral("TrackingLastRescan");
    static inline const QString checkpointUUIDKey = QStringLiteral("TrackingCheckpointUUID");
    static inline const QString lastLowSpaceAlertKey = QStringLiteral("TrackingLastLowSpaceAlert");
    static inline const QString lowSpaceIdentifier = QStringLiteral("low-space");

    static constexpr std::int64_t areaDepth = 2;
    static constexpr std::int64_t maxAreas = 500;
    static constexpr double latencySeconds = 30.0;
    static constexpr double defaultFirstCheck = 120;
    static constexpr double tickPause = 300;
    /// Free bytes at or below this alert.
    static constexpr std::int64_t lowSpaceThreshold = 9'999'999'999;
    static constexpr double lowSpaceQuietSeconds = 86'400;
    static constexpr double footprintPeriod = 0.25;
    /// The longest the GUI thread spends taking in events before it lets the window
    /// draw and answer.
    static constexpr int ingestSliceMilliseconds = 5;

    /// Reads its settings, last run and last rescan from `defaults`; tracks
    /// `defaultFolder` alone when the store holds no folder list (nothing when it is
    /// empty). Starts nothing.
    TrackingModel(std::shared_ptr<Preferences> defaults, RawPath defaultFolder, TrackingServices services,
                  QObject* parent = nullptr);
    ~TrackingModel() override;

    /// The interval's hours as stored: 6, 12 or 24.
    static int hours(Interval interval);
    /// The seconds after which a rescan is due.
    static double dueAfter(Interval interval);
    /// How the Activity page names a busy area: the deepest tracked folder holding it
    /// by its last component, then the components below, joined by " › "; the whole
    /// path's display text when no tracked folder holds it.
    static QString relative(const RawPath& path, const std::vector<RawPath>& roots);

    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    Interval interval() const override { return interval_; }
    void setInterval(Interval interval) override;
    std::vector<RawPath> folders() const override { return folders_; }
    bool lowSpaceAlerts() const override { return lowSpaceAlerts_; }
    void setLowSpaceAlerts(bool on) override;
    bool showMenuBarExtra() const override { return showMenuBarExtra_; }
    void setShowMenuBarExtra(bool show) override;
    std::optional<bool> notificationsAllowed() const override { return notificationsAllowed_; }
    LaunchAtLoginStatus launchAtLoginStatus() const override { return launchAtLoginStatus_; }
    std::optional<QString> launchAtLoginProblem() const override { return launchAtLoginProblem_; }
    void addFolder(const RawPath& folder) override;
    void removeFolder(const RawPath& folder) override;
    QPointer<HistoryModel> history() const override { return history_; }
    void setHistory(QPointer<HistoryModel> history) override { history_ = std::move(history); }
    void setRescan(Rescan rescan) override { rescan_ = std::move(rescan); }
    void setStartupVolume(StartupVolume startupVolume) override { startupVolume_ = std::move(startupVolume); }
    const StartupVolume& startupVolume() const override { return startupVolume_; }
    void setLaunchAtLogin(bool enabled) override;

    /// Starts the watcher and the tick loop when tracking is on, no watcher runs and a
    /// folder is tracked; asks whether notifications can be shown.
    void start() override;
    /// Ends the watcher and the tick loop and clears `status`; the ledger, the last run
    /// and the last rescan stay.
    void stop();
    /// Whether the watcher is in place (between `start` and `stop`).
    bool isRunning() const { return watcher_ != nullptr; }

    /// One tick at `now`: the free-space sample and alert, then a rescan when one is due
    /// and nothing holds it back.
    QFuture<void> tickNow(Date now);
    /// Rescans the changed folders now, whatever the interval and the power conditions;
    /// nothing while a rescan runs.
    QFuture<void> rescanChanged(Date now);

    const ChangeLedger& ledger() const { return ledger_; }
    const std::optional<LastRun>& lastRun() const { return lastRun_; }
    /// When the last background rescan started (the `now` it was given).
    std::optional<Date> lastRescanAt() const { return lastRescanAt_; }
    /// A failure or a postponement, or that part of a folder is not watched.
    const std::optional<QString>& status() const { return status_; }
    bool isRescanning() const { return isRescanning_; }

signals:
    void ledgerChanged();
    void lastRunChanged();
    void lastRescanAtChanged();
    void statusChanged();
    void isRescanningChanged();

private:
    void readSettings(RawPath defaultFolder);
    void persistFolders();
    std::optional<Date> storedDate(const QString& key) const;
    void storeDate(const QString& key, Date date);

    void setLedger(ChangeLedger ledger);
    void setStatus(std::optional<QString> status);
    void setIsRescanning(bool rescanning);
    void setNotificationsAllowed(std::optional<bool> allowed);
    void setLastRun(std::optional<LastRun> run);
    void setLastRescanAt(std::optional<Date> at);

    /// Queues one batch for the ledger and starts taking it in.
    void ingest(std::vector<ChangeEvent> events);
    /// Takes in queued events for at most `ingestSliceMilliseconds`, then lets the event
    /// loop run before the next slice; notes the folders the watch limit cut short.
    void takeInSlice();
    void scheduleSlice();
    /// Finished once every batch queued so far is in the ledger.
    QFuture<void> takenIn();
    /// Drops the queued batches (tracking stopped or started anew).
    void dropQueued();
    /// The folders the watch limit leaves partly watched, named; absent when none.
    std::optional<QString> partlyWatchedStatus() const;
    /// The tracked folders the watcher finds missing, named; absent when none.
    std::optional<QString> missingStatus(const std::vector<RawPath>& missing) const;
    /// The tracked folders the watcher finds missing, in the user's order.
    std::vector<RawPath> missingFolders() const;
    /// What the watcher has to say: the missing folders, then the partly watched ones.
    std::optional<QString> watchStatus();
    std::vector<RawPath> ownDataFolders() const;

    Task<void> startStream(std::uint64_t generation);
    void scheduleTick(double seconds);
    Task<void> loopTick(std::uint64_t generation);
    Task<void> tick(Date now);
    Task<void> rescanFolders(Date now);
    Task<std::optional<PlatformText>> postponement();
    void alertIfLow(const Volume& volume);
    Task<void> askNotifications();

    std::shared_ptr<Preferences> defaults_;
    TrackingServices services_;

    bool enabled_ = false;
    Interval interval_ = Interval::twelveHours;
    std::vector<RawPath> folders_;
    bool lowSpaceAlerts_ = false;
    bool showMenuBarExtra_ = false;
    ChangeLedger ledger_{{}, areaDepth, maxAreas};
    std::optional<LastRun> lastRun_;
    std::optional<Date> lastRescanAt_;
    std::optional<QString> status_;
    bool isRescanning_ = false;
    std::optional<bool> notificationsAllowed_;
    LaunchAtLoginStatus launchAtLoginStatus_ = LaunchAtLoginStatus::notRegistered;
    std::optional<QString> launchAtLoginProblem_;

    Rescan rescan_;
    StartupVolume startupVolume_;
    QPointer<HistoryModel> history_;

    // Shared with a flush that waits for it on the pool.
    std::shared_ptr<ChangeWatcher> watcher_;
    std::unique_ptr<ClockTimer> loopTimer_;
    std::optional<std::string> volumeUUID_;
    /// Folders of which a batch said that the watch limit was reached, since the start.
    std::set<RawPath> limitedRoots_;
    /// The missing folders `status` names.
    std::vector<RawPath> missingShown_;
    /// Batches not yet taken in, oldest first, and how far the first one is.
    std::deque<std::vector<ChangeEvent>> queued_;
    std::size_t queuedAt_ = 0;
    bool sliceScheduled_ = false;
    /// Waiting for the queue to be taken in.
    std::vector<std::shared_ptr<QPromise<void>>> takenInWaiters_;
    // Each start and stop begins a new generation of the watcher and of the tick loop, so
    // that batches, stream starts and ticks of an earlier one do nothing.
    std::uint64_t watchGeneration_ = 0;
    std::uint64_t loopGeneration_ = 0;
    /// The sampler of the rescan that runs, stopped with this model at the latest.
    std::shared_ptr<FootprintSampler> sampler_;
};

} // namespace brevanto
