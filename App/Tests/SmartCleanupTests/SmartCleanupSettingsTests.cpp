// The automatic-cleanup sections of the settings window's Cleanup tab over the page's
// model in a temporary home: the switch, the rhythm and the rule switches write their
// preferences at once; the rhythm while off, the last run, the blocker with its symbol,
// the footer's list of the rules the schedule may use, a missing catalogue; and the
// pictures of the whole tab, light and dark.

#include "Cleanup/CleanupSettings.h"
#include "CleanupPageFixture.h"
#include "Design/DateFormatting.h"
#include "Design/SymbolImage.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "SmartCleanup/SmartCleanupSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace brevanto {
namespace {

// The Cleanup tab with the automatic sections added to it, over the fixture's models. Preferences,
// services and the desktop's look have to be arranged before makeSettings(), which builds
// everything in one go; until then the pane and the settings are null.
struct SettingsHome : test::CleanupPageFixture {
    std::unique_ptr<CleanupSettings> pane;
    SmartCleanupSettings* settings = nullptr;

    // The models come first because the pane and the sections are built on references to them. The
    // fixed size makes the first picture the same height however many rules there are.
    SmartCleanupSettings& makeSettings(bool safeMode = false) {
        makeSmart(safeMode);
        pane = std::make_unique<CleanupSettings>(*model);
        settings = new SmartCleanupSettings(*smart, *pane);
        pane->resize(600, 440);
        return *settings;
    }
    // The pane goes before the fixture's models, which its widgets refer to.
    ~SettingsHome() { pane.reset(); }

    /// The sections' titles in the order the form lays them out; "end" for the stretch
    /// that keeps them at the top.
    QStringList sectionTitles() const {
        QStringList titles;
        // The pane scrolls, so the sections lie in the layout of its inner widget and not in one
        // of its own.
        QLayout* sections = pane->widget()->layout();
        for (int i = 0; i < sections->count(); ++i) {
            QLayoutItem* item = sections->itemAt(i);
            if (auto* box = qobject_cast<QGroupBox*>(item->widget()))
                titles << box->title();
            else if (QSpacerItem* spacer = item->spacerItem();
                     spacer && spacer->expandingDirections() & Qt::Vertical)
                titles << QStringLiteral("end");
        }
        return titles;
    }
    QStringList stored(const QString& key) const { return preferences->value(key).toStringList(); }
    // Finds a rule's switch by position, as the switches stand in the order of the model's rules.
    // An unknown identifier gives null, and the callers click the result directly, so pass only
    // identifiers taken from those rules.
    QCheckBox* ruleSwitch(const std::string& id) const {
        for (size_t i = 0; i < smart->rules().size(); ++i)
            if (smart->rules()[i].id == id)
                return settings->ruleSwitches()[i];
        return nullptr;
    }
};

TEST(SmartCleanupSettings, TheSectionsFollowTheTabsOwnAndEveryRuleHasASwitch) {
    SettingsHome home;
    SmartCleanupSettings& settings = home.makeSettings();
    // Comparing the whole list checks the order, that no section is missing or doubled, and that
    // the stretch comes last.
    EXPECT_EQ(home.sectionTitles(),
              (QStringList{QStringLiteral("Cleanup"), QStringLiteral("What can change"),
                           QStringLiteral("Automatic cleanup"),
                           QStringLiteral("What the Cleanup page looks for"), QStringLiteral("end")}));
    EXPECT_EQ(settings.scheduleSwitch()->text(), QStringLiteral("Clean app caches and logs automatically"));
    EXPECT_EQ(settings.scheduleSwitch()->objectName(), QStringLiteral("settings.cleanupSchedule"));
    ASSERT_EQ(settings.interval()->count(), 2);
    EXPECT_EQ(settings.interval()->itemText(0), QStringLiteral("Daily"));
    EXPECT_EQ(settings.interval()->itemText(1), QStringLiteral("Weekly"));

    const std::vector<CleanupRule>& rules = home.smart->rules();
    ASSERT_FALSE(rules.empty());
    // Has to hold before the loop, which uses one index for the rules, the switches and the
    // captions.
    ASSERT_EQ(settings.ruleSwitches().size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        SCOPED_TRACE(rules[i].id);
        EXPECT_EQ(settings.ruleSwitches()[i]->text(), QString::fromStdString(rules[i].title));
        EXPECT_TRUE(settings.ruleSwitches()[i]->isChecked());
        // The caption joins the group's name and the rule's summary with a middle dot, for example
        // "Safe to clear", the dot, then the summary.
        EXPECT_EQ(settings.ruleCaptions()[i]->text(), SmartCleanupSettings::groupName(rules[i].group) +
                                                          QStringLiteral(" \u00B7 ") +
                                                          QString::fromStdString(rules[i].summary));
    }
    EXPECT_EQ(SmartCleanupSettings::groupName(CleanupRule::Group::safeToClear),
              QStringLiteral("Safe to clear"));
    EXPECT_EQ(SmartCleanupSettings::groupName(CleanupRule::Group::worthALook),
              QStringLiteral("Worth a look"));
}

TEST(SmartCleanupSettings, TheSwitchAndTheRhythmAreStoredAtOnceAndTheRhythmShowsWhileOff) {
    SettingsHome home;
    // Stored before the settings are built, to show that they start from the preference and not
    // from the weekly default.
    home.preferences->setValue(SmartCleanupModel::scheduleIntervalKey, QStringLiteral("daily"));
    SmartCleanupSettings& settings = home.makeSettings();
    EXPECT_FALSE(settings.scheduleSwitch()->isChecked());
    EXPECT_FALSE(settings.interval()->isEnabled()) << "no rhythm to choose while off";
    EXPECT_EQ(settings.interval()->currentText(), QStringLiteral("Daily")) << "but the stored one shows";

    // A click goes the way a user's does, through the widget's signals to the model and on to the
    // preferences.
    settings.scheduleSwitch()->click();
    EXPECT_EQ(home.preferences->value(SmartCleanupModel::scheduleEnabledKey), QVariant(true));
    EXPECT_TRUE(home.smart->isScheduleEnabled());
    EXPECT_TRUE(settings.interval()->isEnabled());
    settings.interval()->setCurrentIndex(1);
    // Qt sends activated only for a user's choice, not for setCurrentIndex(), so the test sends it
    // itself. The index is set first, so the box already shows "Weekly" when the signal arrives.
    emit settings.interval()->activated(1);
    EXPECT_EQ(home.preferences->value(SmartCleanupModel::scheduleIntervalKey), QVariant("weekly"));
    EXPECT_EQ(home.smart->scheduleInterval(), ScheduledCleanup::Interval::weekly);

    settings.scheduleSwitch()->click();
    // Switching off stores an explicit false; a removed key would give an invalid value, which is
    // not equal to it.
    EXPECT_EQ(home.preferences->value(SmartCleanupModel::scheduleEnabledKey), QVariant(false));
    EXPECT_FALSE(settings.interval()->isEnabled());
    // Switching off only disables the box; the chosen rhythm stays for the next time.
    EXPECT_EQ(settings.interval()->currentText(), QStringLiteral("Weekly"));
    // The model's own changes show too.
    home.smart->setScheduleEnabled(true);
    // The other direction: a change made in the model reaches the switch without a click.
    EXPECT_TRUE(settings.scheduleSwitch()->isChecked());
}

TEST(SmartCleanupSettings, RuleSwitchesStoreTheSortedIdentifiersWhateverTheOrderTheyWereFlipped) {
    SettingsHome home;
    SmartCleanupSettings& settings = home.makeSettings();
    const std::vector<CleanupRule>& rules = home.smart->rules();
    // Three rules are needed for an order of flipping, third, first, second, that differs from the
    // catalogue's.
    ASSERT_GE(rules.size(), 3u);
    // Flipped last first.
    const std::vector<std::string> flipped{rules[2].id, rules[0].id, rules[1].id};
    for (const std::string& id : flipped)
        home.ruleSwitch(id)->click();
    QStringList sorted;
    // A std::set walks its strings in ascending order, which gives the order expected in the
    // preferences.
    for (const std::string& id : std::set<std::string>(flipped.begin(), flipped.end()))
        sorted << QString::fromStdString(id);
    EXPECT_EQ(home.stored(SmartCleanupModel::disabledRulesKey), sorted);
    EXPECT_EQ(home.smart->disabledRules(), std::set<std::string>(flipped.begin(), flipped.end()));
    EXPECT_FALSE(home.ruleSwitch(rules[0].id)->isChecked());
    // A second click on each switch turns its rule on again and should empty the list.
    for (const std::string& id : flipped)
        home.ruleSwitch(id)->click();
    const QVariant none = home.preferences->value(SmartCleanupModel::disabledRulesKey);
    // A missing value would also turn into an empty list, so this first makes sure that a list is
    // really stored.
    EXPECT_TRUE(none.canConvert<QVariantList>());
    EXPECT_TRUE(none.toList().isEmpty()) << "an empty list when no rule is off";
    EXPECT_TRUE(home.smart->disabledRules().empty());
    EXPECT_TRUE(settings.ruleSwitches()[0]->isChecked());
}

TEST(SmartCleanupSettings, TheFooterListsTheRulesTheScheduleMayUseAndTurningThemOffPausesIt) {
    SettingsHome home;
    SmartCleanupSettings& settings = home.makeSettings();
    // Every rule the schedule may use while none is turned off. At least two are needed, so that
    // turning off the first leaves one and the " and " between titles is put to use.
    const std::vector<CleanupRule> eligible = ScheduledCleanup::eligibleRules(home.smart->rules(), {});
    ASSERT_GE(eligible.size(), 2u);
    QStringList titles;
    for (const CleanupRule& rule : eligible)
        titles << QString::fromStdString(rule.title);
    const QString footer = settings.scheduleFooterText()->text();
    EXPECT_EQ(footer, SmartCleanupSettings::scheduleFooter(home.smart->rules(), {}));
    EXPECT_TRUE(footer.startsWith(
        QStringLiteral("Off by default. When on, while Brevanto is open it moves only "
                       "these to the Trash without asking: ") +
        titles.join(QStringLiteral(" and ")) + QStringLiteral(" that have not changed for a day")))
        << footer.toStdString();
    // The expectation above is built from the same rules and would follow any change to them.
    // These written-out titles pin the catalogue's first two and their order.
    EXPECT_TRUE(
        footer.startsWith(QStringLiteral("Off by default. When on, while Brevanto is open it moves only "
                                         "these to the Trash without asking: Thumbnail cache and pip "
                                         "download cache and ")))
        << "the Linux catalogue's";
    EXPECT_TRUE(
        footer.endsWith(QStringLiteral("It never runs in safe mode, in power-saver mode, or on developer "
                                       "files, downloads or models.")));

    // The first rule off leaves the list at once; the page still looks with the rest.
    home.smart->setScheduleEnabled(true);
    home.ruleSwitch(eligible[0].id)->click();
    // Looks for the title together with the " and " that followed it, as it stood in the list
    // while the rule was on.
    EXPECT_FALSE(settings.scheduleFooterText()->text().contains(titles[0] + QStringLiteral(" and ")));
    // One eligible rule is enough for the schedule to go on. The pane itself is never shown in
    // this test, so isVisible() would be false for everything; isVisibleTo() tells whether the row
    // would appear along with the pane.
    EXPECT_FALSE(settings.blocker()->isVisibleTo(home.pane.get()));
    // The first rule is left out because it is off already, and another click would turn it on
    // again.
    for (const CleanupRule& rule : eligible)
        if (rule.id != eligible[0].id)
            home.ruleSwitch(rule.id)->click();
    // With no titles left, nothing stands between "asking: " and " that have", hence the two
    // spaces.
    EXPECT_TRUE(settings.scheduleFooterText()->text().contains(QStringLiteral("without asking:  that have")));
    ASSERT_TRUE(settings.blocker()->isVisibleTo(home.pane.get()));
    EXPECT_EQ(settings.blockerText()->text(), QStringLiteral("Every rule it may use is turned off."));
    // The rules outside the schedule's reach are still on, so the page goes on looking with them
    // while the schedule pauses.
    EXPECT_FALSE(home.smart->enabledRules().empty());
}

TEST(SmartCleanupSettings, SafeModeWithTheScheduleOnShowsTheBlockerWithItsSymbol) {
    SettingsHome home;
    SmartCleanupSettings& settings = home.makeSettings(/*safeMode=*/true);
    EXPECT_FALSE(settings.blocker()->isVisibleTo(home.pane.get())) << "none while off";
    // Safe mode blocks only a schedule that is on, so the reason appears with this click and not
    // before.
    settings.scheduleSwitch()->click();
    ASSERT_TRUE(settings.blocker()->isVisibleTo(home.pane.get()));
    EXPECT_EQ(settings.blockerText()->text(),
              QStringLiteral("Moving items to the Trash is off (safe mode)."));
    SymbolImage* symbol = settings.blocker()->findChild<SymbolImage*>();
    // Asserted because the next line would otherwise go through a null pointer.
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->symbol(), "pause.circle");
    // Allowing moves in the same tab lifts it.
    home.pane->allowMoving()->click();
    EXPECT_FALSE(settings.blocker()->isVisibleTo(home.pane.get()));
}

TEST(SmartCleanupSettings, TheLastRunShowsOnceThereWasOne) {
    SettingsHome home;
    SmartCleanupSettings& settings = home.makeSettings();
    EXPECT_FALSE(settings.lastRunRow()->isVisibleTo(home.pane.get()));
    const Date when = Date::fromSecondsSince1970(1'767'000'000);
    home.smart->setLastScheduledRun(when);
    ASSERT_TRUE(settings.lastRunRow()->isVisibleTo(home.pane.get()));
    // Formatted by the same function as the label, so the test does not depend on the machine's
    // language or time zone.
    EXPECT_EQ(settings.lastRun()->text(), DateFormatting::dateTime(when));
    // findChild() gives the first label in the row, which has to be the caption and not the date.
    EXPECT_TRUE(settings.lastRunRow()->findChild<QLabel*>()->text() == QStringLiteral("Last run"));
    // Clearing the last run hides the row again, so it follows the model both ways.
    home.smart->setLastScheduledRun(std::nullopt);
    EXPECT_FALSE(settings.lastRunRow()->isVisibleTo(home.pane.get()));
}

TEST(SmartCleanupSettings, WithoutACatalogueTheRulesSectionIsEmptyAndTheSchedulePauses) {
    SettingsHome home;
    // Set before the settings are built, since the switches are made from the rules the model has
    // then.
    home.services.rules = std::vector<CleanupRule>{};
    SmartCleanupSettings& settings = home.makeSettings();
    EXPECT_TRUE(settings.ruleSwitches().empty());
    QGroupBox* rules = nullptr;
    // The section is found by its title, the one thing that identifies it when it has no switches.
    for (QGroupBox* box : home.pane->widget()->findChildren<QGroupBox*>())
        if (box->title() == QStringLiteral("What the Cleanup page looks for"))
            rules = box;
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->findChildren<QWidget*>().isEmpty()) << "its header alone";
    settings.scheduleSwitch()->click();
    ASSERT_TRUE(settings.blocker()->isVisibleTo(home.pane.get()));
    // With no rules at all, none is left for the schedule to use, so it gives the same reason as
    // when each is turned off.
    EXPECT_EQ(settings.blockerText()->text(), QStringLiteral("Every rule it may use is turned off."));
}

TEST(SmartCleanupSettings, Pictures) {
    for (bool dark : {false, true}) {
        SettingsHome home;
        // The look is chosen before any widget is made, so that all of them are built in it.
        if (dark)
            home.scope.desktop.dark();
        home.preferences->setValue(SmartCleanupModel::scheduleEnabledKey, true);
        // Safe mode with the schedule on, and a last run two days back, bring the blocker and the
        // last run's row into the pictures; both are hidden otherwise.
        SmartCleanupSettings& settings = home.makeSettings(/*safeMode=*/true);
        home.smart->setLastScheduledRun(home.clock->now().adding(-2 * 86'400));
        QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        test::Pictures::grab(*home.pane, QStringLiteral("cleanup-settings-top") + suffix);
        // The whole form, tall enough for every rule.
        home.pane->resize(600, home.pane->widget()->sizeHint().height() + 40);
        test::Pictures::grab(*home.pane, QStringLiteral("cleanup-settings-all") + suffix);
        (void)settings;
    }
}

} // namespace
} // namespace brevanto
