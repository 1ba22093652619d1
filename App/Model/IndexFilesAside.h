#pragma once
// An index that cannot be opened is put aside, never deleted: its database and journal
// files get new names beside it, and a fresh index can be made at the old name.

#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/IndexError.h"

#include <expected>

namespace brevanto::IndexFilesAside {

/// Renames "<database>", "<database>-wal" and "<database>-shm" (those that exist) to
/// "<database>.aside-<UTC date and time>" with the same endings, without replacing
/// anything, while holding the index's lock: refused when another holder has the index.
/// Either all are moved or, as far as the system allows, none. The new name of the
/// database.
std::expected<RawPath, IndexError> move(const RawPath& database, Date now);

} // namespace brevanto::IndexFilesAside
