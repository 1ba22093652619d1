// The trust walk over the real file system: lstat and readlink, step by step, as the
// kernel resolves the path.

#include "SystemDataInspector/TrustedExecutable.h"

#include <deque>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brevanto::TrustedExecutable {

namespace {

// The non-empty pieces between "/" separators, in order; a final "/" adds ".", so that
// what it follows must be a folder, as the kernel has it.
std::vector<std::string> piecesOf(std::string_view path) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            pieces.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (path.size() > 1 && path.back() == '/')
        pieces.emplace_back(".");
    return pieces;
}

std::optional<std::string> linkTarget(const std::string& path) {
    std::string target(4096, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

} // namespace

bool isExecutableFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool isTrusted(const std::string& path, uid_t user) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        return false;
    struct stat status {};
    if (::lstat("/", &status) != 0 || !isTrustedEntry(status.st_uid, status.st_mode, user))
        return false;

    // `current` is always a folder reached without a link, already checked, so ".." is
    // its textual parent.
    std::string current = "/";
    std::vector<std::string> first = piecesOf(path);
    std::deque<std::string> pending(first.begin(), first.end());
    int links = 0;
    while (!pending.empty()) {
        std::string piece = std::move(pending.front());
        pending.pop_front();
        if (piece == ".")
            continue;
        if (piece == "..") {
            std::size_t slash = current.rfind('/');
            current.erase(slash == 0 ? 1 : slash);
            continue;
        }
        std::string next = current == "/" ? "/" + piece : current + "/" + piece;
        if (::lstat(next.c_str(), &status) != 0 || !isTrustedEntry(status.st_uid, status.st_mode, user))
            return false;
        if (S_ISLNK(status.st_mode)) {
            std::optional<std::string> target = linkTarget(next);
            if (!target || ++links > linkLimit)
                return false;
            std::vector<std::string> pieces = piecesOf(*target);
            pending.insert(pending.begin(), pieces.begin(), pieces.end());
            if (target->front() == '/')
                current.erase(1);
        } else if (S_ISDIR(status.st_mode)) {
            current = std::move(next);
        } else {
            // The file the path names: it must be the last step.
            return pending.empty() && S_ISREG(status.st_mode) && isExecutableFile(next);
        }
    }
    return false;
}

} // namespace brevanto::TrustedExecutable
