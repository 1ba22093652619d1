#pragma once
// The page shown in the main window's detail area, and the words of the launch key
// `BrevantoOpenPage` that select one.

#include <optional>
#include <string_view>

namespace brevanto {

enum class Page {
    overview,
    explorer,
    drives,
    space,
    systemData,
    applications,
    cleanup,
    history,
    activity,
    monitor,
    duplicates,
};

/// The page a launch word names, compared exactly (letter case and the whole text):
/// "overview", "explore" or "explorer", "drives", "space", "system-data", "apps" or
/// "applications", "cleanup", "history", "activity", "monitor", "duplicates".
std::optional<Page> pageForLaunchWord(std::string_view word);

} // namespace brevanto
