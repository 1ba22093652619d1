#pragma once
// Attributes the application data in System Data to the installed applications, from one
// snapshot of the application inventory: for every support folder, cache, container, log
// and the like that an application's footprint names and that still exists, its first
// claimant in inventory order, on the strongest evidence. Reads the disk only through the
// inventory and one link-level status query per owned item; changes nothing.

#include "AppInventory/ApplicationInventory.h"
#include "SystemDataInspector/AppOwnershipSnapshot.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace brevanto::SystemDataOwnershipProvider {

/// Where the snapshot comes from: one inventory run at the given date.
using InventorySource = std::function<InventorySnapshot(Date now)>;
/// Whether an owned item still exists (a final link is not followed).
using Exists = std::function<bool(const RawPath&)>;

/// The item kinds that become owned paths: the application's data (support files,
/// caches, containers, scripts, saved state, web data, cookies, logs, tool data), not its
/// bundle, settings, jobs, helpers or packaged files.
const std::set<AssociatedItemKind>& listedKinds();

/// One inventory snapshot, now, made into owned paths. `inventory` absent: the live
/// inventory of `home` (the current user's when absent) as the Applications page reads
/// it, package receipts and ownership rules included, so that the leftovers counted here
/// are the ones that page lists. `runningBundleIdentifiers`: what the caller knows to run (on
/// Linux the lower-case executable names of the user's processes); applications with a
/// process inside their bundle are added. Never fails: what could not be read is in the
/// snapshot's problems.
AppOwnershipSnapshot read(const std::optional<RawPath>& home = std::nullopt,
                          const std::optional<std::set<std::string>>& runningBundleIdentifiers = std::nullopt,
                          const std::optional<ApplicationInventory>& inventory = std::nullopt);

/// The same over any source of inventory snapshots.
AppOwnershipSnapshot read(const InventorySource& source,
                          const std::optional<std::set<std::string>>& runningBundleIdentifiers,
                          const Exists& exists = {});

/// The owned paths of one snapshot; `exists` defaults to a link-level status query.
AppOwnershipSnapshot fromSnapshot(const InventorySnapshot& snapshot,
                                  const std::optional<std::set<std::string>>& runningBundleIdentifiers,
                                  const Exists& exists = {});

/// The problem noted when there is no home to read the live inventory of.
inline constexpr std::string_view noHomeProblem =
    "Applications could not be listed: no absolute home folder.";

} // namespace brevanto::SystemDataOwnershipProvider
