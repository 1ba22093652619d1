#pragma once
// How a managed-storage provider runs an outside tool: by its path and an argument
// vector, never through a shell, bounded by a time-out. A fake stands in for the real
// runner in tests.

#include "SystemDataInspector/ProviderCommandOutput.h"

#include <string>
#include <vector>

namespace brevanto {

class ProviderCommandRunning {
public:
    virtual ~ProviderCommandRunning() = default;
    /// Blocks the calling thread; every failure (a missing tool, a time-out) is in the
    /// returned record, nothing throws.
    virtual ProviderCommandOutput run(const std::string& executable,
                                      const std::vector<std::string>& arguments,
                                      double timeoutSeconds) const = 0;
};

} // namespace brevanto
