// Ending the process at once with every descriptor let go, on Linux. Written with system
// calls only (no allocation, no lock): another thread may hold any lock of the C library
// at this moment, and waits for nothing here.

#include "Shell/QuitDeadline.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brevanto {

namespace {

// One record of getdents64.
struct DirectoryRecord {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

int parseDescriptor(const char* name) {
    int number = 0;
    if (*name == '\0')
        return -1;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9' || number > 100'000'000)
            return -1;
        number = number * 10 + (*name - '0');
    }
    return number;
}

} // namespace

void QuitDeadline::endProcessNow(int code) {
    // A lock held through a descriptor (flock, or the record locks SQLite keeps) is let go
    // when the descriptor is, even while a thread stuck in the kernel keeps the process
    // itself from ending. Replacing each with /dev/null rather than closing it keeps its
    // number taken: a thread still running for these microseconds cannot be handed one
    // that a database connection would then write through.
    const int empty = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (empty >= 0 && listing >= 0) {
        alignas(8) char buffer[16384];
        for (;;) {
            long read = ::syscall(SYS_getdents64, listing, buffer, sizeof buffer);
            if (read <= 0)
                break;
            for (long at = 0; at < read;) {
                const auto* record = reinterpret_cast<const DirectoryRecord*>(buffer + at);
                at += record->length;
                int fd = parseDescriptor(record->name);
                if (fd > STDERR_FILENO && fd != empty && fd != listing)
                    ::dup2(empty, fd);
            }
        }
    }
    ::_exit(code);
}

} // namespace brevanto
