#pragma once
// What the built-in preview reads of a file: its name, size and first bytes, and only
// of a regular file reached without following a symbolic link anywhere on its path.
// A FIFO, a device or a socket is never opened for reading (the path is first opened
// without access and its type checked on that descriptor), so a preview neither blocks
// on a pipe nor starts a device. The read runs on a worker thread and stops at a cap.

#include "StorageDomain/RawPath.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace brevanto {

struct PreviewFile {
    enum class Refusal { none, notRegular, failed };
    RawPath path;
    /// The file's size as its status gives it.
    int64_t size = 0;
    /// The first bytes, at most the cap.
    QByteArray head;
    /// The file holds more than `head`.
    bool truncated = false;
    Refusal refusal = Refusal::none;
    /// The error number of the failed call.
    int error = 0;
};

class PreviewReading {
public:
    virtual ~PreviewReading() = default;
    /// Blocking; called off the GUI thread.
    virtual PreviewFile read(const RawPath& path, int64_t cap) = 0;
};

/// The system's: openat2 with no links resolved (O_NOFOLLOW on the last component
/// where openat2 is missing), an O_PATH descriptor checked with fstat, then the file
/// reopened for reading through that descriptor.
class FilePreviewReader final : public PreviewReading {
public:
    PreviewFile read(const RawPath& path, int64_t cap) override;
};

} // namespace brevanto
