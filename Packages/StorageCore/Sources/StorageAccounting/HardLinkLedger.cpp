/*
 * Keeps identities in a hash set behind a mutex; the insertion itself tells whether an identity is
 * new.
 */
#include "StorageAccounting/HardLinkLedger.h"

namespace brevanto {

bool HardLinkLedger::claim(const FileIdentity& identity) {
    std::lock_guard guard(lock_);
    return seen_.insert(identity).second;
}

size_t HardLinkLedger::count() const {
    std::lock_guard guard(lock_);
    return seen_.size();
}

} // namespace brevanto
