#pragma once
// The runner the providers use on the real machine, on the scanner's spawn core: the
// child gets an argument vector and no shell, /dev/null as standard input, exactly LANG=C,
// LC_ALL=C and HOME as its environment (no PATH), its own process group, and after the
// time-out SIGTERM, two seconds' grace, then SIGKILL for the whole group; when the tool
// ends, on time or not, whatever it left running in its group is killed; it is always
// reaped. Standard error is read apart and dropped, so a tool's warnings never reach a
// parser. A call blocks for at most the time-out plus about three seconds.

#include "SystemDataInspector/ProviderCommandRunning.h"

#include <cstdint>

namespace brevanto {

class ProviderProcessRunner final : public ProviderCommandRunning {
public:
    /// What is kept of standard output; the rest is read and thrown away, so the child
    /// never blocks on a full pipe.
    static constexpr std::int64_t outputLimit = 4'194'304;

    /// HOME is this process's home folder ($HOME, else the user database's), not the
    /// environment's `home`: the tool reads its own configuration from there. Without
    /// an absolute home the child gets no HOME.
    ProviderCommandOutput run(const std::string& executable, const std::vector<std::string>& arguments,
                              double timeoutSeconds) const override;
};

} // namespace brevanto
