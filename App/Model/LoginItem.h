#pragma once
// The application's own entry among the programs the desktop starts at login, and the
// way to add or remove it. The Linux form is an XDG autostart entry; tests put a fake
// in its place.

#include "Model/TrackingModelInterface.h"

#include <QString>
#include <expected>
#include <optional>

namespace brevanto {

class LoginItem {
public:
    using Status = TrackingModelInterface::LaunchAtLoginStatus;

    virtual ~LoginItem() = default;

    /// Read from the desktop's files on each call.
    virtual Status status() const = 0;
    /// Starts this program at login (true) or stops doing so (false); the desktop's
    /// reason when the entry could not be changed.
    virtual std::expected<void, QString> setEnabled(bool enabled) = 0;
};

/// What a change of the login item left: the status read back afterwards (a failed
/// write leaves the old entry, and what counts is what the desktop will read) and, when
/// it failed, the refusal's text.
struct LoginItemChange {
    LoginItem::Status status = LoginItem::Status::notRegistered;
    std::optional<QString> problem;
};

/// Starts this program at login (true) or stops doing so (false) through `item`.
LoginItemChange changeLoginItem(LoginItem& item, bool enabled);

} // namespace brevanto
