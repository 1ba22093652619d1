#pragma once
// The tab selected in the settings window.

namespace brevanto {

enum class SettingsTab {
    general,
    scanning,
    cleanup,
    activity,
    permissions,
    privacy,
};

} // namespace brevanto
