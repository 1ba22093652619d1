/*
 * Shows the state of automatic cleanup as two lines of text on a card, beside a button that calls
 * a handler passed in by the owner. The wording comes from two static functions that need only the
 * model and, for the title, a time, so they work without a widget. The constructor builds the
 * children, connects the signals to refresh() and then calls it once, because the labels start out
 * empty. Every refresh works both texts out afresh; the card keeps no copy of the schedule's
 * state.
 */
#include "SmartCleanup/ScheduleFooter.h"

#include "Cleanup/CleanupModel.h"
#include "Design/DateFormatting.h"
#include "Design/Shapes.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "SmartCleanup/SmartCleanupModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brevanto {

namespace {

constexpr double cornerRadius = 10;
/// The faint fill of the card, over the page's canvas.
constexpr double fillOpacity = 0.35;

} // namespace

ScheduleFooter::ScheduleFooter(SmartCleanupModel& smart, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
    , smart_(smart)
    , openSettings_(std::move(openSettings)) {
    setObjectName(QStringLiteral("cleanup.schedule"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(10);
    QFont titleFont = Typography::font(TextStyle::callout, QFont::Medium);
    // The symbol follows the title font: a font of 13 pixels would give it 17.
    line->addWidget(new SymbolImage("calendar.badge.clock", Typography::pixels(titleFont) + 4,
                                    TextColor::secondary(), this),
                    0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Both wrap whole, as many lines as a narrow page needs.
    title_ = new WrappedText({}, titleFont, TextColor::primary(), this);
    detail_ = new WrappedText({}, Typography::font(TextStyle::caption), TextColor::secondary(), this);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    // Icon and button are added with stretch 0, so this 1 gives the texts all the width those two
    // leave.
    line->addLayout(texts, 1);
    settings_ = new StyledButton(QStringLiteral("Settings\u2026"), SecondaryButtonStyle{}, this);
    settings_->setObjectName(QStringLiteral("cleanup.scheduleSettings"));
    line->addWidget(settings_, 0, Qt::AlignVCenter);

    connect(settings_, &QAbstractButton::clicked, this, [this] {
        // The window opens on the tab it last showed.
        if (openSettings_)
            openSettings_();
    });
    // The blocker depends on the rules and on safe mode as well as on the schedule, hence four
    // signals. Turning a rule off can refresh twice, which only sets the same texts again.
    connect(&smart_, &SmartCleanupModel::scheduleChanged, this, &ScheduleFooter::refresh);
    connect(&smart_, &SmartCleanupModel::disabledRulesChanged, this, &ScheduleFooter::refresh);
    connect(&smart_, &SmartCleanupModel::rulesChanged, this, &ScheduleFooter::refresh);
    connect(&smart_.cleanup(), &CleanupModel::isEnabledChanged, this, &ScheduleFooter::refresh);
    refresh();
}

QString ScheduleFooter::intervalName(ScheduledCleanup::Interval interval) {
    return interval == ScheduledCleanup::Interval::daily ? QStringLiteral("Daily") : QStringLiteral("Weekly");
}

// The order decides: a run still under way once the schedule is switched off reads as off, not as
// running.
QString ScheduleFooter::title(const SmartCleanupModel& smart, Date now) {
    if (!smart.isScheduleEnabled())
        return QStringLiteral("Automatic cleanup is off");
    if (smart.isScheduledRunActive())
        return QStringLiteral("Automatic cleanup is running\u2026");
    // Off was answered above, so an absent date can only mean blocked here.
    const std::optional<Date> next = smart.nextScheduledRun();
    if (!next)
        return QStringLiteral("Automatic cleanup is paused");
    // A run due now or overdue is taken at the next check. Never run, it is due at the
    // moment the model was asked, which may be a moment after `now`.
    const bool due = !smart.lastScheduledRun() || next->secondsSince1970 <= now.secondsSince1970;
    // With a run on record and `now` at 1000, a next run at 1000 reads "soon", while one at 4600
    // is worded by relative() as an hour ahead.
    const QString when = due ? QStringLiteral("soon") : DateFormatting::relative(*next, now);
    return QStringLiteral("Automatic cleanup: ") + intervalName(smart.scheduleInterval()).toLower() +
           QStringLiteral(", next ") + when;
}

// The blocker is asked for only while the schedule is on, so no reason for a pause appears under a
// title that says off. It comes before the last status, which may date from before the pause.
QString ScheduleFooter::detail(const SmartCleanupModel& smart) {
    if (smart.isScheduleEnabled())
        if (std::optional<QString> blocker = smart.scheduleBlocker())
            return *blocker;
    // The last check's outcome stays, also once the schedule is off.
    if (smart.scheduleStatus())
        return *smart.scheduleStatus();
    if (smart.isScheduleEnabled())
        return QStringLiteral("Only app caches and logs untouched for a day; recorded in Cleanup History.");
    return QStringLiteral("It can move app caches and logs to the Trash on a schedule. Developer files, "
                          "downloads and models are never included.");
}

QString ScheduleFooter::titleText() const {
    return title_->text();
}

QString ScheduleFooter::detailText() const {
    return detail_->text();
}

void ScheduleFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, QRectF(rect()), cornerRadius, PlatformColor::faintTrack.color(fillOpacity));
}

void ScheduleFooter::refresh() {
    title_->setText(title(smart_, smart_.now()));
    detail_->setText(detail(smart_));
}

} // namespace brevanto
