/*
 * Runs the sampling loop behind the monitor's views and carries out requests to stop a process.
 * `attach` starts the loop for the first observer, `refresh` hands one sample to the work service,
 * and `apply` stores the result, emits the signals and schedules the next round, so the loop has
 * one sample out at a time. Stops that were asked for are kept with their time in `pendingStops_`
 * until a sample reports the process as exited; the offer to force a stop is derived from that
 * time. The visible process list is not stored but filtered and sorted on each call.
 */
#include "Monitor/MonitorModel.h"

#include "Model/Observed.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

namespace brevanto {

namespace {

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// The search text without the spaces and tabs around it.
QString trimmed(const QString& search) {
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = search.size();
    // A search made of blanks alone moves `start` up to `end`, and the empty result then filters
    // nothing out in `visibleProcesses`.
    while (start < end && blank(search[start]))
        ++start;
    while (end > start && blank(search[end - 1]))
        --end;
    return search.mid(start, end - start);
}

// Equal values give 0, which lets the sort go on to its next comparator.
template <class T>
int compare(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// A figure the reading lacks stays absent in the point instead of becoming 0, so a chart can tell
// "not measured" from "idle". Memory is stored as a fraction, 8 GB of 16 GB as 0.5, and the
// divisor is at least 1 so that a physical size of 0 does not divide by zero.
MonitorModel::Point MonitorModel::Point::of(const SystemReading& reading, Date at) {
    Point point;
    point.at = at;
    if (reading.cpu)
        point.cpu = reading.cpu->total;
    if (reading.memory)
        point.memory = static_cast<double>(reading.memory->usedBytes) /
                       static_cast<double>(std::max<std::int64_t>(reading.memory->physicalBytes, 1));
    point.gpu = reading.gpuUtilization;
    point.diskRead = reading.diskReadRate;
    point.diskWrite = reading.diskWriteRate;
    point.networkIn = reading.networkInRate;
    point.networkOut = reading.networkOutRate;
    return point;
}

// A click on the leading key flips its direction. Any other key moves to the front, ascending, and
// the older keys stay behind it to break ties. From CPU descending, a click on name gives name
// ascending, then CPU descending; a second click turns name to descending. Removing the key's old
// entry first keeps each key in the list once.
std::vector<MonitorModel::SortComparator> MonitorModel::clicked(std::vector<SortComparator> order,
                                                                SortKey key) {
    if (!order.empty() && order.front().key == key) {
        order.front().ascending = !order.front().ascending;
        return order;
    }
    std::erase_if(order, [key](const SortComparator& comparator) { return comparator.key == key; });
    order.insert(order.begin(), SortComparator{key, true});
    return order;
}

// The -1 sorts a process without a figure below one that really uses 0.
std::int64_t MonitorModel::memoryKey(const ProcessRow& row) {
    return row.footprintBytes.value_or(-1);
}

double MonitorModel::cpuKey(const ProcessRow& row) {
    return row.cpu.value_or(-1);
}

QString MonitorModel::programKey(const ProcessRow& row) {
    return row.identity.executable ? text(row.identity.executable->displayString()) : QString();
}

QString MonitorModel::shownName(const ProcessRow& row) {
    QString shown = text(DisplayName::render(row.name));
    if (shown.size() <= nameLength)
        return shown;
    // One place is set aside for the ellipsis, so the result is no longer than `nameLength` UTF-16
    // units.
    qsizetype kept = nameLength - 1;
    // Never half of a character outside the basic plane.
    if (shown[kept - 1].isHighSurrogate())
        --kept;
    return shown.left(kept) + QChar(0x2026);
}

// The initialisers read `services_`, so it has to be declared before the members they set. The
// fallbacks for missing sources appear here as well as in the body because the terminator is built
// before the body fills them in.
MonitorModel::MonitorModel(MonitorServices services, QObject* parent)
    : MonitorModelInterface(parent)
    , services_(std::move(services))
    , applications_(services_.applications ? services_.applications : RunningApplications::system())
    , terminator_(services_.terminator ? *services_.terminator
                                       : ProcessTerminator(services_.processes ? services_.processes
                                                                               : ProcessSources::system())) {
    if (!services_.system)
        services_.system = SystemSources::system();
    if (!services_.processes)
        services_.processes = ProcessSources::system();
    // Has to come after the two fallbacks above, since the sampler is given the sources as they
    // are at this moment.
    sampler_ = std::make_shared<MonitorSampling>(services_.system, services_.processes);
}

MonitorModel::~MonitorModel() = default;

void MonitorModel::setMessage(std::optional<QString> message) {
    assignObserved(this, message_, std::move(message), &MonitorModel::messageChanged);
}

void MonitorModel::setSortOrder(std::vector<SortComparator> order) {
    assignObserved(this, sortOrder_, std::move(order), &MonitorModel::sortOrderChanged);
}

void MonitorModel::setShowAllUsers(bool show) {
    assignObserved(this, showAllUsers_, show, &MonitorModel::showAllUsersChanged);
}

// The signal belongs to the interface class, so the object is passed as that type to match it.
void MonitorModel::setSearch(const QString& text) {
    assignObserved(static_cast<MonitorModelInterface*>(this), search_, text,
                   &MonitorModelInterface::searchChanged);
}

void MonitorModel::setStopRequest(std::optional<StopRequest> request) {
    stopRequest_ = std::move(request);
    emit stopRequestChanged();
}

// Emits on each call without comparing, so a sample with the same figures as the last still
// reaches the views.
void MonitorModel::setReading(SystemReading reading) {
    reading_ = std::move(reading);
    emit readingChanged();
}

void MonitorModel::setProcesses(std::vector<ProcessRow> processes) {
    assignObserved(this, processes_, std::move(processes), &MonitorModel::processesChanged);
}

void MonitorModel::setPorts(std::vector<ListeningPort> ports) {
    assignObserved(this, ports_, std::move(ports), &MonitorModel::portsChanged);
}

// An unchanged map returns early, so a process sample in which nothing exited neither sets the
// timer anew nor emits the signal. A changed one needs a new timer, because the entry that was due
// next may be gone.
void MonitorModel::setPendingStops(std::unordered_map<ProcessIdentity, Date> stops) {
    if (stops == pendingStops_)
        return;
    pendingStops_ = std::move(stops);
    scheduleForceOffer();
    emit pendingStopsChanged();
}

void MonitorModel::setSampling(bool sampling) {
    assignObserved(this, sampling_, sampling, &MonitorModel::samplingChanged);
}

// Each call has to be matched by one `detach`. Further observers just raise the count, as the loop
// is already running.
void MonitorModel::attach() {
    ++observers_;
    if (sampling_)
        return;
    setSampling(true);
    // A tick still out from before the last detach counts as this loop's first.
    if (!tickRunning_)
        refresh();
}

// The count stops at 0, so a surplus call cannot cancel out a later `attach`. When the last
// observer leaves, the scheduled round is dropped. A sample still out is applied when it arrives,
// but `apply` then finds `sampling_` false and schedules no other.
void MonitorModel::detach() {
    observers_ = std::max(observers_ - 1, 0);
    if (observers_ > 0 || !sampling_)
        return;
    next_.reset();
    setSampling(false);
}

void MonitorModel::refresh() {
    tickRunning_ = true;
    Date now = services_.clock->now();
    // Processes are read on even ticks alone, so the system figures are sampled twice as often as
    // the process list. The pending stops are collected just for those ticks, because `apply`
    // looks at exits only together with processes.
    bool withProcesses = tick_ % 2 == 0;
    std::vector<ProcessIdentity> pending;
    if (withProcesses)
        for (const auto& [identity, at] : pendingStops_)
            pending.push_back(identity);
    // The work captures no `this`: time, flag and identities are passed by value, and the shared
    // pointer keeps the sampler alive even if the model goes away first.
    QFuture<MonitorSampling::Tick> reading =
        services_.work->run([sampler = sampler_, now, withProcesses, pending = std::move(pending)] {
            return sampler->take(now, withProcesses, pending);
        });
    // `now` is the time at which the sample was asked for, so the point is dated by its start and
    // not by when the result arrived.
    whenReady(reading, this, [this, now](MonitorSampling::Tick tick) { apply(now, std::move(tick)); });
}

void MonitorModel::apply(Date now, MonitorSampling::Tick tick) {
    tickRunning_ = false;
    std::vector<Point> points = points_;
    // The point is made before the reading is moved into the model below.
    points.push_back(Point::of(tick.reading, now));
    // Drops the oldest points: with one more than `maximumPoints`, the first is erased.
    if (points.size() > maximumPoints)
        points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(maximumPoints));
    setReading(std::move(tick.reading));
    points_ = std::move(points);
    emit pointsChanged();
    // On a tick without processes the list, the ports and the pending stops stay as the last
    // process sample left them.
    if (tick.processes) {
        hasSampledProcesses_ = true;
        setProcesses(std::move(*tick.processes));
        setPorts(std::move(tick.ports));
        // Starts from the stops pending now, not from those sent with the sample, so a stop asked
        // for while the sample was out is kept.
        std::unordered_map<ProcessIdentity, Date> pending = pendingStops_;
        for (const ProcessIdentity& identity : tick.exited)
            pending.erase(identity);
        setPendingStops(std::move(pending));
    }
    ++tick_;
    // The wait begins once the result has been applied, so a slow sample delays the next one
    // instead of overlapping it.
    if (sampling_)
        next_ = services_.clock->after(period, [this] { refresh(); });
}

// Filters and sorts pointers into `processes_` and copies the rows at the end, so the sort moves
// no whole rows.
std::vector<ProcessRow> MonitorModel::visibleProcesses() const {
    QString query = trimmed(search_);
    std::vector<const ProcessRow*> rows;
    rows.reserve(processes_.size());
    for (const ProcessRow& row : processes_) {
        if (!showAllUsers_ && !row.isOwn)
            continue;
        // A row matches if its shown name contains the text or its pid equals it. A search for 12
        // finds pid 12 but not 123, unless the name has a 12 in it. The part cut from a long name
        // is not searched.
        if (!query.isEmpty() && !shownName(row).contains(query, Qt::CaseInsensitive) &&
            QString::number(row.identity.pid) != query)
            continue;
        rows.push_back(&row);
    }

    // Texts compare as the desktop's file lists do: by the user's language, numbers by
    // their value, and without regard to case, which the C locale's keys (plain code
    // points) keep only when the texts are folded first.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    auto sortKeys = [&](SortKey key) {
        std::unordered_map<const ProcessRow*, QCollatorSortKey> keys;
        // Collation keys are made once per row, not at each comparison, and only for a key that is
        // in the sort order. The comparator looks into these maps just for such keys, so `at`
        // finds every row it asks for.
        if (std::ranges::none_of(sortOrder_, [key](const SortComparator& c) { return c.key == key; }))
            return keys;
        for (const ProcessRow* row : rows) {
            QString shown = key == SortKey::name ? shownName(*row) : programKey(*row);
            keys.emplace(row, collator.sortKey(shown.toCaseFolded()));
        }
        return keys;
    };
    const auto names = sortKeys(SortKey::name);
    const auto programs = sortKeys(SortKey::program);
    auto order = [&](const SortComparator& comparator, const ProcessRow* a, const ProcessRow* b) {
        switch (comparator.key) {
        case SortKey::name:
            return names.at(a).compare(names.at(b));
        case SortKey::pid:
            return compare(a->identity.pid, b->identity.pid);
        case SortKey::program:
            return programs.at(a).compare(programs.at(b));
        case SortKey::cpu:
            return compare(cpuKey(*a), cpuKey(*b));
        case SortKey::memory:
            return compare(memoryKey(*a), memoryKey(*b));
        }
        return 0;
    };
    // The sort is stable: rows that tie on every comparator, or all rows when there is none, keep
    // the order of the sample. Descending asks for a result above 0 instead of negating the
    // ascending answer, so equal rows do not count as before each other.
    std::ranges::stable_sort(rows, [&](const ProcessRow* a, const ProcessRow* b) {
        for (const SortComparator& comparator : sortOrder_) {
            int result = order(comparator, a, b);
            if (result != 0)
                return comparator.ascending ? result < 0 : result > 0;
        }
        return false;
    });

    std::vector<ProcessRow> visible;
    visible.reserve(rows.size());
    for (const ProcessRow* row : rows)
        visible.push_back(*row);
    return visible;
}

// The pointer leads into `processes_`, so it must not be kept past the next process sample. It is
// null for a pid not in the list.
const ProcessRow* MonitorModel::process(std::int32_t pid) const {
    auto found = std::ranges::find(processes_, pid, [](const ProcessRow& row) { return row.identity.pid; });
    return found == processes_.end() ? nullptr : &*found;
}

bool MonitorModel::isStopping(const ProcessRow& row) const {
    return pendingStops_.contains(row.identity);
}

// False for a process that was not asked to stop. The answer turns true by the passing of time
// alone, which is why `scheduleForceOffer` has to announce that moment.
bool MonitorModel::canForceStop(const ProcessRow& row) const {
    auto found = pendingStops_.find(row.identity);
    return found != pendingStops_.end() &&
           services_.clock->now().secondsSince(found->second) >= forceStopAfter;
}

// Keeps one timer, set for the stop that reaches `forceStopAfter` next. If that were 10 seconds,
// stops asked for 4 and 7 seconds ago would have 6 and 3 left, and the timer would be set for 3.
// Stops already past the limit are skipped, or the timer would be due again at once. When it
// fires, the signal goes out and the next stop is looked for.
void MonitorModel::scheduleForceOffer() {
    forceOffer_.reset();
    Date now = services_.clock->now();
    std::optional<double> soonest;
    for (const auto& [identity, at] : pendingStops_) {
        double wait = forceStopAfter - now.secondsSince(at);
        if (wait > 0 && (!soonest || wait < *soonest))
            soonest = wait;
    }
    if (!soonest)
        return;
    forceOffer_ = services_.clock->after(*soonest, [this] {
        emit forceStopOffered();
        scheduleForceOffer();
    });
}

// Stops nothing yet: it clears the old message and records what is to be confirmed. The
// application's name is left out when the pid belongs to no running application.
void MonitorModel::requestStop(const ProcessRow& row, bool force) {
    setMessage(std::nullopt);
    std::optional<QString> appName;
    if (std::optional<RunningApplication> application = applications_->application(row.identity.pid))
        appName = application->name;
    setStopRequest(StopRequest{row, force, std::move(appName)});
}

void MonitorModel::confirmStop(const StopRequest& request) {
    const ProcessIdentity identity = request.row.identity;
    const QString name = shownName(request.row);
    setStopRequest(std::nullopt);
    auto notStopped = [&name](const ProcessTerminator::Refusal& refusal) {
        return name + QStringLiteral(" was not stopped. ") + text(refusal.description());
    };
    // Overwrites an earlier time for the same process, so the wait for the force offer starts
    // again with the latest request.
    auto pendingFromNow = [this, &identity] {
        std::unordered_map<ProcessIdentity, Date> pending = pendingStops_;
        pending[identity] = services_.clock->now();
        setPendingStops(std::move(pending));
    };

    // Asked before either way of stopping, so a refused process is not sent a quit request either.
    if (std::optional<ProcessTerminator::Refusal> refused = terminator_.refusal(identity)) {
        setMessage(notStopped(*refused));
        return;
    }
    if (!request.force) {
        std::optional<RunningApplication> application = applications_->application(identity.pid);
        // An unforced stop of a regular application with a bundle identifier goes through a quit
        // request, which lets it ask about unsaved work. Everything else, and any forced stop,
        // goes to the terminator.
        if (application && application->bundleIdentifier && application->isRegular) {
            if (applications_->requestQuit(identity.pid)) {
                pendingFromNow();
                setMessage(QStringLiteral("Asked ") + name +
                           QStringLiteral(" to quit. It may ask about unsaved work first."));
            } else {
                setMessage(name + QStringLiteral(" did not accept the request to quit."));
            }
            // Returns even when the application did not accept, so a declined quit is not followed
            // by a signal.
            return;
        }
    }
    std::expected<void, ProcessTerminator::Refusal> stopped = terminator_.stop(identity, request.force);
    if (!stopped) {
        setMessage(notStopped(stopped.error()));
        return;
    }
    // A forced stop is pending too: success here means that the request went through, and the
    // entry goes once a sample lists the process as exited.
    pendingFromNow();
    setMessage(request.force ? name + QStringLiteral(" was forced to stop.")
                             : QStringLiteral("Asked ") + name + QStringLiteral(" to stop (SIGTERM)."));
}

} // namespace brevanto
