// A process that holds deleted files, for the tests of the open-file inspection: it
// writes 10,000,000 bytes to "held.bin" in the folder it is given, keeps that file open as
// descriptor 3 and deletes it; maps 5,000,000 bytes of "mapped.bin" into memory, closes
// its descriptor and deletes it; and holds a memory-only file of 1,000,000 bytes beside
// them. It says "ready" once all are in place and ends when its input closes.

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

bool fill(int fd, std::size_t bytes) {
    std::vector<char> block(1 << 16, 'x');
    while (bytes > 0) {
        std::size_t part = std::min(bytes, block.size());
        ssize_t written = ::write(fd, block.data(), part);
        if (written <= 0)
            return false;
        bytes -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/held.bin";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || !fill(fd, 10'000'000))
        return 1;
    if (fd != 3) {
        if (::dup2(fd, 3) != 3)
            return 1;
        ::close(fd);
    }
    if (::unlink(path.c_str()) != 0)
        return 1;
    const std::string mappedPath = std::string(argv[1]) + "/mapped.bin";
    int mapped = ::open(mappedPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (mapped < 0 || !fill(mapped, 5'000'000))
        return 1;
    if (::mmap(nullptr, 5'000'000, PROT_READ, MAP_SHARED, mapped, 0) == MAP_FAILED)
        return 1;
    ::close(mapped);
    if (::unlink(mappedPath.c_str()) != 0)
        return 1;
    int memory = ::memfd_create("brevanto-held", 0);
    if (memory < 0 || !fill(memory, 1'000'000))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
