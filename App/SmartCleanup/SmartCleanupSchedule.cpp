// Automatic cleanup: the periodic check on the application's clock, its guards, the
// postponement, the unattended run on a thread of its own and the status it ends with.

#include "Cleanup/CleanupModel.h"
#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/CleanupPlanner.h"
#include "Model/ModelTexts.h"
#include "Model/ThreadPriority.h"
#include "SmartCleanup/SmartCleanupModel.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"

namespace brevanto {

namespace {

constexpr PlatformText postponedForPower{"Postponed: the Mac is in Low Power Mode or running hot.",
                                         "Postponed: the computer is in power-saver mode or running hot."};

QString shown(PlatformText text) {
    std::string_view words = text.shown();
    return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

} // namespace

std::optional<QString> SmartCleanupModel::scheduleBlocker() const {
    if (!cleanup_.isEnabled())
        return QStringLiteral("Moving items to the Trash is off (safe mode).");
    if (ScheduledCleanup::eligibleRules(rules_, disabledRules_).empty())
        return QStringLiteral("Every rule it may use is turned off.");
    return std::nullopt;
}

std::optional<Date> SmartCleanupModel::nextScheduledRun() const {
    if (!isScheduleEnabled_ || scheduleBlocker())
        return std::nullopt;
    if (!lastScheduledRun_)
        return services_.clock->now();
    return lastScheduledRun_->adding(ScheduledCleanup::seconds(scheduleInterval_));
}

void SmartCleanupModel::startScheduler() {
    if (schedulerStarted_)
        return;
    schedulerStarted_ = true;
    const double first = services_.firstCheck && *services_.firstCheck >= 1
                             ? static_cast<double>(*services_.firstCheck)
                             : defaultFirstCheck;
    scheduleCheck(first);
}

void SmartCleanupModel::scheduleCheck(double seconds) {
    // The model owns the timer: once the model is gone nothing fires.
    schedulerTimer_ = services_.clock->after(seconds, [this] {
        schedulerTimer_.reset();
        QFuture<void> checking = runScheduleIfDue(services_.clock->now());
        // The next check counts from the end of this one.
        whenReady(checking, this, [this] { scheduleCheck(checkInterval); });
    });
}

bool SmartCleanupModel::mayRun(Date now) const {
    if (!isScheduleEnabled_ || scheduleBlocker() || isScheduledRunActive_)
        return false;
    // A review waiting for confirmation does not hold the run back; a cleanup under way does.
    if (cleanup_.sessionStage() == CleanupModelInterface::Stage::running || cleanup_.isPlanning())
        return false;
    return ScheduledCleanup::isDue(lastScheduledRun_, scheduleInterval_, now);
}

QFuture<void> SmartCleanupModel::runScheduleIfDue(Date now) {
    if (!mayRun(now))
        return readyFuture();
    return check(now);
}

Task<void> SmartCleanupModel::check(Date now) {
    if (services_.power) {
        auto reading = services_.power->read();
        PowerReading power = co_await reading;
        if (power.powerSaver || power.hot) {
            setScheduleStatus(shown(postponedForPower));
            co_return;
        }
        // The state may have moved while the conditions were read.
        if (!mayRun(now))
            co_return;
    }
    setScheduledRunActive(true);
    std::optional<RawPath> folder = searchedFolder();
    auto running = services_.work->runOnThread(
        "brv-autoclean",
        [setup = cleanup_.setup(), folder, rules = rules_, disabled = disabledRules_, now,
         runningApps = services_.runningApps, applicationPath = services_.applicationPath,
         quitting = quitting_]() -> std::shared_ptr<ScheduledCleanup::Outcome> {
            lowerThisThreadForBackgroundWork();
            const std::set<std::string> apps = runningApps().value_or(std::set<std::string>());
            if (!folder) {
                // No home: nothing is in scope, and safe mode still fails first.
                if (!setup.isEnabled)
                    return std::make_shared<ScheduledCleanup::Outcome>(
                        std::unexpected(CleanupError::safeMode()));
                return std::make_shared<ScheduledCleanup::Outcome>(std::nullopt);
            }
            const ProtectedPathPolicy policy = setup.policy();
            CleanupDetector detector(
                *folder, setup.fixtureRoot ? AuthorizedRoot::Kind::fixture : AuthorizedRoot::Kind::home,
                policy, Date::now());
            detector.runningApps = runningApps;
            ScheduledCleanup scheduled(std::move(detector), CleanupPlanner(setup.scope(), policy),
                                       setup.executor());
            ScheduledCleanup::Outcome outcome =
                scheduled.run(rules, disabled, now, apps, applicationPath, *quitting);
            if (!outcome && outcome.error().kind == CleanupError::Kind::anotherJobRunning) {
                // The lock may be this process's own, held by a history read settling
                // interrupted jobs: once it is done, the run tries again.
                CleanupModel::journalTurn().unlock();
                outcome = scheduled.run(rules, disabled, now, apps, applicationPath, *quitting);
            }
            return std::make_shared<ScheduledCleanup::Outcome>(std::move(outcome));
        });
    std::shared_ptr<ScheduledCleanup::Outcome> outcome = co_await running;
    setScheduledRunActive(false);
    finishRun(now, *outcome);
    if (*outcome && **outcome) {
        const CleanupReceipt receipt = ***outcome;
        auto loading = cleanup_.loadHistory();
        co_await loading;
        cleanup_.reportScheduled(receipt);
    }
}

void SmartCleanupModel::finishRun(Date now, const ScheduledCleanup::Outcome& outcome) {
    if (!outcome && outcome.error().kind == CleanupError::Kind::anotherJobRunning) {
        // Tried again at the next check.
        setScheduleStatus(QStringLiteral("Postponed: another cleanup was running."));
        return;
    }
    setLastScheduledRun(now);
    if (!outcome) {
        setScheduleStatus(QStringLiteral("Last run did not finish: ") +
                          qtText(outcome.error().description()));
    } else if (!*outcome) {
        setScheduleStatus(QStringLiteral("Last run found nothing old enough to move."));
    } else {
        const CleanupReceipt& receipt = **outcome;
        // Decimal whatever unit style the user chose.
        setScheduleStatus(
            QStringLiteral("Last run moved ") + counted(receipt.movedCount(), "item") + QStringLiteral(" (") +
            qtText(ByteFormatting::string(receipt.bytesMovedToTrash(), ByteUnitStyle::decimal)) +
            QStringLiteral(") to the Trash."));
    }
}

} // namespace brevanto
