// Builds a deterministic synthetic tree for scan benchmarks: skewed fan-out with a few
// very large folders, realistic names, about 5 % hidden entries, some hard and symbolic
// links, and heavy-tailed file sizes. Files are sparse (truncated), so the tree costs
// inodes rather than gigabytes.
//
//   make-tree DIR N [SEED]
//   make-tree --chain DIR DEPTH   # DEPTH nested folders "d", each with a 100-byte file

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
#include <sys/stat.h>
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

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--chain") == 0) {
        std::int64_t depth = std::strtoll(argv[3], nullptr, 10);
        if (depth < 1) {
            std::fprintf(stderr, "make-tree: DEPTH must be positive\n");
            return 2;
        }
        return makeChain(argv[2], depth);
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make-tree DIR N [SEED] | make-tree --chain DIR DEPTH\n");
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
    std::int64_t folderTarget = std::max<std::int64_t>(1, total / 12);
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
    for (std::int64_t left = total - entries; huge.size() < 3 && left > 4 * hugeSize; left -= hugeSize)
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
