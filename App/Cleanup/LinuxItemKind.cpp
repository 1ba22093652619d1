// lstat(2): the object itself, a link as a link.

#include "Cleanup/ItemKind.h"

#include <sys/stat.h>

namespace brevanto::ItemKind {

std::optional<NodeKind> at(const RawPath& path) {
    auto name = path.cString();
    if (!name)
        return std::nullopt;
    struct stat st {};
    if (::lstat(*name, &st) != 0)
        return std::nullopt;
    if (S_ISDIR(st.st_mode))
        return NodeKind::directory;
    if (S_ISLNK(st.st_mode))
        return NodeKind::symlink;
    if (S_ISREG(st.st_mode))
        return NodeKind::file;
    return NodeKind::other;
}

} // namespace brevanto::ItemKind
