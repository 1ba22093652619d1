// Builds a deterministic synthetic tree for scan benchmarks: skewed fan-out with a few
// very large folders, realistic names, about 5 % hidden entries, some hard and symbolic
// links, and heavy-tailed file sizes. Files are sparse (truncated), so the tree costs
// inodes rather than gigabytes.
//
//   make-tree DIR N [SEED]
//   make-tree --flat DIR N [SEED] # N entries of the same kinds, all in DIR itself
//   make-tree --chain DIR DEPTH   # DEPTH nested folders "d", each with a 100-byte file
//   make-tree --hostile DIR       # what trips walkers up: see makeHostile

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

/// SplitMix64: tiny, fast and the same on every platform and standard library.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    bool chance(double p) { return unit() < p; }
};

struct Folder {
    int depth = 0;
    std::string path; // relative to the tree's root, "" for the root itself
};

/// A folder's entry `name` as a path relative to the tree's root. Folders are reached
/// through the root's descriptor rather than one descriptor each, so a tree of any size
/// stays inside the descriptor limit.
std::string inside(const Folder& folder, const std::string& name) {
    return folder.path.empty() ? name : folder.path + "/" + name;
}

const char* const syllables[] = {"ka", "lo",  "mi",  "ra", "to",  "ven", "dor", "sil",
                                 "ex", "pro", "na",  "qu", "bel", "zu",  "ti",  "mar",
                                 "on", "sa",  "lin", "ux", "cor", "de",  "fi",  "gra"};
// Accented, wide and non-Latin pieces, so some names need the full search-key folding.
const char* const foreignSyllables[] = {"\xC3\xA9t\xC3\xA9",
                                        "m\xC3\xBCl",
                                        "stra\xC3\x9F",
                                        "\xC3\x85ngstr",
                                        "\xEF\xBC\xA1\xEF\xBC\xA2",
                                        "\xE6\x97\xA5\xE6\x9C\xAC",
                                        "\xD0\xB4\xD0\xBE\xD0\xBC",
                                        "Caf\xC3\xA9"};
const char* const extensions[] = {"",     ".txt", ".jpg", ".png", ".mp4", ".json", ".c",      ".h",   ".py",
                                  ".js",  ".so",  ".o",   ".log", ".pdf", ".zip",  ".tar.gz", ".dat", ".html",
                                  ".css", ".mp3", ".cpp", ".rs",  ".md",  ".db",   ".svg"};

std::string base36(std::uint64_t v) {
    std::string s;
    do {
        s.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[v % 36]);
        v /= 36;
    } while (v);
    return s;
}

std::string makeName(Random& r, std::uint64_t serial, bool isFolder) {
    std::string name;
    if (r.chance(0.05))
        name.push_back('.');
    int parts = 1 + static_cast<int>(r.below(4));
    for (int i = 0; i < parts; ++i) {
        if (i > 0 && r.chance(0.3))
            name.push_back(r.chance(0.5) ? '-' : '_');
        if (r.chance(0.01))
            name += foreignSyllables[r.below(std::size(foreignSyllables))];
        else
            name += syllables[r.below(std::size(syllables))];
    }
    name.push_back('_');
    name += base36(serial); // keeps names unique within a folder
    if (!isFolder)
        name += extensions[r.below(std::size(extensions))];
    return name;
}

/// Pareto-distributed sizes: most files small, a few very large.
std::int64_t makeSize(Random& r) {
    if (r.chance(0.08))
        return 0;
    double alpha = 1.15, xmin = 700;
    double size = xmin / std::pow(1.0 - r.unit(), 1.0 / alpha);
    return static_cast<std::int64_t>(std::min(size, 256.0 * 1024 * 1024 * 1024));
}

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "make-tree: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

/// Creates `root` (or takes it when it exists and is empty) and opens it.
int openEmptyRoot(const std::string& root) {
    if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST)
        die("mkdir " + root);
    int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (rootFd < 0)
        die("open " + root);
    // Refuse to write into a folder that already holds something.
    if (DIR* d = ::fdopendir(::dup(rootFd))) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                std::fprintf(stderr, "make-tree: %s is not empty\n", root.c_str());
                std::exit(1);
            }
        ::closedir(d);
    }
    return rootFd;
}

/// A chain of nested folders far past PATH_MAX, made relative to each parent's
/// descriptor, since no path call could reach its bottom.
int makeChain(const std::string& root, std::int64_t depth) {
    int parent = openEmptyRoot(root);
    const std::string contents(100, 'x');
    for (std::int64_t level = 0; level < depth; ++level) {
        if (::mkdirat(parent, "d", 0755) != 0)
            die("mkdir at depth " + std::to_string(level));
        int folder = ::openat(parent, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (folder < 0)
            die("open at depth " + std::to_string(level));
        ::close(parent);
        parent = folder;
        int file = ::openat(parent, "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0 ||
            ::write(file, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
            die("file at depth " + std::to_string(level));
        ::close(file);
    }
    ::close(parent);
    std::printf("{\"entries\":%lld,\"directories\":%lld,\"files\":%lld,\"logical_bytes\":%lld}\n",
                static_cast<long long>(2 * depth), static_cast<long long>(depth),
                static_cast<long long>(depth), static_cast<long long>(100 * depth));
    return 0;
}

/// Writes `size` bytes of `c` into a new file at `path` below `at`.
void writeFileAt(int at, const std::string& path, std::size_t size, char c = 'h') {
    int fd = ::openat(at, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        die("create " + path);
    std::string data(size, c);
    if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
        die("write " + path);
    ::close(fd);
}

void mkdirAt(int at, const std::string& path, mode_t mode = 0755) {
    if (::mkdirat(at, path.c_str(), mode) != 0)
        die("mkdir " + path);
}

/// A tree of what trips walkers up, for checking a scan against find and du: a chain of
/// 10,000 folders (paths five times PATH_MAX long), a folder of 50,000 entries (listed in
/// parts), files, symbolic links and a named pipe with several names each in different
/// folders, names that are not UTF-8 or hold newlines, 255-byte names, empty, sparse and
/// unreadable objects, links that dangle or go round in a loop, a link to a folder and a
/// socket.
int makeHostile(const std::string& root) {
    int rootFd = openEmptyRoot(root);
    std::int64_t entries = 0;

    // The deep chain, with a file at every level.
    mkdirAt(rootFd, "deep");
    int parent = ::openat(rootFd, "deep", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (parent < 0)
        die("open deep");
    for (int level = 0; level < 10000; ++level) {
        mkdirAt(parent, "d");
        int folder = ::openat(parent, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (folder < 0)
            die("open at depth " + std::to_string(level));
        ::close(parent);
        parent = folder;
        writeFileAt(parent, "f", 100 + static_cast<std::size_t>(level % 5000));
        entries += 2;
    }
    ::close(parent);

    // A large folder, with some of its files linked from elsewhere.
    Random r{7};
    mkdirAt(rootFd, "large");
    for (int i = 0; i < 50000; ++i) {
        std::string name = "large/" + makeName(r, static_cast<std::uint64_t>(i), false);
        if (i % 97 == 0)
            writeFileAt(rootFd, name, 1 + static_cast<std::size_t>(i % 9000));
        else {
            int fd = ::openat(rootFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ::ftruncate(fd, makeSize(r)) != 0)
                die("create " + name);
            ::close(fd);
        }
        if (i % 1000 == 0 &&
            ::linkat(rootFd, name.c_str(), rootFd, ("large-link-" + std::to_string(i)).c_str(), 0) != 0)
            die("link " + name);
    }
    entries += 50000 + 50;

    // Several names for one file, one link, one pipe, across folders.
    for (const char* folder : {"x", "y", "x/z"})
        mkdirAt(rootFd, folder);
    writeFileAt(rootFd, "x/linked", 20000);
    if (::symlinkat(std::string(300, 't').c_str(), rootFd, "x/sym") != 0 ||
        ::mkfifoat(rootFd, "x/pipe", 0600) != 0)
        die("link or pipe");
    for (const char* from : {"x/linked", "x/sym", "x/pipe"})
        for (const char* folder : {"y", "x/z"})
            if (::linkat(rootFd, from, rootFd,
                         (std::string(folder) + "/" + (std::strrchr(from, '/') + 1)).c_str(), 0) != 0)
                die("link " + std::string(from));
    entries += 3 + 6;

    // Names: not UTF-8, a newline, 255 bytes, a leading dash, spaces, only dots.
    mkdirAt(rootFd, "names");
    const std::string names[] = {"bad\xff\xfe", "new\nline",    std::string(255, 'n'),
                                 "-rf",         " spaced out ", "...",
                                 "\xc3\x28",    "tab\tname"};
    for (const std::string& name : names) {
        writeFileAt(rootFd, "names/" + name, 10 + name.size());
        std::string folder = "names/dir " + name.substr(0, 200);
        mkdirAt(rootFd, folder);
        writeFileAt(rootFd, folder + "/inside", 33);
        entries += 3;
    }

    // Empty, sparse and unreadable objects, dangling and looping links, a socket.
    mkdirAt(rootFd, "odd");
    mkdirAt(rootFd, "odd/empty");
    writeFileAt(rootFd, "odd/zero", 0);
    int sparse = ::openat(rootFd, "odd/sparse", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (sparse < 0 || ::ftruncate(sparse, 1LL << 40) != 0 || ::pwrite(sparse, "end", 3, (1LL << 40) - 3) != 3)
        die("sparse");
    ::close(sparse);
    mkdirAt(rootFd, "odd/closed");
    writeFileAt(rootFd, "odd/closed/kept", 5000);
    writeFileAt(rootFd, "odd/unreadable", 7000);
    if (::fchmodat(rootFd, "odd/unreadable", 0, 0) != 0 || ::fchmodat(rootFd, "odd/closed", 0, 0) != 0)
        die("chmod");
    if (::symlinkat("/nonexistent", rootFd, "odd/dangling") != 0 ||
        ::symlinkat("loop-b", rootFd, "odd/loop-a") != 0 ||
        ::symlinkat("loop-a", rootFd, "odd/loop-b") != 0 ||
        ::symlinkat("../large", rootFd, "odd/to-large") != 0)
        die("symlink");
    entries += 11;
    std::string socketPath = root + "/odd/socket";
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (sock >= 0 && socketPath.size() < sizeof(address.sun_path)) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            ++entries;
    }
    if (sock >= 0)
        ::close(sock);
    ::close(rootFd);
    std::printf("{\"entries\":%lld}\n", static_cast<long long>(entries));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hostile") == 0)
        return makeHostile(argv[2]);
    bool flat = false;
    if (argc >= 2 && std::strcmp(argv[1], "--flat") == 0) {
        flat = true;
        --argc;
        ++argv;
    }
    if (argc == 4 && std::strcmp(argv[1], "--chain") == 0) {
        std::int64_t depth = std::strtoll(argv[3], nullptr, 10);
        if (depth < 1) {
            std::fprintf(stderr, "make-tree: DEPTH must be positive\n");
            return 2;
        }
        return makeChain(argv[2], depth);
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make-tree [--flat] DIR N [SEED] | make-tree --chain DIR DEPTH | "
                             "make-tree --hostile DIR\n");
        return 2;
    }
    std::string root = argv[1];
    std::int64_t total = std::strtoll(argv[2], nullptr, 10);
    std::uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    if (total < 1) {
        std::fprintf(stderr, "make-tree: N must be positive\n");
        return 2;
    }
    int rootFd = openEmptyRoot(root);

    Random r{seed};
    std::vector<Folder> folders{{0, ""}};
    std::int64_t entries = 0, files = 0, hardLinks = 0, symlinks = 0;
    std::int64_t logical = 0;
    std::uint64_t serial = 0;
    std::vector<std::pair<std::size_t, std::string>> linkable; // folder index, file name

    // About one entry in twelve is a folder; new folders attach preferentially to
    // recent and shallow ones, which gives a skewed fan-out.
    std::int64_t folderTarget = flat ? 0 : std::max<std::int64_t>(1, total / 12);
    for (std::int64_t i = 0; i < folderTarget && entries < total; ++i) {
        std::size_t parent;
        do {
            parent = r.chance(0.5) ? folders.size() - 1 - r.below(std::min<std::size_t>(folders.size(), 64))
                                   : static_cast<std::size_t>(std::pow(r.unit(), 2.0) * folders.size());
        } while (folders[parent].depth >= 12);
        std::string path = inside(folders[parent], makeName(r, serial++, true));
        if (::mkdirat(rootFd, path.c_str(), 0755) != 0)
            die("mkdir " + path);
        folders.push_back({folders[parent].depth + 1, path});
        ++entries;
    }

    // A few folders take 100,000 entries or more when the tree is big enough.
    std::vector<std::size_t> huge;
    std::int64_t hugeSize = 100000 + total / 50;
    for (std::int64_t left = total - entries; !flat && huge.size() < 3 && left > 4 * hugeSize;
         left -= hugeSize)
        huge.push_back(1 + r.below(folders.size() - 1));

    auto addFile = [&](std::size_t folderIndex) {
        Folder& folder = folders[folderIndex];
        std::string name = makeName(r, serial++, false);
        double kind = r.unit();
        if (kind < 0.01 && !linkable.empty()) {
            const auto& [fromFolder, fromName] = linkable[r.below(linkable.size())];
            if (::linkat(rootFd, inside(folders[fromFolder], fromName).c_str(), rootFd,
                         inside(folder, name).c_str(), 0) != 0)
                die("link " + name);
            ++hardLinks;
        } else if (kind < 0.02) {
            std::string target = r.chance(0.5) ? "../" + makeName(r, serial++, false) : "/nonexistent/target";
            if (::symlinkat(target.c_str(), rootFd, inside(folder, name).c_str()) != 0)
                die("symlink " + name);
            ++symlinks;
        } else {
            int fd =
                ::openat(rootFd, inside(folder, name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                die("create " + inside(folder, name));
            std::int64_t size = makeSize(r);
            // A few small files hold real bytes so allocated sizes are not all zero.
            if (size > 0 && size <= 4096 && r.chance(0.05)) {
                std::string data(static_cast<std::size_t>(size), 'x');
                if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
                    die("write " + name);
            } else if (::ftruncate(fd, size) != 0) {
                die("truncate " + name);
            }
            ::close(fd);
            logical += size;
            ++files;
            if (linkable.size() < 100000 && r.chance(0.02))
                linkable.emplace_back(folderIndex, name);
        }
        ++entries;
    };

    for (std::size_t index : huge)
        for (std::int64_t k = 0; k < hugeSize && entries < total; ++k)
            addFile(index);
    while (entries < total) {
        // Zipf-like choice of folder: a few folders hold many files, most hold a few.
        auto index = static_cast<std::size_t>(std::pow(r.unit(), 3.0) * static_cast<double>(folders.size()));
        addFile(std::min(index, folders.size() - 1));
    }
    ::close(rootFd);

    std::printf("{\"entries\":%lld,\"directories\":%lld,\"files\":%lld,\"hard_links\":%lld,\"symlinks\":%lld,"
                "\"large_folders\":%zu,\"logical_bytes\":%lld}\n",
                static_cast<long long>(entries), static_cast<long long>(folders.size() - 1),
                static_cast<long long>(files), static_cast<long long>(hardLinks),
                static_cast<long long>(symlinks), huge.size(), static_cast<long long>(logical));
    return 0;
}
