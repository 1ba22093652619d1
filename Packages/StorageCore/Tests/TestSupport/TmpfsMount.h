#pragma once
// A small tmpfs mounted on a folder for as long as the object lives, for the tests that
// follow the mount table; only ever made in a mount namespace of the test's own
// (OwnNamespaces.h), so nothing outside sees it.

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace brevanto::test {

class TmpfsMount {
public:
    /// Mounts a tmpfs of `size` on the folder `at`; `mounted()` says whether it could.
    explicit TmpfsMount(std::string at, const char* size = "1m")
        : at_(std::move(at)) {
        std::string options = std::string("size=") + size;
        mounted_ = ::mount("brevanto-test", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_)
            error_ = std::strerror(errno);
    }
    /// Whatever is still mounted is taken down, whether the test ended well or not.
    ~TmpfsMount() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    /// Why it could not be mounted, or unmounted.
    const std::string& error() const { return error_; }

    /// Unmounts it now; false, with the reason in `error()`, when the kernel refused.
    bool unmount() {
        if (!mounted_)
            return true;
        if (::umount2(at_.c_str(), 0) != 0) {
            error_ = std::strerror(errno);
            return false;
        }
        mounted_ = false;
        return true;
    }

private:
    std::string at_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace brevanto::test
