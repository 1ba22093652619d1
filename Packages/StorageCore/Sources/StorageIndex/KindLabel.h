#pragma once
// The kind label by which the index orders nodes ("Folder", "Link", "Other", or a
// file's upper-cased extension). The SQL function `file_kind` and the in-memory sort
// use this one implementation, so both give the same order of kinds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

/// The label of a node of the kind with this raw value (file 1, directory 2, symlink 3,
/// other 4) and this name; absent for any other raw value.
std::optional<std::string> kindLabelOfRawKind(int64_t rawKind, std::string_view name);

/// A file's label: the text after the name's last ".", upper-cased without regard to
/// locale; "File" when there is no ".", or the last "." starts or ends the name.
std::string fileKindLabel(std::string_view name);

} // namespace brevanto
