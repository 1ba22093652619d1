#pragma once
// The desktop's registry of running applications, asked by process number: an
// application's name and icon, whether it is an ordinary windowed one, and a polite
// request to quit, as its own Quit command would. Linux keeps no such registry: there the
// registry knows no application, so the monitor shows process names only and an unforced
// stop is SIGTERM.

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace brevanto {

struct RunningApplication {
    /// The name the desktop shows for it, in the user's language.
    QString name;
    /// Absent for a helper that is not a packaged application.
    std::optional<QString> bundleIdentifier;
    /// An ordinary application with windows and a menu, not a background agent.
    bool isRegular = false;
    /// Null when it has none.
    QImage icon;
};

class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    /// The running application that is the process `pid`, if any.
    virtual std::optional<RunningApplication> application(std::int32_t pid) const = 0;
    /// Asks the application `pid` to quit itself; whether the request was taken. No
    /// signal is sent.
    virtual bool requestQuit(std::int32_t pid) = 0;

    /// The running desktop's registry.
    static std::shared_ptr<RunningApplications> system();
};

} // namespace brevanto
