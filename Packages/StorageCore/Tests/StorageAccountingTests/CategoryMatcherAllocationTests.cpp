// Proves that placing a child allocates nothing, by counting every allocation made
// through the global operator new of this test executable.

#include "StorageAccounting/CategoryMatcher.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <string>

namespace {
thread_local long allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The library's temporary buffers (stable sorting) come from the non-throwing forms and
// go back through the sized delete below: every form that frees with std::free must take
// its memory from std::malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace brevanto {

TEST(CategoryMatcherAllocation, CountingSeesOrdinaryAllocations) {
    long before = allocations;
    auto text = std::make_unique<std::string>(200, 'x');
    EXPECT_GT(allocations, before);
}

TEST(CategoryMatcherAllocation, ChildLookupAllocatesNothing) {
    const CategoryMatcher& m = CategoryMatcher::standard();
    const CategoryMatcher::Position root = m.position(RawPath("/"));
    const CategoryMatcher::Position home = m.position(RawPath("/home"));
    const CategoryMatcher::Position outside{SpaceCategory::media, nullptr};
    // Long names too: a lookup that built a key would have to allocate for these.
    const std::string longName(300, 'n');
    const std::string_view names[] = {"var", "home", "nothing-here", longName, "", ".cache", "log"};

    long before = allocations;
    int found = 0;
    for (int round = 0; round < 1000; ++round)
        for (std::string_view name : names) {
            CategoryMatcher::Position a = m.child(root, name);
            CategoryMatcher::Position b = m.child(home, name);
            CategoryMatcher::Position c = m.child(b, name);
            CategoryMatcher::Position d = m.child(outside, name);
            found += (a.node != nullptr) + (b.node != nullptr) + (c.node != nullptr) + (d.node != nullptr);
        }
    long during = allocations - before;
    EXPECT_EQ(during, 0);
    EXPECT_GT(found, 0);
}

} // namespace brevanto
