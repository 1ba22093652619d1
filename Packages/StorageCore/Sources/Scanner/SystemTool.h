#pragma once
// The operating-system tools Brevanto may start, and nothing else: callers name one of
// these, never a path, so no text from outside can choose what runs. Each keeps the path
// it has on macOS beside the one it has here; a tool with no Linux path cannot be run.
// flatpak lists the Flatpak applications' versions; macOS has no such tool. stat, the
// coreutils one, asks a mount that may never answer for its figures from a child process
// of its own; its options are those of the GNU tool only.

#include <array>
#include <optional>
#include <string_view>

namespace brevanto {

enum class SystemTool {
    diskutil,
    hdiutil,
    lsof,
    pkgutil,
    flatpak,
    stat,
};

inline constexpr std::array allSystemTools{SystemTool::diskutil, SystemTool::hdiutil, SystemTool::lsof,
                                           SystemTool::pkgutil,  SystemTool::flatpak, SystemTool::stat};

/// The executable's name, the last component of its path ("diskutil").
std::string_view toolName(SystemTool tool);
/// Where the tool lives on macOS; absent when macOS has no such tool.
std::optional<std::string_view> darwinPath(SystemTool tool);
/// Where the tool lives on Linux; absent when Linux has no such tool.
std::optional<std::string_view> linuxPath(SystemTool tool);

/// The tool at exactly this path (either platform's), or nothing.
std::optional<SystemTool> systemTool(std::string_view path);

} // namespace brevanto
