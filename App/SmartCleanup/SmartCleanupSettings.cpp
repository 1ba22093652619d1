/*
 * Fills two sections of a settings form once, then keeps them showing what the model holds. A
 * user's click or choice goes to a setter of the model, and a refresh then reads the values back,
 * so the model and not the widget decides what is shown. Signals of the models lead to the same
 * refresh, which covers changes made outside this form. The rule switches and the model's rule
 * list are paired by position, an order that the building loop sets up and the refresh relies on.
 */
#include "SmartCleanup/SmartCleanupSettings.h"

#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupViewTexts.h"
#include "CleanupEngine/ScheduledCleanup.h"
#include "Design/CheckIndicator.h"
#include "Design/DateFormatting.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/ModelTexts.h"
#include "Settings/SettingsForm.h"
#include "SmartCleanup/ScheduleFooter.h"
#include "SmartCleanup/SmartCleanupModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace brevanto {

namespace {

// The order here is the order in the combo box. refresh() looks the stored interval up among these
// entries, so a value missing from this list would leave the box with nothing selected.
constexpr ScheduledCleanup::Interval intervals[] = {ScheduledCleanup::Interval::daily,
                                                    ScheduledCleanup::Interval::weekly};

// Begins with a space because it is appended directly to the last rule title. The two wordings
// differ only in the name of the power mode.
constexpr PlatformText scheduleFooterEnd{
    " that have not changed for a day and do not belong to a running app. Every run is recorded in Cleanup "
    "History and can be restored. It never runs in safe mode, in Low Power Mode, or on developer files, "
    "downloads or models.",
    " that have not changed for a day and do not belong to a running app. Every run is recorded in Cleanup "
    "History and can be restored. It never runs in safe mode, in power-saver mode, or on developer files, "
    "downloads or models."};

/// A rule's switch with its title, and under the title its group and summary, in line
/// with the title's text.
QWidget* ruleRow(const CleanupRule& rule, QCheckBox*& toggle, WrappedText*& caption) {
    // Made without a parent; the section's layout adopts it when the caller adds it. The switch
    // and the caption belong to this row, and the two reference parameters merely hand out
    // pointers to them.
    auto* row = new QWidget;
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    toggle = new QCheckBox(qtText(rule.title), row);
    CheckIndicator::apply(*toggle);
    toggle->setObjectName(QString::fromStdString("settings.cleanupRule." + rule.id));
    lines->addWidget(toggle);
    caption = SettingsForm::caption(SmartCleanupSettings::groupName(rule.group) + QStringLiteral(" \u00B7 ") +
                                        qtText(rule.summary),
                                    TextColor::secondary(), row);
    // Indented by the box and its gap, so the caption starts where the title does.
    QStyleOptionButton option;
    // The style is asked where a check box's contents begin, since box size and gap differ between
    // styles. With a 16 pixel box and a 6 pixel gap, for example, the caption would be indented by
    // 22. The row has not been laid out yet, so the width of this rectangle means nothing and just
    // its left edge is used.
    option.initFrom(toggle);
    const QRect text = toggle->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, toggle);
    caption->setContentsMargins(text.left(), 0, 0, 0);
    lines->addWidget(caption);
    return row;
}

} // namespace

// The form becomes the QObject parent and deletes this object, while the model is held by
// reference and must outlive it. The final refresh() needs every widget to exist, so it stays
// last.
SmartCleanupSettings::SmartCleanupSettings(SmartCleanupModel& smart, SettingsForm& form)
    : QObject(&form)
    , smart_(smart) {
    // The footer text passed here is a first version. The form hands its label back through the
    // last argument, so that refresh() can rewrite the list whenever a rule is switched.
    QVBoxLayout* schedule =
        form.addSection(QStringLiteral("Automatic cleanup"),
                        scheduleFooter(smart_.rules(), smart_.disabledRules()), &scheduleFooter_);
    schedule_ = new QCheckBox(QStringLiteral("Clean app caches and logs automatically"));
    CheckIndicator::apply(*schedule_);
    schedule_->setObjectName(QStringLiteral("settings.cleanupSchedule"));
    schedule->addWidget(schedule_);
    interval_ = new QComboBox;
    interval_->setObjectName(QStringLiteral("settings.cleanupScheduleInterval"));
    // The enum value travels as the item's data, so neither the handler nor refresh() depends on
    // the position or the wording of an entry.
    for (ScheduledCleanup::Interval interval : intervals)
        interval_->addItem(ScheduleFooter::intervalName(interval), static_cast<int>(interval));
    schedule->addWidget(SettingsForm::valueRow(QStringLiteral("How often"), interval_));
    lastRun_ = new QLabel;
    lastRun_->setTextFormat(Qt::PlainText);
    // The whole row is kept besides the label, so that title and date can be hidden together.
    lastRunRow_ = SettingsForm::valueRow(QStringLiteral("Last run"), lastRun_);
    schedule->addWidget(lastRunRow_);
    blockerRow_ = new QWidget;
    auto* blockerLine = new QHBoxLayout(blockerRow_);
    blockerLine->setContentsMargins(0, 0, 0, 0);
    blockerLine->setSpacing(6);
    const TextColor orange = TextColor::role(PlatformColor::orange);
    QFont body = Typography::font(TextStyle::body);
    blockerLine->addWidget(new SymbolImage("pause.circle", Typography::pixels(body) + 2, orange, blockerRow_),
                           0, Qt::AlignTop);
    blocker_ = new WrappedText({}, body, orange, blockerRow_);
    blockerLine->addWidget(blocker_, 1);
    schedule->addWidget(blockerRow_);

    QVBoxLayout* rules = form.addSection(
        QStringLiteral("What the Cleanup page looks for"),
        QStringLiteral(
            "Turned-off rules find nothing and never run automatically. Protected locations are never found, "
            "whatever a rule says."));
    // Switches and captions are appended in the order of rules(). refresh() uses the same index
    // for both lists, so the rules must keep their order and number while these switches exist.
    for (const CleanupRule& rule : smart_.rules()) {
        QCheckBox* toggle = nullptr;
        WrappedText* caption = nullptr;
        rules->addWidget(ruleRow(rule, toggle, caption));
        ruleSwitches_.push_back(toggle);
        ruleCaptions_.push_back(caption);
        // Copied because the handler runs long after this loop has ended.
        const std::string id = rule.id;
        // The switch says "on" while the model stores what is off, hence the inversion: with {a,
        // b} disabled, switching b on stores {a}. The setter takes the whole set, so the handler
        // edits a copy of the current one.
        connect(toggle, &QCheckBox::clicked, this, [this, id](bool on) {
            std::set<std::string> disabled = smart_.disabledRules();
            if (on)
                disabled.erase(id);
            else
                disabled.insert(id);
            smart_.setDisabledRules(std::move(disabled));
            refresh();
        });
    }

    // clicked and, below, activated come from the user and not from setChecked() or
    // setCurrentIndex(). refresh() can therefore set the widgets without writing back to the model
    // or calling itself again.
    connect(schedule_, &QCheckBox::clicked, this, [this](bool on) {
        smart_.setScheduleEnabled(on);
        refresh();
    });
    connect(interval_, &QComboBox::activated, this, [this](int index) {
        smart_.setScheduleInterval(
            static_cast<ScheduledCleanup::Interval>(interval_->itemData(index).toInt()));
        refresh();
    });
    connect(&smart_, &SmartCleanupModel::scheduleChanged, this, &SmartCleanupSettings::refresh);
    connect(&smart_, &SmartCleanupModel::disabledRulesChanged, this, &SmartCleanupSettings::refresh);
    // Safe mode is one of the reasons scheduleBlocker() gives, so the pause line can change
    // although no schedule setting did.
    connect(&smart_.cleanup(), &CleanupModel::isEnabledChanged, this, &SmartCleanupSettings::refresh);
    refresh();
}

// Every group other than safeToClear gets the second name, so a group added to the enum would also
// appear under it until it has a case here.
QString SmartCleanupSettings::groupName(CleanupRule::Group group) {
    return group == CleanupRule::Group::safeToClear ? QStringLiteral("Safe to clear")
                                                    : QStringLiteral("Worth a look");
}

// Uses the same eligibleRules() filter as scheduleBlocker(), so the titles listed and the pause
// for lack of rules follow the same choice. Two eligible rules titled A and B give "without
// asking: A and B that have not changed for a day".
QString SmartCleanupSettings::scheduleFooter(const std::vector<CleanupRule>& rules,
                                             const std::set<std::string>& disabled) {
    QStringList titles;
    for (const CleanupRule& rule : ScheduledCleanup::eligibleRules(rules, disabled))
        titles << qtText(rule.title);
    return QStringLiteral("Off by default. When on, while Brevanto is open it moves only these to the Trash "
                          "without asking: ") +
           titles.join(QStringLiteral(" and ")) + CleanupViewTexts::shown(scheduleFooterEnd);
}

// Sets every changing widget from the model and keeps nothing between calls, so it may run at any
// time and any number of times once the constructor has built the widgets.
void SmartCleanupSettings::refresh() {
    const bool on = smart_.isScheduleEnabled();
    schedule_->setChecked(on);
    // The rhythm shows what is stored also while the switch is off.
    interval_->setCurrentIndex(interval_->findData(static_cast<int>(smart_.scheduleInterval())));
    interval_->setEnabled(on);
    const std::optional<Date>& last = smart_.lastScheduledRun();
    lastRunRow_->setVisible(last.has_value());
    lastRun_->setText(last ? DateFormatting::dateTime(*last) : QString());
    // The reason is asked for only while the schedule is on. With the switch off and safe mode on,
    // for example, the row stays hidden, because there is no schedule to pause.
    const std::optional<QString> blocker = on ? smart_.scheduleBlocker() : std::nullopt;
    blockerRow_->setVisible(blocker.has_value());
    blocker_->setText(blocker.value_or(QString()));
    if (scheduleFooter_)
        scheduleFooter_->setText(scheduleFooter(smart_.rules(), smart_.disabledRules()));
    for (std::size_t i = 0; i < ruleSwitches_.size(); ++i)
        ruleSwitches_[i]->setChecked(!smart_.disabledRules().contains(smart_.rules()[i].id));
}

} // namespace brevanto
