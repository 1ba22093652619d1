#include "Scanner/ChildProcess.h"
#include "Scanner/PlatformIO.h"
#include "SystemDataInspector/ProviderProcessRunner.h"
#include "SystemDataInspector/TrustedExecutable.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace brevanto {

namespace {

// Seconds as a duration the spawn core takes: not a number or below zero is no wait at
// all, and anything longer than a day is a day, so the deadline never overflows.
std::chrono::nanoseconds timeoutOf(double seconds) {
    constexpr double longest = 86'400;
    if (!(seconds > 0))
        return std::chrono::nanoseconds(0);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(std::min(seconds, longest)));
}

} // namespace

ProviderCommandOutput ProviderProcessRunner::run(const std::string& executable,
                                                 const std::vector<std::string>& arguments,
                                                 double timeoutSeconds) const {
    if (!TrustedExecutable::isExecutableFile(executable))
        return ProviderCommandOutput::notStarted();
    std::vector<std::string> environment;
    if (std::optional<RawPath> home = PlatformIO::homeFolder(); home && !home->containsNul())
        environment.push_back("HOME=" + home->bytes());
    auto result =
        ChildProcess::run(executable, arguments, timeoutOf(timeoutSeconds), outputLimit, environment);
    if (!result)
        return ProviderCommandOutput::notStarted();
    return ProviderCommandOutput{result->status, std::move(result->output), result->timedOut,
                                 std::move(result->errorOutput)};
}

} // namespace brevanto
