#include "Scanner/ListingProgress.h"

namespace brevanto::ListingProgress {
namespace {
thread_local std::atomic<std::uint64_t>* activeCounter = nullptr;
}

void entriesRead(std::uint64_t count) noexcept {
    if (activeCounter)
        activeCounter->fetch_add(count, std::memory_order_relaxed);
}

Scope::Scope(std::atomic<std::uint64_t>& counter) noexcept
    : previous_(activeCounter) {
    activeCounter = &counter;
}

Scope::~Scope() {
    activeCounter = previous_;
}

} // namespace brevanto::ListingProgress
