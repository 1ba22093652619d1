/*
 * Shows the state of change tracking as a card with two faces, one box for when tracking is off
 * and one with its figures, of which refresh shows one. The widgets are built once in the
 * constructor, and signals from the two models then lead to refresh, which reads the models again
 * and rewrites texts and visibility. The static text functions turn model values into wording
 * without touching a widget. The age of the last rescan goes stale without a signal, so a timer
 * renews it while the section is visible. Button presses go out to the models, and their effect
 * comes back through the same signals.
 */
#include "Activity/TrackingSection.h"

#include "Activity/ActivityTexts.h"
#include "Activity/TitledCard.h"
#include "Design/DateFormatting.h"
#include "Design/Duration.h"
#include "Design/ElidedLine.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/ModelTexts.h"
#include "Overview/ActivitySpinner.h"
#include "StorageDomain/RawPath.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace brevanto {

using ActivityTexts::text;

namespace {

// Indexes rows_ and gives the grid line of each row. The labels array in the constructor follows
// the same order, so a new row needs its place in both.
enum RowIndex { watchingRow, changesRow, lastRescanRow, tookRow, peakRow };

// Lets a group of widgets be hidden with one call. Setting the layout makes the widgets already in
// it children of the box; the box itself gets a parent when its caller adds it to a layout or the
// card.
QWidget* plainBox(QLayout* layout) {
    auto* box = new QWidget();
    layout->setContentsMargins(0, 0, 0, 0);
    box->setLayout(layout);
    return box;
}

} // namespace

// Keeps the order of the folders and shows the last part of each path. No folders give an empty
// text.
QString TrackingSection::watchingText(const std::vector<RawPath>& folders) {
    QStringList names;
    for (const RawPath& folder : folders)
        names << QString::fromStdString(DisplayName::render(folder.lastComponent()));
    return names.join(QStringLiteral(", "));
}

// A pending full rescan counts even without noted changes: a count of 0 with the flag set gives
// the zero count followed by the note, not the text for no changes.
QString TrackingSection::changesText(std::int64_t changeCount, bool fullRescanPending) {
    if (changeCount <= 0 && !fullRescanPending)
        return text(ActivityTexts::noChanges);
    QString changes = ActivityTexts::count(changeCount) + text(ActivityTexts::sinceLastRescan);
    if (fullRescanPending)
        changes += text(ActivityTexts::fullRescanNeeded);
    return changes;
}

QString TrackingSection::lastRescanText(const std::optional<Date>& at, Date now) {
    return at ? DateFormatting::relative(*at, now) : text(ActivityTexts::notYet);
}

// A run of 0.4 seconds is told as under a second, one of exactly 1 as minutes and seconds. A state
// other than completed is appended in parentheses as it is stored, so the state strings of LastRun
// are also read by the user.
QString TrackingSection::tookText(const TrackingModel::LastRun& run) {
    QString took =
        run.seconds < 1 ? text(ActivityTexts::underASecond) : Duration::minutesAndSeconds(run.seconds);
    took += QStringLiteral(", ") + ActivityTexts::count(run.files) + byCount(run.files, " file", " files");
    if (run.state != TrackingModel::LastRun::completed)
        took += QStringLiteral(" (") + QString::fromStdString(run.state) + QLatin1Char(')');
    return took;
}

QString TrackingSection::peakText(const TrackingModel::LastRun& run, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::optionalString(run.peakFootprint, style));
}

// Ledger, tracking and app each have a say: nothing noted, a rescan under way or any other
// activity of the app disables the button. refresh must therefore run when any of the three
// changes.
bool TrackingSection::canRescan(bool rescanning, bool dirty, AppModel::Activity activity) {
    return !rescanning && dirty && activity == AppModel::Activity::idle;
}

// Keeps references to both models and the clock, so they must outlive the section. The widgets
// start without a parent and get one through the layouts below.
TrackingSection::TrackingSection(AppModel& model, TrackingModel& tracking, std::function<void()> openSettings,
                                 std::function<Date()> now, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , tracking_(tracking)
    , openSettings_(std::move(openSettings))
    , now_(std::move(now))
    , clock_(clock)
    , card_(new TitledCard(text(ActivityTexts::trackingTitle), text(ActivityTexts::trackingSubtitle)))
    , offText_(new WrappedText(text(ActivityTexts::trackingOff), Typography::font(TextStyle::body),
                               TextColor::secondary()))
    , turnOn_(new StyledButton(text(ActivityTexts::turnOn), SecondaryButtonStyle{}))
    , status_(new WrappedText(QString(), Typography::font(TextStyle::caption),
                              TextColor::role(PlatformColor::orange)))
    , busiestTitle_(new WrappedText(text(ActivityTexts::busiestFolders), Typography::font(TextStyle::caption),
                                    TextColor::secondary()))
    , rescan_(new StyledButton(text(ActivityTexts::rescanNow), SecondaryButtonStyle{}))
    , spinner_(new ActivitySpinner(ActivitySpinner::smallEdge)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Off.
    auto* offColumn = new QVBoxLayout();
    offColumn->setSpacing(12);
    offColumn->addWidget(offText_);
    auto* turnOnRow = new QHBoxLayout();
    turnOnRow->addWidget(turnOn_, 0, Qt::AlignVCenter);
    turnOnRow->addStretch(1);
    offColumn->addLayout(turnOnRow);
    off_ = plainBox(offColumn);
    connect(turnOn_, &QAbstractButton::clicked, this, &TrackingSection::turnOn);
    card_->addWidget(off_);

    // On.
    auto* column = new QVBoxLayout();
    column->setSpacing(12);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    grid->setColumnStretch(1, 1);
    const std::string_view labels[] = {ActivityTexts::watching, ActivityTexts::changesNoted,
                                       ActivityTexts::lastRescan, ActivityTexts::took,
                                       ActivityTexts::peakMemory};
    QFont callout = Typography::font(TextStyle::callout);
    // The index runs through labels as well, so rows_ may not have more entries than that array.
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].label = new WrappedText(text(labels[i]), callout, TextColor::secondary());
        rows_[i].label->setMaximumLines(1);
        rows_[i].label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        rows_[i].value = new WrappedText(QString(), callout);
        // The folders' names stay on one line; a long count with its note wraps in a
        // narrow card rather than being cut.
        if (i == watchingRow)
            rows_[i].value->setMaximumLines(1);
        // The width the text would like is ignored: a long list of folders takes what the
        // stretched column has left instead of widening the card.
        rows_[i].value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(rows_[i].label, static_cast<int>(i), 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(rows_[i].value, static_cast<int>(i), 1, Qt::AlignTop);
    }
    column->addLayout(grid);
    column->addWidget(status_);

    auto* busiest = new QVBoxLayout();
    busiest->setSpacing(rowSpacing);
    busiest->addWidget(busiestTitle_);
    QFont caption = Typography::font(TextStyle::caption);
    // The number of area rows is fixed here. Later changes fill or hide these rows and create
    // none.
    for (AreaRow& area : areas_) {
        auto* line = new QHBoxLayout();
        area.name = new ElidedLine(QString(), caption, TextColor::primary());
        // Cut at the start, so the end of the path, which tells neighbouring folders apart, stays
        // readable.
        area.name->setElideMode(Qt::ElideLeft);
        area.events =
            new WrappedText(QString(), Typography::font(TextStyle::caption, true), TextColor::secondary());
        area.events->setMaximumLines(1);
        area.events->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        line->addWidget(area.name, 1, Qt::AlignVCenter);
        line->addWidget(area.events, 0, Qt::AlignVCenter);
        area.row = plainBox(line);
        busiest->addWidget(area.row);
    }
    column->addLayout(busiest);

    auto* rescanRow = new QHBoxLayout();
    // Identifies the button whatever its text says, which changes during a rescan.
    rescan_->setObjectName(QStringLiteral("activity.rescanNow"));
    rescanRow->addWidget(rescan_, 0, Qt::AlignVCenter);
    rescanRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    rescanRow->addStretch(1);
    column->addLayout(rescanRow);
    connect(rescan_, &QAbstractButton::clicked, this, &TrackingSection::rescanNow);
    details_ = plainBox(column);
    card_->addWidget(details_);

    TrackingModelInterface& settings = tracking_;
    connect(&settings, &TrackingModelInterface::changed, this, &TrackingSection::refresh);
    // The braced list works because these signals share one pointer type; a signal with other
    // arguments needs a connect of its own.
    for (auto signal :
         {&TrackingModel::ledgerChanged, &TrackingModel::lastRunChanged, &TrackingModel::lastRescanAtChanged,
          &TrackingModel::statusChanged, &TrackingModel::isRescanningChanged})
        connect(&tracking_, signal, this, &TrackingSection::refresh);
    connect(&model_, &AppModel::activityChanged, this, &TrackingSection::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &TrackingSection::refresh);
    // Last, since refresh touches every row and box built above.
    refresh();
}

void TrackingSection::refresh() {
    bool on = tracking_.isEnabled();
    off_->setVisible(!on);
    details_->setVisible(on);
    // The texts keep their old values while off. A pending timer may still fire, but
    // refreshLastRescan then sets no new one.
    if (!on)
        return;

    const std::optional<TrackingModel::LastRun>& run = tracking_.lastRun();
    rows_[watchingRow].value->setText(watchingText(tracking_.folders()));
    const ChangeLedger& ledger = tracking_.ledger();
    rows_[changesRow].value->setText(changesText(ledger.changeCount(), !ledger.mustRescan().empty()));
    refreshLastRescan();
    rows_[tookRow].value->setText(run ? tookText(*run) : QString());
    rows_[peakRow].value->setText(run ? peakText(*run, model_.unitStyle()) : QString());
    // Label and value sit in the grid without a common box, so both have to be hidden.
    for (RowIndex index : {tookRow, peakRow}) {
        rows_[index].label->setVisible(run.has_value());
        rows_[index].value->setVisible(run.has_value());
    }

    status_->setText(tracking_.status().value_or(QString()));
    status_->setVisible(tracking_.status().has_value());

    std::vector<ChangeLedger::Area> busiest = tracking_.ledger().busiestAreas();
    busiestTitle_->setVisible(!busiest.empty());
    std::vector<RawPath> folders = tracking_.folders();
    // With two busy areas the first two rows are filled and the others hidden; areas beyond the
    // number of rows are left out.
    for (size_t i = 0; i < areas_.size(); ++i) {
        bool shown = i < busiest.size();
        areas_[i].row->setVisible(shown);
        if (!shown)
            continue;
        areas_[i].name->setText(TrackingModel::relative(busiest[i].path, folders));
        areas_[i].name->setToolTip(QString::fromStdString(busiest[i].path.displayString()));
        areas_[i].events->setText(ActivityTexts::count(busiest[i].events));
    }

    bool rescanning = tracking_.isRescanning();
    rescan_->setText(text(rescanning ? ActivityTexts::rescanning : ActivityTexts::rescanNow));
    rescan_->setEnabled(canRescan(rescanning, tracking_.ledger().isDirty(), model_.activity()));
    spinner_->setVisible(rescanning);
}

// Renews the text and sets the timer for its next change, so each firing arranges the one after
// it. The earlier timer is dropped first, which keeps repeated calls from refresh from piling up
// timers. When the timer itself calls, it is dropped from inside its own callback.
void TrackingSection::refreshLastRescan() {
    lastRescanTimer_.reset();
    const std::optional<Date> at = tracking_.lastRescanAt();
    const Date now = now_();
    rows_[lastRescanRow].value->setText(lastRescanText(at, now));
    if (!at || !isVisible() || !tracking_.isEnabled())
        return;
    // An hour at most, so that a clock set meanwhile is caught up with soon.
    constexpr double longestWait = 3'600;
    // If the wording changes in 40 seconds, the wait is 40; if in five hours, it is cut to 3,600
    // and the text is simply computed again then.
    double wait = std::min(DateFormatting::secondsUntilRelativeChanges(*at, now), longestWait);
    lastRescanTimer_ = clock_.after(wait, [this] { refreshLastRescan(); });
}

// The widget already counts as visible here, so the call also starts the timer that was held back
// while hidden.
void TrackingSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshLastRescan();
}

void TrackingSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    lastRescanTimer_.reset();
}

std::vector<std::pair<QString, QString>> TrackingSection::shownRows() const {
    std::vector<std::pair<QString, QString>> shown;
    // Turning tracking off hides the surrounding box, not the single rows, which would otherwise
    // still be listed with old texts.
    if (!tracking_.isEnabled())
        return shown;
    for (const Row& row : rows_)
        if (!row.value->isHidden())
            shown.emplace_back(row.label->text(), row.value->text());
    return shown;
}

std::vector<std::pair<QString, QString>> TrackingSection::shownAreas() const {
    std::vector<std::pair<QString, QString>> shown;
    if (!tracking_.isEnabled())
        return shown;
    for (const AreaRow& area : areas_)
        if (!area.row->isHidden())
            shown.emplace_back(area.name->text(), area.events->text());
    return shown;
}

// Leads to the setting and leaves tracking itself unchanged. The tab is chosen before the settings
// open, and without a callback that choice is all that happens.
void TrackingSection::turnOn() {
    model_.setSettingsTab(SettingsTab::activity);
    if (openSettings_)
        openSettings_();
}

// The time passed becomes that of the last rescan once a folder was scanned, so it comes from the
// same source the relative text is measured against. The returned future is not kept: progress and
// result arrive by signals.
void TrackingSection::rescanNow() {
    // The rescan runs on its own; pressing again is refused while it does.
    tracking_.rescanChanged(now_());
}

} // namespace brevanto
