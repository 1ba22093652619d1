#pragma once
// What a folder holds of what the protected-path policy refuses, where its names alone
// cannot tell: an application's own home (a Flatpak application's folder, a snap's) and
// the folders on the way to one hold credentials only when the application keeps them
// there. Only the folders the policy's rows lead through are listed, so the look costs
// a few listings, not a walk of the tree.

#include "CleanupEngine/FileOperations.h"
#include "CleanupEngine/MutationScope.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "StorageDomain/CleanupRecords.h"

namespace brevanto {

/// Why a folder whose insides could not all be checked is refused.
inline constexpr std::string_view unverifiedContents = "This folder contains protected or unverified data.";

/// Allowed when nothing below the folder at `location` is refused; else the denial of a
/// folder that holds what is (`holdsProtected`), also when a folder on the way cannot be
/// listed.
PolicyVerdict protectedInside(const ProtectedPathPolicy& policy, const ScopedLocation& location,
                              AuthorizedRoot::Kind rootKind,
                              FileOperations& operations = FileOperations::real());

} // namespace brevanto
