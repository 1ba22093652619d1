#pragma once
// What one run of an outside tool gave a managed-storage provider: how it ended, what it
// wrote to standard output (capped), and whether it had to be stopped.

#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <string>

namespace brevanto {

struct ProviderCommandOutput {
    /// The status of a tool that is missing, not executable or could not be started.
    static constexpr std::int32_t notStartedStatus = 127;

    /// The exit code, or the number of the signal that ended the child; -1 when it was
    /// still running when the runner stopped waiting; 127 when it could not be started.
    std::int32_t status = 0;
    /// Standard output as bytes, at most `ProviderProcessRunner::outputLimit` of them.
    std::string output{};
    bool timedOut = false;
    /// Standard error, kept apart and never parsed as output: only a tool's well-known
    /// complaints are recognised in it.
    std::string errorOutput{};

    /// What a tool that never started gives: nothing, status 127.
    static ProviderCommandOutput notStarted() { return {notStartedStatus, {}, false}; }

    /// `output` as UTF-8, every ill-formed sequence as U+FFFD; never fails.
    std::string text() const;

    bool operator==(const ProviderCommandOutput&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ProviderCommandOutput> {
    size_t operator()(const brevanto::ProviderCommandOutput& o) const noexcept {
        return brevanto::hashValues(o.status, o.output, o.timedOut, o.errorOutput);
    }
};
