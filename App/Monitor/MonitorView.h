#pragma once
// The Monitor page: the outcome of the last stop in a banner with "Dismiss", then, in a
// scrolling column, the metric grid, the process list and the listening ports. It hosts
// the confirmation between a stop button and the stop itself: a message box shown while
// the monitor model holds a stop request, whose destructive button ("Stop", or "Force
// Stop") carries the request out and whose every other way of closing drops it. While the
// page is on screen it keeps the model's sampling loop running.

#include "Monitor/MonitorModel.h"
#include "Settings/Confirmation.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace brevanto {

class AppModel;
class Banner;
class MetricGrid;
class PortList;
class ProcessList;

class MonitorView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sectionSpacing = 16;
    static constexpr int inset = 16;

    /// "Stop “sleep” (PID 812)?", "Force stop “…” (PID …)?", named by the application
    /// where there is one; empty without a request.
    static QString stopTitle(const std::optional<MonitorModel::StopRequest>& request);
    /// The program's path (or "Unknown program"), a blank line and what the stop does.
    static QString stopMessage(const MonitorModel::StopRequest& request);
    /// "Stop" or "Force Stop".
    static QString stopButtonTitle(const MonitorModel::StopRequest& request);

    MonitorView(AppModel& model, MonitorModel& monitor, QWidget* parent = nullptr);
    ~MonitorView() override;

    Banner* banner() const { return banner_; }
    QScrollArea* scrollArea() const { return scroll_; }
    MetricGrid* grid() const { return grid_; }
    ProcessList* processList() const { return processes_; }
    PortList* portList() const { return ports_; }
    /// The stop confirmation on screen; null without one.
    Confirmation* stopDialog() const { return dialog_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void showMessage();
    void presentStopRequest();
    void closeDialog();

    MonitorModel& monitor_;
    QVBoxLayout* bannerSlot_;
    Banner* banner_ = nullptr;
    QScrollArea* scroll_;
    MetricGrid* grid_;
    ProcessList* processes_;
    PortList* ports_;
    bool attached_ = false;
    QPointer<Confirmation> dialog_;
    std::optional<MonitorModel::StopRequest> presented_;
    /// Each dialog shown is a new one; a dialog's callbacks act only while it is the one.
    std::uint64_t dialogGeneration_ = 0;
};

} // namespace brevanto
