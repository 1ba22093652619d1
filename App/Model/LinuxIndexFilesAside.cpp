/*
 * Renames a database and its two journals to names that share one new suffix. Files that are
 * absent are skipped, and when one rename fails the ones before it are renamed back. The work runs
 * under the index lock, and a name that is already taken leads to another attempt with the next
 * name, up to 100 in all.
 */
#include "Model/IndexFilesAside.h"
#include "StorageIndex/IndexFiles.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <vector>

namespace brevanto::IndexFilesAside {

namespace {

// The database itself comes first, so a taken database name ends the attempt before a journal has
// moved.
constexpr std::array<std::string_view, 3> endings{"", "-wal", "-shm"};

int renameNoReplace(const RawPath& from, const RawPath& to) {
    auto source = from.cString();
    auto target = to.cString();
    if (!source || !target)
        return EINVAL;
    // The kernel checks and renames in one step; a separate test for the target would let another
    // process create it in between.
    return ::renameat2(AT_FDCWD, *source, AT_FDCWD, *target, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

std::string stamp(Date now) {
    // Fractions of a second are dropped, and UTC keeps the name independent of the machine's time
    // zone.
    std::time_t seconds = static_cast<std::time_t>(now.secondsSince1970);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

} // namespace

std::expected<RawPath, IndexError> move(const RawPath& database, Date now) {
    // Held until the files are moved, so that no other process opens them meanwhile. The
    // lock is the database file's own: journals left without it have none to take.
    auto lock = IndexLock::acquire(database);
    // Only a missing database lets the move go on without a lock; any other lock error ends it
    // here.
    if (!lock) {
        const auto* missing = std::get_if<IndexError::FileSystem>(&lock.error().value);
        if (!missing || missing->errorCode != ENOENT)
            return std::unexpected(lock.error());
    }
    std::string base = database.bytes() + ".aside-" + stamp(now);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // Two moves within one second get the same stamp, so attempts 1, 2 and 3 try base, base-2
        // and base-3.
        std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        std::vector<std::string_view> moved;
        int failure = 0;
        for (std::string_view ending : endings) {
            int error = renameNoReplace(RawPath(database.bytes() + std::string(ending)),
                                        RawPath(aside + std::string(ending)));
            if (error == ENOENT)
                continue;
            if (error != 0) {
                failure = error;
                break;
            }
            moved.push_back(ending);
        }
        if (failure == 0)
            return RawPath(aside);
        // Put back what moved, so that the database keeps its journal.
        for (std::string_view ending : moved)
            (void)renameNoReplace(RawPath(aside + std::string(ending)),
                                  RawPath(database.bytes() + std::string(ending)));
        // Only a taken name is worth another attempt; other errors would not depend on the suffix.
        if (failure != EEXIST)
            return std::unexpected(IndexError::fileSystem("move aside", database, failure));
    }
    return std::unexpected(IndexError::fileSystem("move aside", database, EEXIST));
}

} // namespace brevanto::IndexFilesAside
