// The working side of change tracking: the watcher and its checkpoint, the tick loop,
// the low-space notification and the rescan of changed folders.

#include "Activity/FootprintSampler.h"
#include "Activity/TrackingModel.h"
#include "Activity/TrackingTexts.h"
#include "ChangeMonitor/ChangeEvents.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <algorithm>

namespace brevanto {

namespace {

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool holds(const std::vector<RawPath>& paths, const RawPath& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

} // namespace

// MARK: Start and stop

void TrackingModel::start() {
    if (!enabled_ || watcher_ || folders_.empty() || !services_.fileEvents)
        return;
    setLedger(ChangeLedger(folders_, areaDepth, maxAreas));
    limitedRoots_.clear();
    missingShown_.clear();
    dropQueued();
    const std::uint64_t generation = ++watchGeneration_;
    // The handler runs on the watcher's thread: each batch comes here by a queued call,
    // in the order the batches came. The watcher is stopped before this model goes, so
    // no call is queued for a model that is gone.
    watcher_ = services_.fileEvents->watcher(folders_, [this, generation](std::vector<ChangeEvent> batch) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, batch = std::move(batch)]() mutable {
                if (generation == watchGeneration_)
                    ingest(std::move(batch));
            },
            Qt::QueuedConnection);
    });
    startStream(generation);
    ++loopGeneration_;
    double first = services_.firstCheck && *services_.firstCheck >= 1
                       ? static_cast<double>(*services_.firstCheck)
                       : defaultFirstCheck;
    scheduleTick(first);
    askNotifications();
}

void TrackingModel::stop() {
    ++loopGeneration_;
    loopTimer_.reset();
    ++watchGeneration_;
    if (watcher_) {
        watcher_->stop();
        watcher_.reset();
    }
    limitedRoots_.clear();
    missingShown_.clear();
    dropQueued();
    setStatus(std::nullopt);
}

Task<void> TrackingModel::startStream(std::uint64_t generation) {
    std::optional<QString> storedUUID = defaults_->text(checkpointUUIDKey);
    std::optional<std::uint64_t> since;
    if (history_ && history_->store()) {
        std::shared_ptr<HistoryStoreInterface> store = history_->store();
        auto reading = store->checkpoint(storedUUID ? storedUUID->toStdString() : std::string());
        auto read = co_await reading;
        // A checkpoint that cannot be read is none: every folder is rescanned.
        if (read)
            since = *read;
    }
    if (generation != watchGeneration_ || !watcher_)
        co_return;
    std::optional<std::string> uuid;
    if (storedUUID)
        uuid = storedUUID->toStdString();
    std::optional<ChangeWatcher::Start> started =
        watcher_->start(since, uuid, latencySeconds, ownDataFolders());
    volumeUUID_ = started ? started->volumeUUID : std::nullopt;
    if (!started) {
        setStatus(text(TrackingTexts::couldNotStart));
        co_return;
    }
    if (started->resumed)
        co_return;
    // What changed while nothing watched is unknown: every folder is rescanned at the
    // next tick that nothing holds back.
    std::vector<ChangeEvent> unknown;
    for (const RawPath& folder : folders_)
        unknown.push_back(ChangeEvents::make(folder, 0, ChangeEventFlags::mustScanSubdirectories));
    ingest(std::move(unknown));
}

std::vector<RawPath> TrackingModel::ownDataFolders() const {
    std::vector<RawPath> folders = services_.ownData;
    if (history_ && history_->store())
        if (auto folder = history_->store()->url().parent())
            if (!holds(folders, *folder))
                folders.push_back(std::move(*folder));
    return folders;
}

void TrackingModel::ingest(std::vector<ChangeEvent> events) {
    if (events.empty())
        return;
    queued_.push_back(std::move(events));
    if (!sliceScheduled_)
        takeInSlice();
}

void TrackingModel::takeInSlice() {
    sliceScheduled_ = false;
    QElapsedTimer spent;
    spent.start();
    // Events are taken in chunks between looks at the clock, each of a few thousand
    // changed paths at most (an event lists up to `ChangeBatch::maxEntriesPerEvent`).
    constexpr std::size_t chunkEvents = 512;
    constexpr std::size_t chunkPaths = 4096;
    bool changed = false;
    bool limited = false;
    while (!queued_.empty()) {
        std::vector<ChangeEvent>& batch = queued_.front();
        std::size_t end = queuedAt_;
        for (std::size_t paths = 0; end < batch.size() && end - queuedAt_ < chunkEvents; ++end) {
            const std::size_t more = std::max<std::size_t>(batch[end].entries.size(), 1);
            if (end > queuedAt_ && paths + more > chunkPaths)
                break;
            paths += more;
        }
        std::span<ChangeEvent> taken(batch.data() + queuedAt_, end - queuedAt_);
        changed = ledger_.ingest(taken) || changed;
        for (ChangeEvent& event : taken) {
            if ((event.flags & ChangeEventFlags::watchLimit) && holds(folders_, event.path)) {
                limitedRoots_.insert(event.path);
                limited = true;
            }
            // Freed as it is taken in: a large batch is not freed in one go at its end.
            event.path = RawPath();
            event.entries = {};
        }
        queuedAt_ = end;
        if (queuedAt_ == batch.size()) {
            queued_.pop_front();
            queuedAt_ = 0;
        }
        if (spent.elapsed() >= ingestSliceMilliseconds)
            break;
    }
    if (changed)
        emit ledgerChanged();
    // A folder the watch limit cut short, or one that went missing or came back.
    const bool missingChanged = missingFolders() != missingShown_;
    if (limited || missingChanged) {
        std::optional<QString> watched = watchStatus();
        // A limit no longer reported by the time its batch is in leaves the status alone.
        if (watched || missingChanged)
            setStatus(std::move(watched));
    }
    if (!queued_.empty()) {
        scheduleSlice();
        return;
    }
    for (auto& waiter : std::exchange(takenInWaiters_, {}))
        waiter->finish();
}

void TrackingModel::scheduleSlice() {
    sliceScheduled_ = true;
    // A timer, not a queued call: the window's own events are handled before it fires.
    const std::uint64_t generation = watchGeneration_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == watchGeneration_ && sliceScheduled_)
            takeInSlice();
    });
}

QFuture<void> TrackingModel::takenIn() {
    if (queued_.empty())
        return readyFuture();
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    takenInWaiters_.push_back(waiter);
    return waiter->future();
}

void TrackingModel::dropQueued() {
    queued_.clear();
    queuedAt_ = 0;
    sliceScheduled_ = false;
    // Nothing more is to come in: a rescan waiting for the queue goes on.
    for (auto& waiter : std::exchange(takenInWaiters_, {}))
        waiter->finish();
}

std::vector<RawPath> TrackingModel::missingFolders() const {
    if (!watcher_)
        return {};
    std::vector<RawPath> missing = watcher_->missingRoots();
    std::vector<RawPath> tracked;
    for (const RawPath& folder : folders_)
        if (holds(missing, folder))
            tracked.push_back(folder);
    return tracked;
}

std::optional<QString> TrackingModel::missingStatus(const std::vector<RawPath>& missing) const {
    if (missing.empty())
        return std::nullopt;
    QStringList names;
    for (const RawPath& folder : missing)
        names << QString::fromStdString(DisplayName::render(folder.lastComponent()));
    const bool one = missing.size() == 1;
    return text(one ? TrackingTexts::missingOnePrefix : TrackingTexts::missingManyPrefix) +
           names.join(QStringLiteral(", ")) +
           text(one ? TrackingTexts::missingOneSuffix : TrackingTexts::missingManySuffix);
}

std::optional<QString> TrackingModel::watchStatus() {
    missingShown_ = missingFolders();
    QStringList parts;
    if (std::optional<QString> missing = missingStatus(missingShown_))
        parts << *missing;
    if (std::optional<QString> partly = partlyWatchedStatus())
        parts << *partly;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

std::optional<QString> TrackingModel::partlyWatchedStatus() const {
    if (!watcher_ || limitedRoots_.empty())
        return std::nullopt;
    std::vector<RawPath> partial = watcher_->partiallyWatchedRoots();
    QStringList names;
    for (const RawPath& folder : folders_)
        if (limitedRoots_.contains(folder) && holds(partial, folder))
            names << QString::fromStdString(DisplayName::render(folder.lastComponent()));
    if (names.isEmpty())
        return std::nullopt;
    QString status = text(TrackingTexts::partlyWatchedPrefix) + names.join(QStringLiteral(", "));
    if (std::optional<WatchLimit> limit = watcher_->watchLimit())
        return status + text(TrackingTexts::partlyWatchedLimit) + QString::number(limit->watches) +
               text(TrackingTexts::partlyWatchedSetting) + text(limit->setting) +
               text(TrackingTexts::partlyWatchedSuffix);
    return status + text(TrackingTexts::partlyWatchedUnknownLimit);
}

// MARK: The tick loop

void TrackingModel::scheduleTick(double seconds) {
    const std::uint64_t generation = loopGeneration_;
    loopTimer_ = services_.clock->after(seconds, [this, generation] {
        if (generation != loopGeneration_)
            return;
        QFuture<void> ticking = tickNow(services_.clock->now());
        // The pause counts from the end of the tick, also of one that was dropped.
        QPointer<TrackingModel> model(this);
        auto next = [model, generation] {
            if (model && generation == model->loopGeneration_)
                model->scheduleTick(tickPause);
        };
        // Without a context object: the future is finished on the GUI thread, and a
        // continuation whose context has gone would still be called.
        ticking.then(next).onCanceled(next);
    });
}

QFuture<void> TrackingModel::tickNow(Date now) {
    return tick(now);
}

Task<void> TrackingModel::tick(Date now) {
    if (!enabled_)
        co_return;
    if (startupVolume_)
        if (std::optional<Volume> volume = startupVolume_()) {
            if (history_) {
                QFuture<void> sampling = history_->recordSample(*volume);
                co_await sampling;
            }
            alertIfLow(*volume);
        }
    // A missing folder that is back is watched again by the next tick at the latest,
    // whatever told of its return or did not.
    if (watcher_ && !missingFolders().empty())
        watcher_->lookAgain();
    if (!ledger_.isDirty() || isRescanning_)
        co_return;
    bool due = !lastRescanAt_ || now.secondsSince(*lastRescanAt_) >= dueAfter(interval_);
    // A folder marked for a full rescan does not wait for the interval, but a last
    // rescan in the future (the clock was set back) holds it until then.
    if (!due && (ledger_.mustRescan().empty() || *lastRescanAt_ > now))
        co_return;
    Task<std::optional<PlatformText>> asking = postponement();
    std::optional<PlatformText> reason = co_await asking;
    if (reason) {
        setStatus(text(TrackingTexts::postponedPrefix) + text(reason->shown()) + QLatin1Char('.'));
        co_return;
    }
    QFuture<void> rescanning = rescanChanged(now);
    co_await rescanning;
}

Task<std::optional<PlatformText>> TrackingModel::postponement() {
    if (!services_.power)
        co_return std::nullopt;
    QFuture<PowerReading> reading = services_.power->read();
    PowerReading conditions = co_await reading;
    co_return Postponement::reason(conditions);
}

// MARK: Low space

void TrackingModel::alertIfLow(const Volume& volume) {
    std::int64_t free = volume.capacity.availableForImportantUsage.value_or(volume.capacity.freeBytes);
    // A volume whose figures could not be read is not low on space as far as anyone knows.
    if (!volume.capacity.isKnown || !lowSpaceAlerts_ || notificationsAllowed_ != true ||
        free > lowSpaceThreshold)
        return;
    Date now = services_.clock->now();
    if (std::optional<Date> last = storedDate(lastLowSpaceAlertKey);
        last && now.secondsSince(*last) < lowSpaceQuietSeconds)
        return;
    storeDate(lastLowSpaceAlertKey, now);
    if (!services_.desktop.notifications)
        return;
    // Decimal units, as the system's own storage figures are, whatever the views use.
    QString body = QString::fromStdString(ByteFormatting::string(free, ByteUnitStyle::decimal)) +
                   text(TrackingTexts::lowSpaceBodyMiddle) + QString::fromStdString(volume.name) +
                   text(TrackingTexts::lowSpaceBodyEnd);
    services_.desktop.notifications->post(lowSpaceIdentifier, text(TrackingTexts::lowSpaceTitle.shown()),
                                          body);
}

Task<void> TrackingModel::askNotifications() {
    // No consent is asked on this desktop: both questions are whether a notification
    // service is there.
    if (!services_.desktop.notifications)
        co_return;
    QFuture<bool> asking = services_.desktop.notifications->allowed();
    bool allowed = co_await asking;
    setNotificationsAllowed(allowed);
}

// MARK: Rescans

QFuture<void> TrackingModel::rescanChanged(Date now) {
    return rescanFolders(now);
}

Task<void> TrackingModel::rescanFolders(Date now) {
    if (!rescan_ || isRescanning_)
        co_return;
    if (ledger_.changedRoots().empty())
        co_return;
    setIsRescanning(true);
    // A rescan dropped on the way (its scan's future cancelled) still ends as one.
    struct Ending {
        QPointer<TrackingModel> model;
        ~Ending() {
            if (!model)
                return;
            if (model->sampler_) {
                model->sampler_->stop();
                model->sampler_.reset();
            }
            model->setIsRescanning(false);
        }
    } ending{this};

    // What the system reported so far is in the ledger before the stream position is
    // taken: a batch still held back by the latency would come in after the rescan that
    // covered it and leave its folders changed for one more rescan.
    if (watcher_ && services_.work) {
        std::shared_ptr<ChangeWatcher> watcher = watcher_;
        QFuture<void> flushing = services_.work->run([watcher] { watcher->flush(); });
        co_await flushing;
    }
    QFuture<void> taking = takenIn();
    co_await taking;
    // Every event up to here is about to be covered.
    const std::uint64_t position = services_.fileEvents ? services_.fileEvents->currentEventID() : 0;
    const std::set<RawPath> changed = ledger_.changedRoots();
    // A folder that is not there cannot be scanned; the watcher looks out for it. What
    // the watcher says is checked on the disk first: one it could not find again is
    // rescanned all the same once it is back.
    std::vector<RawPath> missing = missingFolders();
    if (!missing.empty() && services_.work) {
        QFuture<std::vector<RawPath>> checking =
            services_.work->run([events = services_.fileEvents, missing] {
                std::vector<RawPath> absent;
                for (const RawPath& folder : missing)
                    if (events->isMissing(folder))
                        absent.push_back(folder);
                return absent;
            });
        missing = co_await checking;
    }
    const std::optional<std::int64_t> before = services_.footprint();
    auto peak = std::make_shared<PeakFootprint>();
    if (services_.work)
        sampler_ = FootprintSampler::start(*services_.work, services_.footprint, footprintPeriod, peak);
    const Date started = services_.clock->now();

    std::set<RawPath> rescanned;
    std::int64_t files = 0;
    std::string state = LastRun::completed;
    bool declined = false;
    for (const RawPath& folder : changed) {
        if (holds(missing, folder))
            continue;
        declined = true;
        QFuture<std::optional<ScanSession>> scanning = rescan_(folder);
        std::optional<ScanSession> session = co_await scanning;
        if (!session) {
            state = LastRun::postponed;
            break;
        }
        if (session->state == ScanState::cancelled) {
            // The folders after it were not scanned: the run did not complete.
            if (!rescanned.empty())
                state = LastRun::partial;
            break;
        }
        declined = false;
        rescanned.insert(folder);
        files = saturatingAdd(files, session->totals.files);
        if (session->state != ScanState::completed || session->gapCount != 0)
            state = LastRun::partial;
    }
    if (sampler_) {
        sampler_->stop();
        sampler_.reset();
    }
    if (std::optional<std::int64_t> after = services_.footprint())
        peak->raise(*after);

    if (rescanned.empty()) {
        // Only missing folders were changed: that is what the user is told, not that
        // some scan was in the way.
        setStatus(declined || missing.empty() ? std::optional(text(TrackingTexts::anotherScanRunning))
                                              : watchStatus());
        setIsRescanning(false);
        co_return;
    }

    // Reset where it stands: the ledger may note hundreds of thousands of paths, which a
    // copy would take the GUI thread's time over.
    bool changedLedger = ledger_.reset(rescanned, position);
    // Part of such a folder is watched by nothing: one ordinary change keeps it due at
    // every interval.
    if (watcher_) {
        std::vector<ChangeEvent> unwatched;
        for (const RawPath& root : watcher_->partiallyWatchedRoots())
            if (rescanned.contains(root))
                unwatched.push_back(ChangeEvents::make(root, 0, 0));
        changedLedger = ledger_.ingest(unwatched) || changedLedger;
    }
    if (changedLedger)
        emit ledgerChanged();

    setLastRescanAt(now);
    storeDate(lastRescanKey, now);
    const Date finished = services_.clock->now();
    LastRun run{finished, finished.secondsSince(started), files, peak->peak(), before, state};
    setLastRun(run);
    if (auto encoded = tryEncodeJson(run))
        defaults_->setValue(lastRunKey, QByteArray::fromStdString(*encoded));
    else
        defaults_->remove(lastRunKey);

    if (volumeUUID_ && rescanned == changed) {
        std::string uuid = *volumeUUID_;
        if (history_ && history_->store()) {
            std::shared_ptr<HistoryStoreInterface> store = history_->store();
            // A checkpoint that cannot be written leaves the earlier one: more is
            // replayed at the next start than needed, nothing is missed.
            auto writing = store->setCheckpoint(uuid, position, services_.clock->now());
            co_await writing;
        }
        defaults_->setValue(checkpointUUIDKey, QString::fromStdString(uuid));
    }
    setStatus(watchStatus());
    setIsRescanning(false);
}

} // namespace brevanto
