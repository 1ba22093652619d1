#pragma once
// A scan request parked until the user confirms it, because the index may not have
// room for what the scan will store.

#include "StorageDomain/ScanModels.h"
#include "StorageDomain/Uuid.h"
#include "StorageDomain/Volume.h"
#include "StorageIndex/IndexSpacePolicy.h"

#include <optional>
#include <vector>

namespace brevanto {

struct SpaceConfirmation {
    Uuid id{};                      // fresh for every request
    SpacePreflight preflight{};     // the index space policy's answer
    std::vector<ScanRoot> roots{};  // the resolved roots of the requested scan
    std::optional<Volume> volume{}; // the volume scanned; absent for a folder
    bool estimateIsUpperBound = false;

    bool operator==(const SpaceConfirmation&) const = default;
};

} // namespace brevanto
