#pragma once
// File systems whose files live only in memory (and swap): a deleted file held open on
// one of them holds no disk space, so the open-file probes leave it out.

#include <string_view>

namespace brevanto {

/// By the type name the mount list gives ("tmpfs").
bool isMemoryOnlyFileSystem(std::string_view type);

/// By statfs's f_type; memfd files and System V shared memory are on such a file
/// system too, one the mount list does not show.
bool isMemoryOnlyFileSystem(long magic);

} // namespace brevanto
