/*
 * Inserts into one set under a mutex, so testing for a pair and recording it are a single step and
 * two threads cannot both win it.
 */
#include "StorageAccounting/CloneLedger.h"

#include "StorageDomain/ValueHash.h"

namespace brevanto {

size_t CloneLedger::KeyHash::operator()(const Key& k) const noexcept {
    return hashValues(k.device, k.cloneID);
}

bool CloneLedger::claim(uint64_t device, uint64_t cloneID) {
    std::lock_guard guard(lock_);
    return seen_.insert(Key{device, cloneID}).second;
}

} // namespace brevanto
