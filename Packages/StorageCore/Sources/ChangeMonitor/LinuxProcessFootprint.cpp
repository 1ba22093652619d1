// The running kernel's figure for this process: /proc/self/status.

#include "ChangeMonitor/ProcessFootprint.h"

#include <fstream>
#include <iterator>
#include <string>

namespace brevanto::ProcessFootprint {

std::optional<std::int64_t> current() {
    std::ifstream file("/proc/self/status");
    if (!file)
        return std::nullopt;
    std::string status((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return residentBytes(status);
}

} // namespace brevanto::ProcessFootprint
