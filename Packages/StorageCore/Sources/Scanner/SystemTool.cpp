/*
 * Keeps the known tools in one constant table and answers each lookup from it, by tool through
 * `row` or by path in `systemTool`. An absent path means that the platform does not have the tool.
 */
#include "Scanner/SystemTool.h"

namespace brevanto {

namespace {

struct ToolRow {
    SystemTool tool;
    std::string_view name;
    std::optional<std::string_view> darwinPath;
    std::optional<std::string_view> linuxPath;
};

// diskutil, hdiutil and pkgutil manage APFS disks, disk images and installer receipts,
// which Linux does not have.
constexpr std::array<ToolRow, 6> rows{{
    {SystemTool::diskutil, "diskutil", "/usr/sbin/diskutil", std::nullopt},
    {SystemTool::hdiutil, "hdiutil", "/usr/bin/hdiutil", std::nullopt},
    {SystemTool::lsof, "lsof", "/usr/sbin/lsof", "/usr/bin/lsof"},
    {SystemTool::pkgutil, "pkgutil", "/usr/sbin/pkgutil", std::nullopt},
    {SystemTool::flatpak, "flatpak", std::nullopt, "/usr/bin/flatpak"},
    {SystemTool::stat, "stat", std::nullopt, "/usr/bin/stat"},
}};

// A new SystemTool value needs its own row, or it would get diskutil's answers from the fallback.
const ToolRow& row(SystemTool tool) {
    for (const ToolRow& r : rows)
        if (r.tool == tool)
            return r;
    return rows.front(); // unreachable: every case has a row
}

} // namespace

std::string_view toolName(SystemTool tool) {
    return row(tool).name;
}

std::optional<std::string_view> darwinPath(SystemTool tool) {
    return row(tool).darwinPath;
}

std::optional<std::string_view> linuxPath(SystemTool tool) {
    return row(tool).linuxPath;
}

// Matches a full path of either platform, whichever one is running: "/usr/sbin/lsof" and
// "/usr/bin/lsof" both give lsof, the bare name "lsof" gives nothing.
std::optional<SystemTool> systemTool(std::string_view path) {
    for (const ToolRow& r : rows)
        if ((r.darwinPath && path == *r.darwinPath) || (r.linuxPath && path == *r.linuxPath))
            return r.tool;
    return std::nullopt;
}

} // namespace brevanto
