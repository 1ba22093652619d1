#pragma once
// The process's umask set for the life of one scope, for tests of the modes of new files.

#include <sys/stat.h>

namespace brevanto::test {

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask)
        : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

} // namespace brevanto::test
