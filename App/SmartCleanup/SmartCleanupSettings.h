#pragma once
// The automatic-cleanup part of the settings window's Cleanup tab, two sections added at
// the end of that tab's form: the schedule's switch, its rhythm, the last run and why it
// is paused, with what it may move; and a switch for each rule of the Cleanup page. Every
// change goes straight to the page's model, which stores it at once; the sections redraw
// from the model, so a rule turned off here also leaves the footer's list and pauses the
// schedule when it was the last one the schedule could use.

#include "StorageDomain/PolicyModels.h"

#include <QObject>
#include <QString>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace brevanto {

class SettingsForm;
class SmartCleanupModel;
class WrappedText;

class SmartCleanupSettings final : public QObject {
    Q_OBJECT

public:
    /// Adds the two sections to `form` (below its own) and lives as long as it.
    SmartCleanupSettings(SmartCleanupModel& smart, SettingsForm& form);

    /// The first section's footer: what the schedule may move, the titles of the rules
    /// it may use in catalogue order.
    static QString scheduleFooter(const std::vector<CleanupRule>& rules,
                                  const std::set<std::string>& disabled);
    /// "Safe to clear" or "Worth a look".
    static QString groupName(CleanupRule::Group group);

    QCheckBox* scheduleSwitch() const { return schedule_; }
    QComboBox* interval() const { return interval_; }
    /// "Last run" and its date, shown once there was a run.
    QWidget* lastRunRow() const { return lastRunRow_; }
    QLabel* lastRun() const { return lastRun_; }
    /// Why the schedule is paused, shown while it is on and blocked.
    QWidget* blocker() const { return blockerRow_; }
    WrappedText* blockerText() const { return blocker_; }
    WrappedText* scheduleFooterText() const { return scheduleFooter_; }
    /// One switch a rule, in catalogue order.
    const std::vector<QCheckBox*>& ruleSwitches() const { return ruleSwitches_; }
    /// The caption under each rule's switch.
    const std::vector<WrappedText*>& ruleCaptions() const { return ruleCaptions_; }

private:
    void refresh();

    SmartCleanupModel& smart_;
    QCheckBox* schedule_;
    QComboBox* interval_;
    QWidget* lastRunRow_;
    QLabel* lastRun_;
    QWidget* blockerRow_;
    WrappedText* blocker_;
    WrappedText* scheduleFooter_ = nullptr;
    std::vector<QCheckBox*> ruleSwitches_;
    std::vector<WrappedText*> ruleCaptions_;
};

} // namespace brevanto
