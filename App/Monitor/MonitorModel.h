#pragma once
// The system monitor's page model. While at least one monitor view is on screen (the
// Monitor page, the tray's panel) it takes a system reading every two seconds, keeping
// the latest and a history of 150 points for the sparklines, and every other time the
// process list and the listening ports of the user's own programs. It filters and sorts
// the processes for the list, and carries out the stop flow: a request the user
// confirms, the signal (or an application's own quit), the stops still pending with the
// time they were asked, and the outcome as one message.
//
// Lives on the GUI thread. A tick's readings are one job on the application's pool,
// never two at once; their result is applied on the GUI thread, and the two-second wait
// to the next tick starts then.

#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/MonitorModelInterface.h"
#include "Monitor/MonitorSampling.h"
#include "Monitor/RunningApplications.h"
#include "StorageDomain/Date.h"
#include "SystemMonitor/ProcessRecords.h"
#include "SystemMonitor/ProcessSources.h"
#include "SystemMonitor/ProcessTerminator.h"
#include "SystemMonitor/SystemReading.h"
#include "SystemMonitor/SystemSources.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace brevanto {

/// What the monitor model reads and signals through.
struct MonitorServices {
    std::shared_ptr<Clock> clock;
    /// Runs each tick's readings; it outlives the model.
    AsyncWork* work = nullptr;
    /// Absent: the running system's.
    std::shared_ptr<const SystemSources> system{};
    std::shared_ptr<const ProcessSources> processes{};
    /// Absent: the desktop's (on Linux, one that knows no application).
    std::shared_ptr<RunningApplications> applications{};
    /// Absent: one over `processes`, as this program's user.
    std::optional<ProcessTerminator> terminator{};
};

class MonitorModel final : public MonitorModelInterface {
    Q_OBJECT

public:
    /// Seconds between the end of one tick and the start of the next.
    static constexpr double period = 2;
    static constexpr std::size_t maximumPoints = 150;
    /// Seconds after a stop was asked at which a forced stop is offered.
    static constexpr double forceStopAfter = 5;

    /// One reading's figures for the sparklines: fractions of one and bytes per second.
    struct Point {
        Date at;
        std::optional<double> cpu;
        /// Used over physical memory.
        std::optional<double> memory;
        std::optional<double> gpu;
        std::optional<double> diskRead;
        std::optional<double> diskWrite;
        std::optional<double> networkIn;
        std::optional<double> networkOut;

        static Point of(const SystemReading& reading, Date at);
        bool operator==(const Point&) const = default;
    };

    /// A stop awaiting the user's confirmation.
    struct StopRequest {
        /// The row as it was shown.
        ProcessRow row;
        bool force = false;
        /// The running application's name, when the process is one.
        std::optional<QString> appName;

        bool operator==(const StopRequest&) const = default;
    };

    /// The columns the process list sorts by.
    enum class SortKey { name, pid, program, cpu, memory };
    struct SortComparator {
        SortKey key = SortKey::memory;
        bool ascending = true;

        bool operator==(const SortComparator&) const = default;
    };
    /// The order after a click on `key`'s column title: a second click on the column that
    /// sorts reverses it; another column comes first, ascending, and the earlier ones
    /// stay behind it to break its ties.
    static std::vector<SortComparator> clicked(std::vector<SortComparator> order, SortKey key);

    /// The sort keys of a row: footprint, or −1 without one; processor share, or −1; the
    /// program path's display text, or empty. Rows without a figure come first when
    /// ascending and last when descending.
    static std::int64_t memoryKey(const ProcessRow& row);
    static double cpuKey(const ProcessRow& row);
    static QString programKey(const ProcessRow& row);

    /// The most characters of a process's name shown before it is cut short.
    static constexpr qsizetype nameLength = 80;
    /// A process's name as every list, the stop dialog and the messages show it: any
    /// program can give itself a name, so control characters and bidirectional controls
    /// show as "\xNN" escapes, as in every name from the machine, and a name longer than
    /// `nameLength` characters ends in "…".
    static QString shownName(const ProcessRow& row);

    explicit MonitorModel(MonitorServices services, QObject* parent = nullptr);
    ~MonitorModel() override;

    // Observed state.
    const std::optional<SystemReading>& reading() const { return reading_; }
    /// Oldest first.
    const std::vector<Point>& points() const { return points_; }
    /// The last process sample, in the kernel's order.
    const std::vector<ProcessRow>& processes() const { return processes_; }
    /// The listening TCP ports of the user's own processes, by port, then process.
    const std::vector<ListeningPort>& ports() const { return ports_; }
    /// The outcome of the last stop.
    const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> message);
    /// Memory, largest first, until the user sorts.
    const std::vector<SortComparator>& sortOrder() const { return sortOrder_; }
    void setSortOrder(std::vector<SortComparator> order);
    bool showAllUsers() const { return showAllUsers_; }
    void setShowAllUsers(bool show);
    QString search() const override { return search_; }
    void setSearch(const QString& text) override;
    const std::optional<StopRequest>& stopRequest() const { return stopRequest_; }
    /// Tells observers on every assignment.
    void setStopRequest(std::optional<StopRequest> request);
    /// The processes asked to stop, with when they were asked.
    const std::unordered_map<ProcessIdentity, Date>& pendingStops() const { return pendingStops_; }
    /// The sampling loop runs (some view is attached).
    bool isSampling() const { return sampling_; }
    /// A process sample has come in since the model was made.
    bool hasSampledProcesses() const { return hasSampledProcesses_; }
    int observers() const { return observers_; }
    /// The ticks taken.
    int tick() const { return tick_; }

    /// Asked for a refusal before a stop is offered.
    const ProcessTerminator& terminator() const { return terminator_; }
    const RunningApplications& applications() const { return *applications_; }

    /// A view that shows monitor data came on screen: the first starts the loop, whose
    /// first tick runs at once.
    void attach();
    /// Such a view left the screen: the last one stops the loop.
    void detach();

    /// The rows the process list shows: the user's own unless `showAllUsers`, those whose
    /// name holds the search text (trimmed of spaces and tabs) in any case or whose
    /// number is it, sorted by `sortOrder`, ties in sampled order.
    std::vector<ProcessRow> visibleProcesses() const;
    /// The first row of `processes` with that number.
    const ProcessRow* process(std::int32_t pid) const;
    bool isStopping(const ProcessRow& row) const;
    /// A stop of this very process is pending and was asked at least five seconds ago.
    bool canForceStop(const ProcessRow& row) const;
    /// Prepares the confirmation of stopping `row`, clearing the last outcome.
    void requestStop(const ProcessRow& row, bool force);
    /// Carries out a confirmed stop and sets `message` to its outcome.
    void confirmStop(const StopRequest& request);

signals:
    void readingChanged();
    void pointsChanged();
    void processesChanged();
    void portsChanged();
    void messageChanged();
    void sortOrderChanged();
    void showAllUsersChanged();
    void stopRequestChanged();
    void pendingStopsChanged();
    void samplingChanged();
    /// A pending stop has just become old enough for a forced stop to be offered.
    void forceStopOffered();

private:
    void refresh();
    void apply(Date now, MonitorSampling::Tick tick);
    void setReading(SystemReading reading);
    void setProcesses(std::vector<ProcessRow> processes);
    void setPorts(std::vector<ListeningPort> ports);
    void setPendingStops(std::unordered_map<ProcessIdentity, Date> stops);
    void setSampling(bool sampling);
    /// Waits for the next pending stop to become old enough to force.
    void scheduleForceOffer();

    MonitorServices services_;
    std::shared_ptr<RunningApplications> applications_;
    ProcessTerminator terminator_;
    std::shared_ptr<MonitorSampling> sampler_;

    std::optional<SystemReading> reading_;
    std::vector<Point> points_;
    std::vector<ProcessRow> processes_;
    std::vector<ListeningPort> ports_;
    std::optional<QString> message_;
    std::vector<SortComparator> sortOrder_{{SortKey::memory, false}};
    bool showAllUsers_ = false;
    QString search_;
    std::optional<StopRequest> stopRequest_;
    std::unordered_map<ProcessIdentity, Date> pendingStops_;
    int observers_ = 0;
    bool sampling_ = false;
    int tick_ = 0;
    bool hasSampledProcesses_ = false;

    /// A tick's readings are out on the pool.
    bool tickRunning_ = false;
    /// The wait for the next tick.
    std::unique_ptr<ClockTimer> next_;
    std::unique_ptr<ClockTimer> forceOffer_;
};

} // namespace brevanto
