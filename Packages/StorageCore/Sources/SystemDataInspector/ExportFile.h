#pragma once
// The one way an export document reaches a file: written in full to a new file beside
// the target (created exclusively, never through a link, 0600 whatever the umask),
// forced to disk, then renamed over the target. A reader sees the old document or the
// new one, never a part; a link at the target is replaced, not followed.

#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/FileOperations.h"
#include "StorageDomain/RawPath.h"

#include <optional>
#include <string>
#include <string_view>

namespace brevanto::ExportFile {

/// Why a document could not be written: the failing step and its error number.
struct WriteError {
    std::string operation;
    FSError error;

    /// "<operation> <target>: <the system's text>".
    std::string description(const RawPath& target) const;
    bool operator==(const WriteError&) const = default;
};

/// Writes `bytes` to `target`, an absolute path whose folder exists; absent on success.
/// On failure no new file is left behind and the target is as it was, except when only
/// the folder could not be synced after the rename.
std::optional<WriteError> write(const RawPath& target, std::string_view bytes,
                                FileOperations& operations = FileOperations::real());

/// Makes the folder a document is to be written into: every missing folder of the
/// absolute, plain path `folder` is created 0700 whatever the umask, and synced into its
/// parent; folders that exist, and links on the way to them, are taken as they stand.
/// Absent on success, also when nothing was missing.
std::optional<WriteError> makeFolder(const RawPath& folder,
                                     FileOperations& operations = FileOperations::real());

} // namespace brevanto::ExportFile
