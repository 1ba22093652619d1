#pragma once
// The Cleanup page's model. It runs the cleanup rules the user has not turned off over
// the home folder (or the cleanup fixture root), keeps their results, the items the user
// added from other pages (staged) and the set of paths ticked for cleanup, totals what is
// ticked and hands it to the cleanup model's review; it never changes a file itself. The
// same model runs automatic cleanup: a check on the application's clock, first after
// `BrevantoScheduleFirstCheck` seconds and then 900 seconds after each check ends, runs
// the rules that may clear unattended when the schedule is on, due and not held back by
// power-saver mode or heat, and reports the outcome as one status text. Nothing of it is
// left to systemd or an autostart entry: it runs only while Brevanto runs.
//
// It lives on the GUI thread; the detection runs on a thread of its own ("brv-detect"),
// the scheduled run on another ("brv-autoclean"), both at lowered priority and each on
// copies. Qt Core only.

#include "Cleanup/FreeSpace.h"
#include "CleanupEngine/ScheduledCleanup.h"
#include "Model/AsyncWork.h"
#include "Model/CleanupSummarySource.h"
#include "Model/Clock.h"
#include "Model/PowerConditions.h"
#include "Model/Preferences.h"
#include "Model/SmartCleanupModelInterface.h"
#include "Model/Task.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"

#include <QFuture>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

class CleanupModel;

/// What the model asks of the system; each part defaults to the live one.
struct SmartCleanupServices {
    /// The pool and named threads of the application; required.
    AsyncWork* work = nullptr;
    /// The time and the scheduler's waits; required.
    std::shared_ptr<Clock> clock;
    /// What postpones a due run; absent: nothing does.
    std::shared_ptr<PowerConditions> power;
    /// `BrevantoScheduleFirstCheck`: seconds to the first check; 60 when absent or below 1.
    std::optional<long long> firstCheck;
    /// The running applications by folded executable name, absent when /proc cannot be
    /// read; by default `CleanupDetector::liveApps`.
    std::function<std::optional<std::set<std::string>>()> runningApps;
    /// The installed application of an identifier; by default `applicationPath`.
    std::function<std::optional<RawPath>(std::string_view)> applicationPath;
    /// The free space of the volume of a path; by default `FreeSpace::read`.
    std::function<std::optional<FreeSpace>(const RawPath&)> readFreeSpace;
    /// The rule catalogue; absent: the one shipped with the program.
    std::optional<std::vector<CleanupRule>> rules;
};

class SmartCleanupModel final : public SmartCleanupModelInterface {
    Q_OBJECT

public:
    using StagedItem = StagedPath;
    /// A size and whether it is only a lower bound.
    using Size = std::pair<std::int64_t, bool>;

    static inline const QString disabledRulesKey = QStringLiteral("CleanupDisabledRules");
    static inline const QString scheduleEnabledKey = QStringLiteral("CleanupScheduleEnabled");
    static inline const QString scheduleIntervalKey = QStringLiteral("CleanupScheduleInterval");
    static inline const QString lastScheduledRunKey = QStringLiteral("CleanupScheduleLastRun");
    static constexpr double defaultFirstCheck = 60;
    static constexpr double checkInterval = 900;

    /// Reads the four preferences from `defaults` and loads the rules; starts nothing.
    /// `cleanup` outlives the model.
    SmartCleanupModel(CleanupModel& cleanup, std::shared_ptr<Preferences> defaults,
                      SmartCleanupServices services, QObject* parent = nullptr);
    ~SmartCleanupModel() override;

    /// The running applications' names; empty when they cannot be listed.
    static std::set<std::string> runningBundleIDs();
    /// The installed application of `identifier`: absent, without asking the system,
    /// for a text without a "." or one that begins with it.
    static std::optional<RawPath> applicationPath(std::string_view identifier);

    // MARK: State

    CleanupModel& cleanup() const { return cleanup_; }
    /// The time on the model's clock, which its schedule is counted on.
    Date now() const { return services_.clock->now(); }
    const std::vector<CleanupRule>& rules() const { return rules_; }
    const std::optional<QString>& rulesProblem() const { return rulesProblem_; }
    const std::vector<CleanupRuleResult>& results() const { return results_; }
    bool isDetecting() const { return isDetecting_; }
    const std::optional<Date>& detectedAt() const { return detectedAt_; }
    const std::optional<std::int64_t>& freeBytes() const { return freeBytes_; }
    const std::vector<StagedPath>& staged() const override { return staged_; }
    const std::set<RawPath>& selected() const { return selected_; }

    const std::set<std::string>& disabledRules() const { return disabledRules_; }
    /// Stores the identifiers, sorted, under "CleanupDisabledRules" at every call.
    void setDisabledRules(std::set<std::string> rules);
    bool isScheduleEnabled() const { return isScheduleEnabled_; }
    void setScheduleEnabled(bool enabled);
    ScheduledCleanup::Interval scheduleInterval() const { return scheduleInterval_; }
    void setScheduleInterval(ScheduledCleanup::Interval interval);
    const std::optional<Date>& lastScheduledRun() const { return lastScheduledRun_; }
    /// Absent removes the key.
    void setLastScheduledRun(std::optional<Date> when);
    const std::optional<QString>& scheduleStatus() const { return scheduleStatus_; }
    bool isScheduledRunActive() const { return isScheduledRunActive_; }

    /// The rules not turned off, in catalogue order.
    std::vector<CleanupRule> enabledRules() const;
    /// The group's results that found something, in result order.
    std::vector<CleanupRuleResult> results(CleanupRule::Group group) const;
    /// What the group's rules that found nothing could not look at (a folder that could
    /// not be listed, a mount that did not answer), in rule order, each once: such a rule
    /// has no row to carry its notes. A note on an application to quit first is left out,
    /// there being nothing to move.
    std::vector<std::string> unlistedNotes(CleanupRule::Group group) const;
    Size total(CleanupRule::Group group) const;
    /// Everything ticked, each path once: a finding's own figure before a staged item's,
    /// and nothing that lies inside another ticked path.
    Size selectedBytes() const;
    /// False: none of its findings ticked (or it has none); true: all; absent: some.
    std::optional<bool> ruleSelection(const CleanupRuleResult& result) const;

    /// The source the Overview's cleanup card reads.
    CleanupSummarySource& summary() const { return *summary_; }

    // MARK: Operations

    /// Appends and ticks the paths not yet staged; a staged one keeps its size and tick.
    void stage(std::vector<StagedPath> paths) override;
    /// Removes the staged item and unticks the path, staged or not.
    void unstage(const RawPath& path) override;
    void toggle(const RawPath& path);
    /// Ticks or unticks every finding of the result.
    void setRule(const CleanupRuleResult& result, bool selected);
    /// Runs the enabled rules unless a detection runs; then the staged items and the
    /// findings of preselected rules are ticked, nothing else.
    QFuture<void> detect();
    /// Reads the free space of the searched folder's volume again.
    QFuture<void> refreshFreeSpace();
    /// Opens the review of everything ticked: one request per path, a rule's finding
    /// before a staged item of the same path, nothing inside another ticked path.
    QFuture<void> reviewSelected();
    /// Drops and unticks what the cleanup moved, and detects again after a first
    /// detection or a scheduled cleanup.
    void cleanupFinished(const CleanupReceiptSummary& receipt) override;

    // MARK: Automatic cleanup

    /// Why automatic cleanup cannot run: safe mode, or every rule it may use off.
    std::optional<QString> scheduleBlocker() const;
    /// When the next run is due (in the past when overdue); absent when off or blocked.
    std::optional<Date> nextScheduledRun() const;
    /// Starts the periodic check once.
    void startScheduler() override;
    /// One check: runs a scheduled cleanup when it is on, unblocked, idle, due and not
    /// postponed.
    QFuture<void> runScheduleIfDue(Date now);

signals:
    void rulesChanged();
    void resultsChanged();
    void isDetectingChanged();
    void freeBytesChanged();
    void selectedChanged();
    void disabledRulesChanged();
    /// Any field of the schedule changed (switch, interval, last run, status, activity).
    void scheduleChanged();

private:
    /// The folder the rules search: the fixture root, else the home folder.
    std::optional<RawPath> searchedFolder() const;
    Task<void> runDetection();
    Task<void> readFreeSpace();
    Task<void> review();
    Task<void> check(Date now);
    void scheduleCheck(double seconds);
    /// Guards of a check that change nothing when they fail.
    bool mayRun(Date now) const;
    void finishRun(Date now, const ScheduledCleanup::Outcome& outcome);
    void setSelected(std::set<RawPath> selected);
    void setScheduleStatus(QString status);
    void setScheduledRunActive(bool active);
    /// Whether a proper ancestor of `path` is ticked.
    bool insideSelected(const RawPath& path) const;

    CleanupModel& cleanup_;
    std::shared_ptr<Preferences> defaults_;
    SmartCleanupServices services_;
    std::unique_ptr<CleanupSummarySource> summary_;

    std::vector<CleanupRule> rules_;
    std::optional<QString> rulesProblem_;
    std::vector<CleanupRuleResult> results_;
    bool isDetecting_ = false;
    std::optional<Date> detectedAt_;
    std::optional<std::int64_t> freeBytes_;
    std::vector<StagedPath> staged_;
    std::set<RawPath> selected_;
    std::set<std::string> disabledRules_;
    bool isScheduleEnabled_ = false;
    ScheduledCleanup::Interval scheduleInterval_ = ScheduledCleanup::Interval::weekly;
    std::optional<Date> lastScheduledRun_;
    std::optional<QString> scheduleStatus_;
    bool isScheduledRunActive_ = false;

    bool schedulerStarted_ = false;
    /// Cancelled when the model goes, at quit.
    std::shared_ptr<ScanCancellation> quitting_ = std::make_shared<ScanCancellation>();
    std::unique_ptr<ClockTimer> schedulerTimer_;
};

} // namespace brevanto
