/*
 * Gives a test a fresh temporary folder and builds files, folders and links in it by paths
 * relative to its root. Each maker first creates the missing parent folders, then returns the
 * absolute path of what it made; a failed system call that it checks becomes a std::runtime_error.
 * The destructor walks the tree twice to remove it, and does so without reporting errors.
 */
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto::test {

namespace {

// Reads errno, so it has to follow the failing call before anything else can change it.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// remove takes a folder only when it is empty, so this callback relies on a walk that visits the
// contents first.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // Folders a test made unreadable must be opened again to be removed.
    ::chmod(path, 0700);
    return ::remove(path) == 0 || errno == ENOENT ? 0 : 0;
}

int unlockEntry(const char* path, const struct stat* st, int type, struct FTW*) {
    if (type == FTW_D || type == FTW_DNR || (st && S_ISDIR(st->st_mode)))
        ::chmod(path, 0700);
    // Anything but 0 would end the nftw walk here.
    return 0;
}

// Creates each folder above the last component, which is left to the caller: for "/tmp/t/a/b" it
// tries "/tmp", "/tmp/t" and "/tmp/t/a". Starting at 1 skips the leading slash, which would give
// an empty prefix.
void makeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            fail("mkdir " + prefix);
    }
}

} // namespace

TempTree::TempTree() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/brevanto-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data()))
        fail("mkdtemp");
    // Symbolic links in the temporary path are resolved, so that root_ matches paths the kernel
    // reports for the same folder.
    char* real = ::realpath(pattern.c_str(), nullptr);
    root_ = real ? real : pattern;
    std::free(real);
}

TempTree::~TempTree() {
    // Pre-order pass first so unreadable folders become readable, then remove depth first.
    ::nftw(root_.c_str(), unlockEntry, 16, FTW_PHYS);
    ::nftw(root_.c_str(), removeEntry, 16, FTW_PHYS | FTW_DEPTH);
}

std::string TempTree::path(std::string_view relative) const {
    if (relative.empty())
        return root_;
    return root_ + "/" + std::string(relative);
}

std::string TempTree::makeDirectory(std::string_view relative, unsigned mode) const {
    std::string p = path(relative);
    makeParents(p);
    // An existing folder is accepted, and it takes on the requested mode as well. The chmod is
    // needed because mkdir applies the umask: 0777 under a umask of 022 would become 0755.
    if (::mkdir(p.c_str(), mode) != 0 && errno != EEXIST)
        fail("mkdir " + p);
    ::chmod(p.c_str(), mode);
    return p;
}

std::string TempTree::writeFile(std::string_view relative, std::string_view contents) const {
    std::string p = path(relative);
    makeParents(p);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("open " + p);
    size_t done = 0;
    // write may take only part of the data, so the loop goes on from what is done. Empty contents
    // skip it and leave an empty file.
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0) {
            ::close(fd);
            fail("write " + p);
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return p;
}

std::string TempTree::makeSparseFile(std::string_view relative, long long size) const {
    std::string p = writeFile(relative);
    // Extending the empty file this way sets its size without writing data, so even a huge size
    // needs hardly any disk space where the file system supports holes.
    if (::truncate(p.c_str(), size) != 0)
        fail("truncate " + p);
    return p;
}

std::string TempTree::makeSymlink(std::string_view relative, std::string_view target) const {
    std::string p = path(relative);
    makeParents(p);
    // The target is stored as given, neither placed under the root nor checked, so links that are
    // relative or lead nowhere can be made.
    if (::symlink(std::string(target).c_str(), p.c_str()) != 0)
        fail("symlink " + p);
    return p;
}

std::string TempTree::makeHardLink(std::string_view existingRelative, std::string_view relative) const {
    std::string p = path(relative);
    makeParents(p);
    // Both names are relative to the root. The first must exist already, and the second must not.
    if (::link(path(existingRelative).c_str(), p.c_str()) != 0)
        fail("link " + p);
    return p;
}

} // namespace brevanto::test
