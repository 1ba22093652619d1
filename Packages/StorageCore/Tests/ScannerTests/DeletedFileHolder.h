#pragma once
// A child process that holds a deleted file open on two descriptors, and a memfd, until
// the test ends: what the open-file probes are there to find (and the memfd what they
// must leave out, since no disk holds it).

#include "TestSupport/TempTree.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace brevanto::test {

class DeletedFileHolder {
public:
    static constexpr int firstDescriptor = 5;
    static constexpr int secondDescriptor = 9;
    static constexpr int memfdDescriptor = 7;
    static constexpr const char* command = "brvhold";

    /// `contents` go into the file before it is deleted; it lives in `tree`.
    DeletedFileHolder(const TempTree& tree, const std::string& contents) {
        path_ = tree.writeFile("held", contents);
        int file = ::open(path_.c_str(), O_RDONLY);
        int memory = ::memfd_create("brvmem", 0);
        int ready[2];
        if (file < 0 || memory < 0 || ::pipe(ready) != 0 || ::pipe(release_) != 0)
            throw std::runtime_error("cannot set up the holder");
        // Out of the way of the numbers the child puts its descriptors on.
        for (int* fd : {&file, &memory, &ready[0], &ready[1], &release_[0], &release_[1]})
            *fd = aboveDescriptorsInUse(*fd);
        if (::write(memory, "memory", 6) != 6)
            throw std::runtime_error("cannot fill the memfd");
        struct stat st {};
        ::fstat(file, &st);
        identity_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        ::unlink(path_.c_str());
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls from here: the child of a threaded test process.
            ::prctl(PR_SET_NAME, command);
            ::dup2(file, firstDescriptor);
            ::dup2(file, secondDescriptor);
            ::dup2(memory, memfdDescriptor);
            ::close(file);
            ::close(memory);
            ::close(release_[1]);
            char byte = 1;
            (void)::write(ready[1], &byte, 1);
            (void)::read(release_[0], &byte, 1); // until the test lets go
            ::_exit(0);
        }
        ::close(file);
        ::close(memory);
        ::close(ready[1]);
        ::close(release_[0]);
        char byte = 0;
        if (pid_ < 0 || ::read(ready[0], &byte, 1) != 1)
            throw std::runtime_error("the holder did not start");
        ::close(ready[0]);
    }
    ~DeletedFileHolder() {
        ::close(release_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    DeletedFileHolder(const DeletedFileHolder&) = delete;
    DeletedFileHolder& operator=(const DeletedFileHolder&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& path() const { return path_; }
    /// The deleted file's device and inode.
    std::pair<uint64_t, uint64_t> identity() const { return identity_; }

private:
    static int aboveDescriptorsInUse(int fd) {
        int moved = ::fcntl(fd, F_DUPFD, 32);
        ::close(fd);
        return moved;
    }

    std::string path_;
    std::pair<uint64_t, uint64_t> identity_;
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
};

} // namespace brevanto::test
