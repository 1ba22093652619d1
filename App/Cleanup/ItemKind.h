#pragma once
// What lies at a path now, as the review shows it beside an item the planner refused: a
// folder, a link or anything else, never following a link. Blocking: read off the GUI
// thread, with the plan.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <optional>

namespace brevanto::ItemKind {

/// Absent when nothing can be looked at there.
std::optional<NodeKind> at(const RawPath& path);

} // namespace brevanto::ItemKind
