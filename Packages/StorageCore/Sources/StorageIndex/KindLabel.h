#pragma once
// The kind label by which the index orders nodes ("Folder", "Link", "Other", or a
// file's upper-cased extension). The SQL function `file_kind` and the in-memory sort
// use this one implementation, so both give the same order of kinds.

#include "StorageDomain/FileNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

/// The label of a node of the kind with this raw value (file 1, directory 2, symlink 3,
/// other 4) and this name; absent for any other raw value.
std::optional<std::string> kindLabelOfRawKind(int64_t rawKind, std::string_view name);

/// A file's label: the text after the name's last "." that is not a version suffix
/// ("libcublasLt.so.13" and "kern.log.1" are "SO" and "LOG"), upper-cased without regard
/// to locale; "File" when there is no such ".", or it starts or ends the name.
std::string fileKindLabel(std::string_view name);

/// "Folder", "Link", "Other", or `fileKindLabel` of the name for a file.
std::string kindLabel(NodeKind kind, std::string_view name);

/// The label the index sorts a node by: `kindLabel` of its kind and of the folded
/// search key of its raw name, so an in-memory sort agrees with the index's kind order.
std::string indexedKind(const FileNode& node);

} // namespace brevanto
