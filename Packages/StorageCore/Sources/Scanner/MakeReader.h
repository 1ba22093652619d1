#pragma once
// The directory reader of a kind, on the running kernel.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <memory>

namespace brevanto {

std::unique_ptr<DirectoryReading> makeReader(DirectoryReaderKind kind);

} // namespace brevanto
