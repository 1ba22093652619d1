#pragma once
// The walk from an authorised root down to the folder that holds an item, one plain
// name at a time by descriptor, refusing links and checking each folder against the
// identity recorded at review, so that what is finally looked at or moved is reached
// through exactly the folders that were reviewed.

#include "CleanupEngine/DirectoryHandle.h"
#include "StorageDomain/CleanupRecords.h"

#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace brevanto {

struct WalkedLocation {
    /// The folder that holds the last component (the root when there is none).
    DirectoryHandle directory;
    /// The identity of every folder opened on the way, the root first: one per component.
    std::vector<FileIdentity> ancestors;
};

/// Where and why a walk stopped; level 0 is the root, level k the folder named by the
/// k-th component.
struct WalkFailure {
    /// The folder could not be opened, or its status could not be read.
    struct OpenFailed {
        int level = 0;
        int code = 0; // errno
        bool operator==(const OpenFailed&) const = default;
    };
    /// The folder is another object than the one recorded at review.
    struct Replaced {
        int level = 0;
        bool operator==(const Replaced&) const = default;
    };

    std::variant<OpenFailed, Replaced> value;

    int level() const;
    /// The sentence shown to the user.
    std::string detail() const;
    bool operator==(const WalkFailure&) const = default;
};

/// Opens the location's root and every component but the last, comparing each folder
/// with `expected` at its level where `expected` has an entry. The last component is
/// never opened: callers ask the returned folder about it by name.
std::expected<WalkedLocation, WalkFailure> walk(const ScopedLocation& location,
                                                std::span<const FileIdentity> expected = {},
                                                FileOperations& operations = FileOperations::real());

} // namespace brevanto
