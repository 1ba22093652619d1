#pragma once
// File systems whose files live only in memory (and swap): a deleted file held open on
// one of them holds no disk space, so the open-file probes leave it out.

#include <string_view>

namespace brevanto {

/// By the type name the mount list gives ("tmpfs").
bool isMemoryOnlyFileSystem(std::string_view type);

} // namespace brevanto
