#pragma once
// Where the space the system calls System Data sits: the catalogue of well-known
// locations, the one that holds a path (the deepest), the facts that decide a cleanup
// verdict and the verdict itself, and the System Data group and storage-settings
// category of any path. Pure functions over constant catalogues.

#include "StorageAccounting/DispositionFacts.h"
#include "StorageAccounting/SystemDataLocation.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SpaceCategory.h"
#include "StorageDomain/SystemDataModels.h"

#include <optional>
#include <span>

namespace brevanto::SystemDataClassifier {

/// The 97 locations of macOS, in order: an earlier row wins a tie.
std::span<const SystemDataLocation> darwinCatalog();
/// The locations of a Linux system, the home folder's tool folders as macOS has them.
std::span<const SystemDataLocation> linuxCatalog();
/// The catalogue of the running platform.
std::span<const SystemDataLocation> catalog();

/// The deepest location of the catalogue that holds the path, the earlier on a tie;
/// null when none does. The row lives as long as the program.
const SystemDataLocation* location(const RawPath& path, const RawPath& homeFolder,
                                   std::span<const SystemDataLocation> rows = catalog());
/// The facts of a location, given whether it can be read and whether it is in use.
DispositionFacts facts(const SystemDataLocation& location, bool isInaccessible, std::optional<bool> isInUse);
/// The cleanup verdict; the first rule that applies decides.
CleanupDisposition disposition(const DispositionFacts& facts);
/// The System Data group of a path, by its space category.
SystemDataCategory group(const RawPath& path);
/// The same with `home` placed as a home wherever it lies (a guest's home under /tmp).
SystemDataCategory group(const RawPath& path, const RawPath& home);
/// The storage-settings category a space category is counted under.
AppleCategoryHint appleCategory(SpaceCategory category);
/// The path without a leading data volume root: the same place as seen from "/".
RawPath firmlinked(const RawPath& path);

} // namespace brevanto::SystemDataClassifier
