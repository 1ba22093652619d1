#pragma once
// The one button that starts or stops the foreground scan from a page's toolbar: "Scan"
// (or "Scan again" in its tooltip once a scan is shown) while idle, enabled when the
// model can scan; "Stop" while scanning, disabled while the stop is under way. It reads
// and follows the application model.

#include "StorageAccounting/PlatformText.h"

#include <QToolButton>

namespace brevanto {

class AppModel;

class ScanToolbarButton final : public QToolButton {
    Q_OBJECT

public:
    /// The tooltips quote the shell's keys of the two commands.
    static constexpr PlatformText scanToolTip{"Scan (\u2318R)", "Scan (Ctrl+R)"};
    static constexpr PlatformText scanAgainToolTip{"Scan again (\u2318R)", "Scan again (Ctrl+R)"};
    static constexpr PlatformText stopToolTip{"Stop scanning (\u2318.)", "Stop scanning (Ctrl+.)"};

    explicit ScanToolbarButton(AppModel& model, QWidget* parent = nullptr);

    /// Reads the model again (it calls this itself on every change it hears of).
    void refresh();

private:
    void act();

    AppModel& model_;
    bool stops_ = false;
};

} // namespace brevanto
