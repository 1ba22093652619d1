#pragma once
// The small, bounded file-system helpers through which the application inventory (and
// the System Data providers) look at the disk: the user's home folder, the kind of a
// path, the names in a folder, and reads of small files and property lists. Nothing
// follows a symbolic link where it opens, nothing reads past the caller's limit, and
// every problem comes back as a value. Stateless; safe from any thread.

#include "PropertyList/PropertyList.h"
#include "Scanner/SystemCalls.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::FileProbe {

/// The kind of an object, seen without following a final symbolic link.
enum class Kind {
    directory,
    file, // a regular file
    symlink,
    other, // device, FIFO, socket
};

/// Why a small file could not be read.
struct ReadFailure {
    enum class Reason {
        tooLarge,       // larger than the caller's limit: `size` holds its size
        unreadable,     // opening, inspecting or reading failed: `error` holds the errno;
                        // for property lists also content that is no dictionary
        missing,        // nothing at the path
        notRegularFile, // a folder, device, FIFO or socket
        dataless,       // the content is not on this disk; never read
    };

    Reason reason = Reason::missing;
    std::int64_t size = 0;
    std::int32_t error = 0;

    static ReadFailure tooLarge(std::int64_t size) { return {Reason::tooLarge, size, 0}; }
    static ReadFailure unreadable(std::int32_t error) { return {Reason::unreadable, 0, error}; }
    static ReadFailure missing() { return {Reason::missing, 0, 0}; }
    static ReadFailure notRegularFile() { return {Reason::notRegularFile, 0, 0}; }
    static ReadFailure dataless() { return {Reason::dataless, 0, 0}; }

    /// What problem messages show: "tooLarge(4097)", "unreadable(13)", "missing".
    std::string text() const;

    bool operator==(const ReadFailure&) const = default;
};

/// The user's home folder, one for the whole program: `PlatformIO::homeFolder()` (the
/// environment's, else the account's), made canonical the first time it is asked for, so
/// that the link-refusing opens below work when /home is itself a link. Absent unless
/// the home is absolute.
std::optional<RawPath> currentHomeFolder();

/// How `currentHomeFolder` makes a home canonical: absent for none and for a relative
/// path; the real path (links, "." and ".." resolved) when it resolves, else unchanged.
std::optional<RawPath> canonicalHome(const std::optional<RawPath>& home);

/// The kind of the object at an absolute path; a link in an earlier component is
/// followed. Absent when its status cannot be read or the path is relative.
std::optional<Kind> kind(const RawPath& path, SystemCalls& calls = SystemCalls::real());

/// Whether the object at an absolute path (a final link not followed) is a regular file
/// with an execute bit in its mode.
bool isExecutableFile(const RawPath& path, SystemCalls& calls = SystemCalls::real());
/// Whether it is a program: an executable file (as `isExecutableFile`) that is a binary
/// ("\x7fELF") or a script ("#!"). A document on a file system that marks every file
/// executable (FAT, NTFS) is none.
bool isProgramFile(const RawPath& path, SystemCalls& calls = SystemCalls::real());

/// When the object at an absolute path was last modified (a final link is not
/// followed); absent when its status cannot be read or the path is relative.
std::optional<Date> modificationTime(const RawPath& path, SystemCalls& calls = SystemCalls::real());

/// Whether `kind` gives a value: a dangling link exists.
bool exists(const RawPath& path, SystemCalls& calls = SystemCalls::real());

/// The raw names of a folder's entries without "." and "..", in the order the folder
/// gives them, at most `limit` of them (none for a limit of 0 or less). Absent when the
/// folder cannot be opened (a link anywhere in the path, a relative path, not a folder)
/// or listed; a read error ends the list early with the names read so far.
std::optional<std::vector<std::string>> names(const RawPath& folder, std::int64_t limit,
                                              SystemCalls& calls = SystemCalls::real());

/// The bytes of a regular file of at most `limit` bytes, opened without following a link
/// in any component and without waiting on a FIFO. Its size is checked before any byte
/// is read; a file that shrank gives the bytes it still had, one that grew only its size
/// at opening. A relative path is refused as `unreadable(EINVAL)`.
std::expected<std::string, ReadFailure> readSmallFile(const RawPath& path, std::int64_t limit,
                                                      SystemCalls& calls = SystemCalls::real());

/// The dictionary at the top of a property list (XML or binary) of at most `limit`
/// bytes. Read failures pass through; content that does not parse, or whose top is no
/// dictionary, is `unreadable(EINVAL)`.
std::expected<PropertyList::Dictionary, ReadFailure> propertyList(const RawPath& path, std::int64_t limit,
                                                                  SystemCalls& calls = SystemCalls::real());

/// Bytes as text: valid UTF-8 unchanged, each ill-formed sequence as U+FFFD.
std::string string(std::string_view bytes);

} // namespace brevanto::FileProbe
