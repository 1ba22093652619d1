#pragma once
// Where an application with a bundle identifier is installed and how its bundle is
// signed: what owner verification asks before it trusts that an installed application
// owns some data. Linux has neither bundle identifiers nor code signatures, so the live
// registry finds no application, reads every signature as unreadable and so leaves every
// owner unverified.

#include "AppInventory/CodeSignatureReading.h"
#include "StorageDomain/RawPath.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

class ApplicationRegistry : public CodeSignatureReading {
public:
    /// The bundle of the installed application with this identifier, if any.
    virtual std::optional<RawPath> applicationPath(std::string_view bundleIdentifier) const = 0;

    /// This system's registry.
    static std::shared_ptr<const ApplicationRegistry> live();
};

} // namespace brevanto
