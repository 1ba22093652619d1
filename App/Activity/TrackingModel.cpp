// The tracking model's settings and what it keeps in the preferences store; the
// watcher, the tick and the rescans are in TrackingModelLoop.cpp.

#include "Activity/TrackingModel.h"

#include "Activity/FootprintSampler.h"
#include "ChangeMonitor/ProcessFootprint.h"
#include "Model/LoginItem.h"
#include "Model/Observed.h"
#include "StorageDomain/Json.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

/// A stored whole number: an integer value, or the digits an INI file keeps for one.
std::optional<long long> storedInteger(const Preferences& defaults, const QString& key) {
    // Anything else, such as a missing key or the text "12h", counts as no stored number.
    QVariant value = defaults.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        long long number = value.toString().toLongLong(&ok);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Keeps the first of equal folders and the order of the rest: A, B, A becomes A, B. Each folder is
// compared before it is moved from.
std::vector<RawPath> withoutRepeats(std::vector<RawPath> folders) {
    std::vector<RawPath> kept;
    for (RawPath& folder : folders)
        if (std::find(kept.begin(), kept.end(), folder) == kept.end())
            kept.push_back(std::move(folder));
    return kept;
}

} // namespace

TrackingModel::TrackingModel(std::shared_ptr<Preferences> defaults, RawPath defaultFolder,
                             TrackingServices services, QObject* parent)
    : TrackingModelInterface(parent)
    , defaults_(std::move(defaults))
    , services_(std::move(services)) {
    // Set once here, so later code can call the footprint function without testing for it.
    if (!services_.footprint)
        services_.footprint = &ProcessFootprint::current;
    if (services_.desktop.loginItem)
        launchAtLoginStatus_ = services_.desktop.loginItem->status();
    readSettings(std::move(defaultFolder));
}

TrackingModel::~TrackingModel() {
    // The sampler's thread and the watcher's end before anything they reach goes.
    if (sampler_)
        sampler_->stop();
    if (watcher_)
        watcher_->stop();
}

int TrackingModel::hours(Interval interval) {
    switch (interval) {
    case Interval::sixHours:
        return 6;
    case Interval::twelveHours:
        return 12;
    case Interval::daily:
        return 24;
    }
    // Reached only by a value outside the enumerators; 12 is also what readSettings() falls back
    // to.
    return 12;
}

double TrackingModel::dueAfter(Interval interval) {
    return hours(interval) * 3600.0;
}

// All roots that hold the path are prefixes of it, so the one with the most bytes is the deepest.
// With roots /data and /data/work, the path /data/work/a/b gives "work › a › b"; under /data alone
// it would be "data › work › a › b".
QString TrackingModel::relative(const RawPath& path, const std::vector<RawPath>& roots) {
    const RawPath* holder = nullptr;
    for (const RawPath& root : roots)
        if (root.isPrefix(path) && (!holder || root.bytes().size() > holder->bytes().size()))
            holder = &root;
    if (!holder)
        return QString::fromStdString(path.displayString());
    QStringList parts{QString::fromStdString(DisplayName::render(holder->lastComponent()))};
    if (auto below = holder->relativeComponents(path))
        for (std::string_view component : *below)
            parts << QString::fromStdString(DisplayName::render(component));
    return parts.join(QStringLiteral(" \u203A "));
}

// MARK: Settings

void TrackingModel::readSettings(RawPath defaultFolder) {
    // Members are set directly and no signal is sent, as this runs within the constructor, before
    // anyone can be connected.
    enabled_ = defaults_->boolean(enabledKey).value_or(false);
    std::optional<long long> storedHours = storedInteger(*defaults_, intervalKey);
    // Only 6 and 24 are told apart; 12, a missing value and an unexpected one such as 8 all become
    // twelve hours.
    interval_ = storedHours == 6    ? Interval::sixHours
                : storedHours == 24 ? Interval::daily
                                    : Interval::twelveHours;

    // A stored list that is empty differs from no list: the first means the user removed every
    // folder and is kept, the second brings in the default folder. A list that can't be decoded
    // counts as none.
    std::optional<std::vector<RawPath>> stored;
    if (auto data = defaults_->data(foldersKey))
        if (auto decoded = decodeJson<std::vector<RawPath>>(data->toStdString()))
            stored = std::move(*decoded);
    if (stored)
        folders_ = withoutRepeats(std::move(*stored));
    else if (!defaultFolder.empty())
        folders_ = {std::move(defaultFolder)};

    lowSpaceAlerts_ = defaults_->boolean(lowSpaceAlertsKey).value_or(false);
    showMenuBarExtra_ = defaults_->boolean(showMenuBarExtraKey).value_or(false);
    if (auto data = defaults_->data(lastRunKey))
        if (auto decoded = decodeJson<LastRun>(data->toStdString()))
            lastRun_ = std::move(*decoded);
    lastRescanAt_ = storedDate(lastRescanKey);
}

// Accepts only a valid date-time value; text or a number under the key counts as no date.
std::optional<Date> TrackingModel::storedDate(const QString& key) const {
    QVariant value = defaults_->value(key);
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return Date::fromSecondsSince1970(static_cast<double>(value.toDateTime().toMSecsSinceEpoch()) / 1000.0);
}

void TrackingModel::storeDate(const QString& key, Date date) {
    // Dates are kept to the millisecond: 1.2346 seconds is stored as 1235 milliseconds and read
    // back as 1.235. A date read back may therefore differ slightly from the one passed in.
    auto milliseconds = static_cast<qint64>(std::llround(date.secondsSince1970 * 1000.0));
    defaults_->setValue(key, QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC));
}

// The new value has to be in place before start(), which begins nothing while tracking is off.
void TrackingModel::setEnabled(bool enabled) {
    defaults_->setValue(enabledKey, enabled);
    // The cast makes the object match the class that declares changed(), the signal shared by the
    // settings.
    assignObserved(static_cast<TrackingModelInterface*>(this), enabled_, enabled,
                   &TrackingModelInterface::changed);
    if (enabled)
        start();
    else
        stop();
}

void TrackingModel::setInterval(Interval interval) {
    // Stored as hours, for example 24 for daily, which readSettings() maps back; the enumerator's
    // own value never reaches the store.
    defaults_->setValue(intervalKey, hours(interval));
    assignObserved(static_cast<TrackingModelInterface*>(this), interval_, interval,
                   &TrackingModelInterface::changed);
}

void TrackingModel::setLowSpaceAlerts(bool on) {
    defaults_->setValue(lowSpaceAlertsKey, on);
    // Taken before the assignment below, after which the old value is gone and a switch from off
    // to on could no longer be told.
    bool wasOn = lowSpaceAlerts_;
    assignObserved(static_cast<TrackingModelInterface*>(this), lowSpaceAlerts_, on,
                   &TrackingModelInterface::changed);
    // Asked only when alerts are switched on: there is nothing to show otherwise.
    if (on && !wasOn)
        askNotifications();
}

void TrackingModel::setShowMenuBarExtra(bool show) {
    defaults_->setValue(showMenuBarExtraKey, show);
    assignObserved(static_cast<TrackingModelInterface*>(this), showMenuBarExtra_, show,
                   &TrackingModelInterface::changed);
}

// A folder already tracked changes nothing: no signal, no write and no restart of the watcher.
void TrackingModel::addFolder(const RawPath& folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end())
        return;
    folders_.push_back(folder);
    // Listeners are told before the list is stored and the watcher restarted, so a slot that runs
    // at once sees the new folders while the old watcher is still in place.
    emit changed();
    persistFolders();
}

void TrackingModel::removeFolder(const RawPath& folder) {
    auto kept = std::remove(folders_.begin(), folders_.end(), folder);
    // Has to be worked out before erase(), which invalidates both iterators.
    bool removed = kept != folders_.end();
    folders_.erase(kept, folders_.end());
    if (removed)
        emit changed();
    persistFolders();
}

void TrackingModel::persistFolders() {
    defaults_->setValue(foldersKey, QByteArray::fromStdString(encodeJson(folders_)));
    // A fresh watcher and ledger over the new list; what was noted is dropped, and the
    // stream resumes from the checkpoint where it can.
    if (enabled_) {
        // The order matters: start() does nothing while a watcher is in place, so without stop()
        // the old folders would stay watched.
        stop();
        start();
    }
}

// Does nothing where the desktop offers no login item. Otherwise the status comes from the result
// of the change and not from `enabled`, since the request may fail.
void TrackingModel::setLaunchAtLogin(bool enabled) {
    if (!services_.desktop.loginItem)
        return;
    LoginItemChange change = changeLoginItem(*services_.desktop.loginItem, enabled);
    // Both parts are compared, so a new problem is reported even when the status stayed the same,
    // and a repeated identical result sends no signal.
    if (change.problem == launchAtLoginProblem_ && change.status == launchAtLoginStatus_)
        return;
    launchAtLoginProblem_ = std::move(change.problem);
    launchAtLoginStatus_ = change.status;
    emit changed();
}

// MARK: Observed state

void TrackingModel::setLedger(ChangeLedger ledger) {
    // This and the setters below are the way to change observed state, as they pair each member
    // with its signal; writing a member directly would leave the views showing the old value.
    assignObserved(this, ledger_, std::move(ledger), &TrackingModel::ledgerChanged);
}

void TrackingModel::setStatus(std::optional<QString> status) {
    assignObserved(this, status_, std::move(status), &TrackingModel::statusChanged);
}

void TrackingModel::setIsRescanning(bool rescanning) {
    assignObserved(this, isRescanning_, rescanning, &TrackingModel::isRescanningChanged);
}

// Uses the shared changed() signal, unlike its neighbours, because this value is part of the
// interface the settings are read through. Absent means that the answer isn't known.
void TrackingModel::setNotificationsAllowed(std::optional<bool> allowed) {
    assignObserved(static_cast<TrackingModelInterface*>(this), notificationsAllowed_, allowed,
                   &TrackingModelInterface::changed);
}

void TrackingModel::setLastRun(std::optional<LastRun> run) {
    assignObserved(this, lastRun_, std::move(run), &TrackingModel::lastRunChanged);
}

void TrackingModel::setLastRescanAt(std::optional<Date> at) {
    assignObserved(this, lastRescanAt_, at, &TrackingModel::lastRescanAtChanged);
}

} // namespace brevanto
