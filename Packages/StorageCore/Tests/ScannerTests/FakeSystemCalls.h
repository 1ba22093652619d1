#pragma once
// A fake kernel for the reader tests: every call goes to the real kernel unless the
// test asked for a failure, a hook before a status call, or smaller name batches.

#include "Scanner/SystemCalls.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

namespace brevanto::test {

class FakeSystemCalls final : public SystemCalls {
public:
    /// Runs before every status call on a name inside a directory (statx or fstatat).
    std::function<void(int dirfd, const std::string& name)> beforeEntryStat;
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

    int getdentsCalls = 0;
    int openat2Calls = 0;
    int fdopendirCalls = 0;

    int openat2(int dirfd, const char* path, const open_how& how) override {
        ++openat2Calls;
        if (openat2Error)
            return -*openat2Error;
        return real().openat2(dirfd, path, how);
    }
    int openat(int dirfd, const char* path, int flags) override { return real().openat(dirfd, path, flags); }
    int dup(int fd) override { return real().dup(fd); }
    int64_t lseek(int fd, int64_t offset, int whence) override { return real().lseek(fd, offset, whence); }
    int fstat(int fd, struct stat& out) override { return real().fstat(fd, out); }
    int fstatat(int dirfd, const char* name, struct stat& out, int flags) override {
        if (beforeEntryStat)
            beforeEntryStat(dirfd, name);
        return real().fstatat(dirfd, name, out, flags);
    }
    int statx(int dirfd, const char* name, int flags, unsigned mask, struct statx& out) override {
        if (beforeEntryStat)
            beforeEntryStat(dirfd, name);
        return real().statx(dirfd, name, flags, mask, out);
    }
    int fstatfs(int fd, struct statfs& out) override { return real().fstatfs(fd, out); }
    int64_t getdents64(int fd, std::span<std::byte> buffer) override {
        ++getdentsCalls;
        if (getdentsFailingCall && getdentsCalls == *getdentsFailingCall)
            return -getdentsError;
        if (getdentsBufferLimit && buffer.size() > *getdentsBufferLimit)
            buffer = buffer.first(*getdentsBufferLimit);
        return real().getdents64(fd, buffer);
    }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        ++fdopendirCalls;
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
