#pragma once
// A fake kernel for the reader tests: every call goes to the real kernel unless the
// test asked for a failure, a hook before a status call or any call on a path, smaller
// name batches, an incomplete status answer, another file-system type or a made-up
// extent map.

#include "Scanner/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto::test {

class FakeSystemCalls final : public SystemCalls {
public:
    /// Runs before every status call on a name inside a directory (statx or fstatat).
    std::function<void(int dirfd, const std::string& name)> beforeEntryStat;
    /// Runs first in every call that names a path ("openat2", "openat", "fstatat",
    /// "statx"), with the path and the call's flags; it may block, as a file system that
    /// stopped answering does.
    std::function<void(std::string_view call, const std::string& path, int flags)> beforePathCall;
    /// When set, openat2 answers with this error number without trying.
    std::optional<int> openat2Error;
    /// When set, getdents64 passes at most this many bytes of buffer to the kernel.
    std::optional<size_t> getdentsBufferLimit;
    /// The 1-based getdents64 call that fails, and with which error number.
    std::optional<int> getdentsFailingCall;
    int getdentsError = EIO;
    /// The stream fails with `streamError` instead of giving its name number n (1-based,
    /// counting "." and "..").
    std::optional<int> streamFailingRead;
    int streamError = EIO;
    /// When set, the first getdents64 call answers with these bytes (the next with 0).
    std::optional<std::string> getdentsBytes;
    /// When set, fstat of a descriptor answers with this error number.
    std::optional<int> fstatError;
    /// When set, fdopendir closes the descriptor and answers with this error number.
    std::optional<int> fdopendirError;
    /// Asked before every openat with the path it was given; an error number fails the call.
    std::function<std::optional<int>(const std::string& path)> openatError;
    /// Asked before every statx of a name inside a directory; an error number fails the call.
    std::function<std::optional<int>(const std::string& name)> statxError;
    /// When set, a successful statx reports only these bits of its mask as filled.
    std::optional<unsigned> statxMaskKept;
    /// Asked after every successful statx of a name: STATX_ATTR_* bits to report as set
    /// (and as known).
    std::function<uint64_t(const std::string& name)> statxAttributes;
    /// When set, fstatfs reports this file-system type.
    std::optional<long> fileSystemType;
    /// When set, answers FS_IOC_FIEMAP in place of the kernel.
    std::function<int(int fd, struct fiemap& request)> fiemapAnswer;
    /// When set, answers BTRFS_IOC_FS_INFO's UUID in place of the kernel.
    std::function<int(int fd, std::array<std::uint8_t, 16>& uuid)> btrfsFilesystemIDAnswer;
    /// When set, fstat of a descriptor reports this size (a file that shrank or grew since).
    std::optional<int64_t> fstatSize;
    /// When set, read answers with this error number.
    std::optional<int> readError;

    int getdentsCalls = 0;
    int openatCalls = 0;
    int openat2Calls = 0;
    int fdopendirCalls = 0;
    int fstatatCalls = 0;
    int fiemapCalls = 0;
    int fstatfsCalls = 0;

    int openat2(int dirfd, const char* path, const open_how& how) override {
        if (beforePathCall)
            beforePathCall("openat2", path, static_cast<int>(how.flags));
        ++openat2Calls;
        if (openat2Error)
            return -*openat2Error;
        return real().openat2(dirfd, path, how);
    }
    int openat(int dirfd, const char* path, int flags) override {
        if (beforePathCall)
            beforePathCall("openat", path, flags);
        ++openatCalls;
        if (openatError)
            if (std::optional<int> error = openatError(path))
                return -*error;
        return real().openat(dirfd, path, flags);
    }
    int dup(int fd) override { return real().dup(fd); }
    int64_t lseek(int fd, int64_t offset, int whence) override { return real().lseek(fd, offset, whence); }
    int fstat(int fd, struct stat& out) override {
        if (fstatError)
            return -*fstatError;
        int rc = real().fstat(fd, out);
        if (rc == 0 && fstatSize)
            out.st_size = *fstatSize;
        return rc;
    }
    int64_t read(int fd, std::span<std::byte> buffer) override {
        if (readError)
            return -*readError;
        return real().read(fd, buffer);
    }
    int fstatat(int dirfd, const char* name, struct stat& out, int flags) override {
        if (beforePathCall)
            beforePathCall("fstatat", name, flags);
        ++fstatatCalls;
        if (beforeEntryStat)
            beforeEntryStat(dirfd, name);
        return real().fstatat(dirfd, name, out, flags);
    }
    int statx(int dirfd, const char* name, int flags, unsigned mask, struct statx& out) override {
        if (beforePathCall)
            beforePathCall("statx", name, flags);
        if (beforeEntryStat)
            beforeEntryStat(dirfd, name);
        if (statxError)
            if (std::optional<int> error = statxError(name))
                return -*error;
        int rc = real().statx(dirfd, name, flags, mask, out);
        if (rc == 0 && statxMaskKept)
            out.stx_mask &= *statxMaskKept;
        if (rc == 0 && statxAttributes) {
            uint64_t bits = statxAttributes(name);
            out.stx_attributes_mask |= bits;
            out.stx_attributes |= bits;
        }
        return rc;
    }
    int fstatfs(int fd, struct statfs& out) override {
        ++fstatfsCalls;
        int rc = real().fstatfs(fd, out);
        if (rc == 0 && fileSystemType)
            out.f_type = *fileSystemType;
        return rc;
    }
    int fiemap(int fd, struct fiemap& request) override {
        ++fiemapCalls;
        if (fiemapAnswer)
            return fiemapAnswer(fd, request);
        return real().fiemap(fd, request);
    }
    int btrfsFilesystemID(int fd, std::array<std::uint8_t, 16>& uuid) override {
        if (btrfsFilesystemIDAnswer)
            return btrfsFilesystemIDAnswer(fd, uuid);
        return real().btrfsFilesystemID(fd, uuid);
    }
    int64_t getdents64(int fd, std::span<std::byte> buffer) override {
        ++getdentsCalls;
        if (getdentsFailingCall && getdentsCalls == *getdentsFailingCall)
            return -getdentsError;
        if (getdentsBytes) {
            if (getdentsCalls > 1)
                return 0;
            std::memcpy(buffer.data(), getdentsBytes->data(), std::min(buffer.size(), getdentsBytes->size()));
            return static_cast<int64_t>(getdentsBytes->size());
        }
        if (getdentsBufferLimit && buffer.size() > *getdentsBufferLimit)
            buffer = buffer.first(*getdentsBufferLimit);
        return real().getdents64(fd, buffer);
    }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        ++fdopendirCalls;
        if (fdopendirError)
            return std::unexpected(*fdopendirError); // the descriptor closes with `fd`
        auto stream = real().fdopendir(std::move(fd));
        if (!stream || !streamFailingRead)
            return stream;
        return std::make_unique<FailingStream>(std::move(*stream), *streamFailingRead, streamError);
    }

private:
    class FailingStream final : public DirectoryStream {
    public:
        FailingStream(std::unique_ptr<DirectoryStream> inner, int failingRead, int error)
            : inner_(std::move(inner))
            , failingRead_(failingRead)
            , error_(error) {}
        std::expected<std::optional<DirectoryStreamEntry>, int> next() override {
            if (++reads_ == failingRead_)
                return std::unexpected(error_);
            return inner_->next();
        }

    private:
        std::unique_ptr<DirectoryStream> inner_;
        int failingRead_;
        int error_;
        int reads_ = 0;
    };
};

} // namespace brevanto::test
