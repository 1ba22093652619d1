#pragma once
// Which installed package a file belongs to, as the system's package manager records
// it: what application discovery asks of a program it found, to learn the
// application's package, version and the top-level path that is its bundle.

#include "StorageDomain/RawPath.h"

#include <optional>
#include <string>

namespace brevanto {

struct PackageOwner {
    std::string package; // the package's identifier, as its receipt has it
    std::optional<std::string> version;
    /// The package is part of the system: essential, or of a priority the system needs.
    bool isPartOfSystem = false;
    /// The top-level path among the package's items that holds the file (the file itself
    /// where its folder is shared with other packages).
    RawPath item;

    bool operator==(const PackageOwner&) const = default;
};

class PackageOwnership {
public:
    virtual ~PackageOwnership() = default;
    /// The package that lists `path` (an absolute path without links), if any.
    virtual std::optional<PackageOwner> owner(const RawPath& path) const = 0;
    /// Whether some installed package lists exactly `path`, a folder no package owns too.
    virtual bool lists(const RawPath& path) const { return owner(path).has_value(); }
};

} // namespace brevanto
