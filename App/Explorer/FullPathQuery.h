#pragma once
// The text a Full Path search hands the index. The index matches a whole-path search
// against each item's path from its scan root's last component down ("share/doc/nodejs"
// in a scan of /usr/share), while people type or paste absolute paths, as Copy Path gives
// them ("/usr/share/doc/nodejs"). A text that reaches into the part of the path above the
// scan root has that part taken off, so that the absolute path, and every tail of it,
// finds the item; a text that lies wholly inside that part is in every item's path.

#include "StorageDomain/FileNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace brevanto::FullPathQuery {

/// What to search for in the index's paths when the user's `text` is matched against
/// whole paths of a scan with `roots`: `text` itself, or its part below the scan root.
std::string forIndex(std::string_view text, const std::vector<FileNode>& roots);

} // namespace brevanto::FullPathQuery
