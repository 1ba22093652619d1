#pragma once
// The index's space policy for tests of what a scan stores rather than of the disk that
// holds it: the free space of the machine's disk, which other work fills and empties, is
// never read, so no scan of a test is refused or stopped for it. A test that links
// StorageIndex includes it.

#include "StorageIndex/IndexSpacePolicy.h"

namespace brevanto::test {

inline IndexSpacePolicy unmeasuredIndexSpace() {
    IndexSpacePolicy space = IndexSpacePolicy::standard();
    space.availableBytes = nullptr;
    return space;
}

} // namespace brevanto::test
