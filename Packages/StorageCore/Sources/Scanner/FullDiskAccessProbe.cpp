/*
 * Judges a permission by trying it: a table of folders is turned into paths for one home, each
 * path is checked and then read, and the error numbers are folded into one status. No state
 * outlives a call, so a later check sees a changed permission.
 */
#include "Scanner/FullDiskAccessProbe.h"

#include "Scanner/PlatformIO.h"

#include <cerrno>
#include <fcntl.h>

namespace brevanto {

namespace {

// The error number that opening the folder and reading its first entry ends with; 0
// when both worked (an empty folder reads no entry and still counts).
int readOutcome(const RawPath& folder, SystemCalls& calls) {
    std::expected<UniqueFd, DirectoryReadError> fd = PlatformIO::openDirectory(folder, calls);
    if (!fd)
        return fd.error().errorCode;
    std::expected<std::unique_ptr<DirectoryStream>, int> stream = calls.fdopendir(std::move(*fd));
    if (!stream)
        return stream.error();
    std::expected<std::optional<DirectoryStreamEntry>, int> first = (*stream)->next();
    return first ? 0 : first.error();
}

} // namespace

std::optional<bool> isGranted(FullDiskAccessStatus status) {
    switch (status) {
    case FullDiskAccessStatus::granted:
        return true;
    case FullDiskAccessStatus::denied:
        return false;
    case FullDiskAccessStatus::unknown:
        return std::nullopt;
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return std::nullopt;
}

FullDiskAccessProbe FullDiskAccessProbe::standard(const RawPath& home) {
#ifdef __linux__
    return standard(home, linuxCandidates);
#else
    return standard(home, darwinCandidates);
#endif
}

FullDiskAccessProbe FullDiskAccessProbe::standard(const RawPath& home, std::span<const Candidate> table) {
    FullDiskAccessProbe probe;
    // Table order is kept, and it matters because `check` stops at the first readable folder.
    for (const Candidate& candidate : table)
        probe.candidates.push_back(candidate.inHome ? home.appending(candidate.path)
                                                    : RawPath(candidate.path));
    return probe;
}

FullDiskAccessStatus FullDiskAccessProbe::check(SystemCalls& calls) const {
    bool refused = false;
    for (const RawPath& candidate : candidates) {
        std::expected<const char*, std::errc> name = candidate.cString();
        struct stat status {};
        // A failure here, even EACCES, skips the candidate without counting as a refusal; only
        // opening or reading can refuse.
        if (!name || calls.fstatat(AT_FDCWD, *name, status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode))
            continue;
        int outcome = readOutcome(candidate, calls);
        if (outcome == 0)
            return FullDiskAccessStatus::granted;
        // Once set, this stays set: EPERM then EIO ends as `denied`, EIO alone as `unknown`.
        refused = refused || outcome == EPERM || outcome == EACCES;
    }
    return refused ? FullDiskAccessStatus::denied : FullDiskAccessStatus::unknown;
}

} // namespace brevanto
