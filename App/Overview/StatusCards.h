#pragma once
// The small cards of the Overview page that say where the scan stands and what limits
// its results: the coverage summary under the usage section, the invitation to scan a
// target that has none, the strip shown while a scan runs, and the Full Disk Access
// card. None keeps state of its own; each reads the application model and builds its
// content again when a field it shows changes.

#include "Model/AppModel.h"
#include "StorageAccounting/PlatformText.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace brevanto {

class StyledButton;

/// The one place that would open the system's Full Disk Access settings. Linux has no
/// settings pane that grants such access, so it reports itself unavailable there and the
/// buttons that would call it are left out.
struct PermissionLinks {
    /// The deep link of the macOS Privacy & Security pane at Full Disk Access.
    static constexpr std::string_view darwinFullDiskAccessURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
    static bool available();
    /// Does nothing where no pane is available.
    static void openFullDiskAccess();
};

/// "Scan coverage": files, folders, what was not read and the duration, a verdict line
/// and "Details", which opens the coverage panel.
class CoverageSummary final : public QWidget {
    Q_OBJECT

public:
    CoverageSummary(AppModel& model, std::function<void()> showCoverage, QWidget* parent = nullptr);
    void refresh();

private:
    AppModel& model_;
    std::function<void()> showCoverage_;
    QVBoxLayout* content_;
};

/// "Not scanned yet", with what a scan reads and that nothing leaves the computer.
class NotScannedCard final : public QWidget {
    Q_OBJECT

public:
    explicit NotScannedCard(AppModel& model, QWidget* parent = nullptr);
    void refresh();

private:
    AppModel& model_;
    QVBoxLayout* content_;
};

/// The strip of a running scan: its title, a progress line, "Show Live Results" and
/// "Stop".
class ScanningCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 8;
    explicit ScanningCard(AppModel& model, QWidget* parent = nullptr);
    void refresh();
    StyledButton* stopButton() const { return stop_; }
    StyledButton* liveButton() const { return live_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppModel& model_;
    QVBoxLayout* lines_;
    StyledButton* live_;
    StyledButton* stop_;
};

/// The Full Disk Access state, and "Check Again"; where the platform has no such
/// permission (Linux), what limits a scan instead, with nothing to check again.
class PermissionCard final : public QWidget {
    Q_OBJECT

public:
    explicit PermissionCard(AppModel& model, QWidget* parent = nullptr);
    void refresh();

private:
    AppModel& model_;
    QVBoxLayout* content_;
};

} // namespace brevanto
