// A FUSE file system that stops answering, for the tests of what must not wait on a
// stalled mount: it speaks the kernel's protocol on /dev/fuse itself (no library), and
// serves a folder holding one small file, "file", until it is told to stall. From then on it keeps taking the
// kernel's requests and answers none, as a network file system's daemon does whose
// server went away: a request it took can then no longer be withdrawn, and a thread that
// made it waits in the kernel, deaf even to SIGKILL, until the daemon ends.
//
//     stalling-fuse MOUNTPOINT [--type fuse.NAME] [--stalled] [--answer-statfs]
//
// With --answer-statfs it answers the file system's figures (STATFS) even while stalled,
// as a daemon does that keeps them at hand while every lookup, attribute read and
// listing waits on a server that went away: a guard that only asks for the figures
// finds it answering.
//
// It mounts MOUNTPOINT itself (the caller needs the right to mount: a mount namespace of
// its own), prints "ready" once the kernel has the connection, and then reads commands
// on standard input: "stall" stops answering, "answer" answers again (the requests held
// meanwhile too). Every request it holds is reported on standard output as "held " and
// the operation's number. At the end of standard input it unmounts and ends, which
// fails every request still waiting with ENOTCONN.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t maxWrite = 64 * 1024;
constexpr std::size_t bufferSize = maxWrite + 64 * 1024;

int device = -1;
bool stalled = false;
bool answersStatfs = false;
std::deque<std::vector<char>> held;

void reply(std::uint64_t unique, int error, const void* body, std::size_t length) {
    fuse_out_header header{};
    header.len = static_cast<std::uint32_t>(sizeof header + length);
    header.error = -error;
    header.unique = unique;
    std::vector<char> out(sizeof header + length);
    std::memcpy(out.data(), &header, sizeof header);
    if (length)
        std::memcpy(out.data() + sizeof header, body, length);
    // A request the kernel gave up on (its caller was interrupted) is answered with ENOENT:
    // nothing to do about it.
    (void)!::write(device, out.data(), out.size());
}

constexpr std::uint64_t fileID = 2;
constexpr char fileName[] = "file";
constexpr char fileContent[] = "held on a FUSE file system\n";

fuse_attr fileAttributes() {
    fuse_attr attr{};
    attr.ino = fileID;
    attr.mode = S_IFREG | 0644;
    attr.nlink = 1;
    attr.size = sizeof fileContent - 1;
    attr.blocks = 8;
    attr.uid = ::geteuid();
    attr.gid = ::getegid();
    attr.blksize = 4096;
    return attr;
}

fuse_attr rootAttributes() {
    fuse_attr attr{};
    attr.ino = FUSE_ROOT_ID;
    attr.mode = S_IFDIR | 0755;
    attr.nlink = 2;
    attr.uid = ::geteuid();
    attr.gid = ::getegid();
    attr.blksize = 4096;
    return attr;
}

void answer(const std::vector<char>& request) {
    fuse_in_header in{};
    std::memcpy(&in, request.data(), sizeof in);
    const char* body = request.data() + sizeof in;
    switch (in.opcode) {
    case FUSE_INIT: {
        fuse_init_in init{};
        std::memcpy(&init, body, std::min(sizeof init, request.size() - sizeof in));
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = std::min<std::uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
        out.max_readahead = init.max_readahead;
        out.max_write = maxWrite;
        out.time_gran = 1;
        out.max_background = 16;
        out.congestion_threshold = 12;
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_GETATTR: {
        if (in.nodeid != FUSE_ROOT_ID && in.nodeid != fileID)
            return reply(in.unique, ENOENT, nullptr, 0);
        fuse_attr_out out{};
        out.attr = in.nodeid == fileID ? fileAttributes() : rootAttributes();
        // Not kept: every plain stat asks again, as with a daemon that times its cache out.
        out.attr_valid = 0;
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_LOOKUP: {
        if (in.nodeid != FUSE_ROOT_ID || std::strcmp(body, fileName) != 0)
            return reply(in.unique, ENOENT, nullptr, 0);
        fuse_entry_out out{};
        out.nodeid = fileID;
        out.generation = 1;
        out.attr = fileAttributes();
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_OPEN: {
        fuse_open_out out{};
        out.fh = 2;
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_READ: {
        fuse_read_in read{};
        std::memcpy(&read, body, std::min(sizeof read, request.size() - sizeof in));
        const std::size_t length = sizeof fileContent - 1;
        const std::size_t from = std::min<std::size_t>(read.offset, length);
        return reply(in.unique, 0, fileContent + from, std::min<std::size_t>(read.size, length - from));
    }
    case FUSE_OPENDIR: {
        fuse_open_out out{};
        out.fh = 1;
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_READDIR:
    case FUSE_READDIRPLUS:
        return reply(in.unique, 0, nullptr, 0);
    case FUSE_RELEASEDIR:
    case FUSE_RELEASE:
    case FUSE_ACCESS:
    case FUSE_FLUSH:
        return reply(in.unique, 0, nullptr, 0);
    case FUSE_STATFS: {
        fuse_statfs_out out{};
        out.st.blocks = 1 << 20;
        out.st.bfree = 1 << 19;
        out.st.bavail = 1 << 19;
        out.st.files = 1000;
        out.st.ffree = 900;
        out.st.bsize = 4096;
        out.st.frsize = 4096;
        out.st.namelen = 255;
        return reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
        return; // no answer is expected
    default:
        return reply(in.unique, ENOSYS, nullptr, 0);
    }
}

bool isInit(const std::vector<char>& request) {
    fuse_in_header in{};
    std::memcpy(&in, request.data(), sizeof in);
    return in.opcode == FUSE_INIT;
}

/// Answered even while stalled.
bool isAlwaysAnswered(const std::vector<char>& request) {
    fuse_in_header in{};
    std::memcpy(&in, request.data(), sizeof in);
    return in.opcode == FUSE_INIT || (answersStatfs && in.opcode == FUSE_STATFS);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: stalling-fuse MOUNTPOINT [--type fuse.NAME] [--stalled] [--answer-statfs]\n");
        return 2;
    }
    const char* mountPoint = argv[1];
    std::string type = "fuse.stallfs";
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc)
            type = argv[++i];
        else if (std::strcmp(argv[i], "--stalled") == 0)
            stalled = true;
        else if (std::strcmp(argv[i], "--answer-statfs") == 0)
            answersStatfs = true;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        std::fprintf(stderr, "/dev/fuse: %s\n", std::strerror(errno));
        return 3;
    }
    const std::string options = "fd=" + std::to_string(device) +
                                ",rootmode=40755,user_id=" + std::to_string(::geteuid()) +
                                ",group_id=" + std::to_string(::getegid());
    if (::mount("stalling-fuse", mountPoint, type.c_str(), MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        std::fprintf(stderr, "mount %s: %s\n", mountPoint, std::strerror(errno));
        return 4;
    }

    std::vector<char> buffer(bufferSize);
    std::string commands;
    bool initialised = false;
    for (;;) {
        pollfd fds[2] = {{device, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents) {
            char chunk[256];
            ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got <= 0)
                break;
            commands.append(chunk, static_cast<std::size_t>(got));
            for (std::size_t end; (end = commands.find('\n')) != std::string::npos;) {
                std::string command = commands.substr(0, end);
                commands.erase(0, end + 1);
                if (command == "stall") {
                    stalled = true;
                } else if (command == "answer") {
                    stalled = false;
                    for (const std::vector<char>& request : held)
                        answer(request);
                    held.clear();
                }
                std::printf("%s\n", command.c_str());
            }
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            break;
        if (fds[0].revents & POLLIN) {
            ssize_t got = ::read(device, buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == ENOENT)
                    continue;
                break; // ENODEV: unmounted
            }
            std::vector<char> request(buffer.data(), buffer.data() + got);
            if (static_cast<std::size_t>(got) < sizeof(fuse_in_header))
                continue;
            if (stalled && !isAlwaysAnswered(request)) {
                fuse_in_header in{};
                std::memcpy(&in, request.data(), sizeof in);
                if (in.opcode != FUSE_FORGET && in.opcode != FUSE_BATCH_FORGET &&
                    in.opcode != FUSE_INTERRUPT) {
                    held.push_back(std::move(request));
                    std::printf("held %u\n", in.opcode);
                }
                continue;
            }
            answer(request);
            if (!initialised && isInit(request)) {
                initialised = true;
                std::printf("ready\n");
            }
        }
    }
    ::umount2(mountPoint, MNT_DETACH);
    ::close(device);
    return 0;
}
