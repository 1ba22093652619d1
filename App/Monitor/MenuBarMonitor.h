#pragma once
// The tray's panel: "Brevanto", the processor load, the memory in use and the free space
// of the startup volume, and two buttons that bring the main window forward, one of them
// on the Monitor page. While it is open it keeps the monitor's sampling loop running,
// and each time it opens it has the volumes read again, so that the free space is fresh.

#include "Monitor/MonitorModel.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/Volume.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace brevanto {

class AppModel;
class StyledButton;
class WrappedText;

class MenuBarMonitor final : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 240;
    static constexpr int inset = 12;

    /// The CPU row's value: a whole percentage, "Measuring…" without a processor figure.
    static QString cpuText(const std::optional<SystemReading>& reading);
    /// "12.3 GB of 17.2 GB", "Measuring…" without memory figures.
    static QString memoryText(const std::optional<SystemReading>& reading, ByteUnitStyle style);
    /// The space the volume has for important use, else its free bytes.
    static QString freeText(const Volume& volume, ByteUnitStyle style);

    /// `showMainWindow` brings the main window forward.
    MenuBarMonitor(AppModel& model, MonitorModel& monitor, std::function<void()> showMainWindow,
                   QWidget* parent = nullptr);
    ~MenuBarMonitor() override;

    WrappedText* cpuValue() const { return cpu_; }
    WrappedText* memoryValue() const { return memory_; }
    /// Null while there is no startup volume.
    WrappedText* freeValue() const;
    StyledButton* openButton() const { return open_; }
    StyledButton* openMonitorButton() const { return openMonitor_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    /// Brings the main window forward and closes the panel it is in.
    void openWindow();

    AppModel& model_;
    MonitorModel& monitor_;
    std::function<void()> showMainWindow_;
    WrappedText* cpu_;
    WrappedText* memory_;
    WrappedText* freeLabel_;
    WrappedText* free_;
    StyledButton* open_;
    StyledButton* openMonitor_;
    bool attached_ = false;
};

} // namespace brevanto
