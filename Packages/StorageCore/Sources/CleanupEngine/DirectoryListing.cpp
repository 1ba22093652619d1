#include "CleanupEngine/DirectoryListing.h"

#include <cerrno>
#include <fcntl.h>

namespace brevanto {

std::expected<std::vector<ListedEntry>, FSError> listEntries(const RawPath& folder, std::int64_t limit,
                                                             FileOperations& operations) {
    auto handle = DirectoryHandle::open(folder, operations);
    if (!handle)
        return std::unexpected(handle.error());
    // The handle only finds names; reading the folder takes a descriptor of its own,
    // opened through the handle so that no path is resolved again.
    int readable = operations.openat(handle->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return std::unexpected(FSError{-readable});
    auto stream = operations.fdopendir(UniqueFd(readable));
    if (!stream)
        return std::unexpected(FSError{stream.error()});

    std::vector<ListedEntry> entries;
    for (;;) {
        auto next = (*stream)->next();
        if (!next)
            return std::unexpected(FSError{next.error()});
        if (!*next)
            return entries;
        std::string_view name = (*next)->name;
        if (name == "." || name == "..")
            continue;
        auto status = handle->status(name);
        if (!status) {
            // Gone between the read and the status: nothing to list, the rest still counts.
            if (status.error().code == ENOENT)
                continue;
            return std::unexpected(status.error());
        }
        if (static_cast<std::int64_t>(entries.size()) >= limit)
            return std::unexpected(FSError{E2BIG});
        entries.push_back(ListedEntry{std::string(name), status->state, status->mount, status->changeTime});
    }
}

} // namespace brevanto
