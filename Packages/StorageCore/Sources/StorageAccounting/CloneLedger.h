#pragma once
// The clone families already seen on each device in one scan: the second full clone of
// a family on a device is a duplicate of the first. Shared like HardLinkLedger.

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace brevanto {

class CloneLedger final {
public:
    CloneLedger() = default;
    CloneLedger(const CloneLedger&) = delete;
    CloneLedger& operator=(const CloneLedger&) = delete;

    /// True for the first claim of a (device, clone identifier) pair.
    bool claim(uint64_t device, uint64_t cloneID);

private:
    struct Key {
        uint64_t device;
        uint64_t cloneID;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept;
    };

    std::mutex lock_;
    std::unordered_set<Key, KeyHash> seen_; // guarded by lock_
};

} // namespace brevanto
