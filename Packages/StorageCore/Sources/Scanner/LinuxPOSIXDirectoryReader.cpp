#include "Scanner/POSIXDirectoryReader.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/StatConversions.h"

#include <fcntl.h>

namespace brevanto {

namespace {

std::unexpected<DirectoryReadError> failure(int error, const char* operation) {
    return std::unexpected(DirectoryReadError{error, operation});
}

} // namespace

std::expected<DirectoryListing, DirectoryReadError>
POSIXDirectoryReader::list(const RawPath& directory) const {
    std::expected<UniqueFd, DirectoryReadError> fd = PlatformIO::openDirectory(directory, *calls_);
    if (!fd)
        return std::unexpected(fd.error());
    return list(std::move(*fd));
}

std::expected<DirectoryListing, DirectoryReadError> POSIXDirectoryReader::list(UniqueFd directory) const {
    struct stat own {};
    if (int rc = calls_->fstat(directory.get(), own); rc < 0)
        return failure(-rc, "fstat");
    const int dirFd = directory.get(); // stays open as long as the stream
    std::expected<std::unique_ptr<DirectoryStream>, int> stream = calls_->fdopendir(std::move(directory));
    if (!stream)
        return failure(stream.error(), "fdopendir");

    DirectoryListing listing;
    listing.identity = FileIdentity{static_cast<uint64_t>(own.st_dev), static_cast<uint64_t>(own.st_ino)};
    listing.ownAllocatedBytes = statconv::bytesFromBlocks(static_cast<uint64_t>(own.st_blocks));

    std::string name; // reused: the status call needs a terminated copy
    for (;;) {
        std::expected<std::optional<DirectoryStreamEntry>, int> next = (*stream)->next();
        if (!next)
            return failure(next.error(), "readdir");
        if (!*next)
            break;
        const DirectoryStreamEntry& item = **next;
        if (item.name == "." || item.name == "..")
            continue;
        name.assign(item.name);

        DirectoryEntry entry;
        entry.name = name;
        struct stat st {};
        int rc = calls_->fstatat(dirFd, name.c_str(), st, AT_SYMLINK_NOFOLLOW);
        if (rc == 0) {
            entry.kind = statconv::kindFromMode(st.st_mode);
            entry.identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
            entry.linkCount = entry.kind == NodeKind::directory
                                  ? 1
                                  : statconv::clampedLinks(static_cast<uint64_t>(st.st_nlink));
            entry.logicalBytes = statconv::clampedSize(static_cast<uint64_t>(st.st_size));
            entry.allocatedBytes = statconv::bytesFromBlocks(static_cast<uint64_t>(st.st_blocks));
            entry.modificationTime = statconv::seconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        } else {
            // Gone or unreadable since the stream named it: keep it, with what the
            // directory itself said and the error.
            entry.kind = statconv::kindFromDirentType(item.type);
            entry.identity = FileIdentity{listing.identity.device, item.inode};
            entry.linkCount = 1;
            entry.errorCode = -rc;
        }
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

} // namespace brevanto
