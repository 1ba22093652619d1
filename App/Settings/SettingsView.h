#pragma once
// The settings window's content: six tabs, the one shown bound both ways to the
// application model's `settingsTab`, at a fixed 600 × 480.

#include "Model/SettingsTab.h"
#include "Settings/SettingsServices.h"

#include <QString>
#include <QTabWidget>
#include <array>
#include <string>

namespace brevanto {

class AppModel;

class SettingsView final : public QTabWidget {
    Q_OBJECT

public:
    static constexpr QSize fixedSize{600, 480};

    struct Tab {
        SettingsTab tab;
        const char* title;
        std::string_view symbol;
    };
    /// The tabs in the order shown.
    static constexpr std::array<Tab, 6> tabs{{
        {SettingsTab::general, "General", "gearshape"},
        {SettingsTab::scanning, "Scanning", "magnifyingglass"},
        {SettingsTab::cleanup, "Cleanup", "trash"},
        {SettingsTab::activity, "Activity", "chart.line.uptrend.xyaxis"},
        {SettingsTab::permissions, "Permissions", "lock"},
        {SettingsTab::privacy, "Privacy & Index", "hand.raised"},
    }};

    SettingsView(AppModel& model, SettingsServices services, QWidget* parent = nullptr);

    /// The content of a tab.
    QWidget* pane(SettingsTab tab) const;

private:
    void showModelTab();

    AppModel& model_;
};

} // namespace brevanto
