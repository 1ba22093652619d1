// Linux desktops keep no registry of running applications that maps a process to an
// application with a name, an icon and a quit request: the registry is empty, and every
// process is stopped by its signal.

#include "Monitor/RunningApplications.h"

namespace brevanto {

namespace {

class NoRunningApplications final : public RunningApplications {
public:
    std::optional<RunningApplication> application(std::int32_t) const override { return std::nullopt; }
    bool requestQuit(std::int32_t) override { return false; }
};

} // namespace

std::shared_ptr<RunningApplications> RunningApplications::system() {
    static const auto none = std::make_shared<NoRunningApplications>();
    return none;
}

} // namespace brevanto
