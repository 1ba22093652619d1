#pragma once
// File operations for the tests: every call goes to the real kernel unless the test
// asked for a failure, a change of the tree just before a call, or other figures.

#include "CleanupEngine/FileOperations.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brevanto::test {

class FakeFileOperations final : public FileOperations {
public:
    /// When set, openat2 answers with this error number without trying.
    std::optional<int> openat2Error;
    /// Runs before every openat2 with the path it was given; an error number fails the call.
    std::function<std::optional<int>(const std::string& path)> beforeOpenat2;
    /// Runs before every openat with the name it was given; an error number fails the call.
    std::function<std::optional<int>(const std::string& name)> beforeOpenat;
    /// Asked before every statx with the name it was given ("" for the folder itself).
    std::function<std::optional<int>(const std::string& name)> statxError;
    /// Asked before every statx; when it answers true, its `out` is the answer.
    std::function<bool(int dirfd, const std::string& name, struct statx& out)> answerStatx;
    /// Asked after every successful statx with the name it was given; may change the answer.
    std::function<void(int dirfd, const std::string& name, struct statx& out)> adjustStatx;
    /// When set, every directory stream yields these names after its real ones.
    std::vector<std::string> extraNames;
    /// Runs before every rename; an error number fails the call.
    std::function<std::optional<int>()> beforeRename;
    /// When set, replace what the kernel says.
    std::optional<std::optional<RawPath>> mount;
    std::optional<struct statvfs> figures;
    std::optional<MountTable> mounts;
    /// Runs before every read with its descriptor and how many reads came before it; an
    /// error number fails the call.
    std::function<std::optional<int>(int fd, int earlierReads)> beforeRead;

    int openat2Calls = 0;
    int openatCalls = 0;
    int readCalls = 0;
    /// The most descriptors this fake handed out that were open at the same time.
    size_t mostOpenAtOnce = 0;

    int openat2(int dirfd, const char* path, const open_how& how) override {
        ++openat2Calls;
        if (openat2Error)
            return -*openat2Error;
        if (beforeOpenat2)
            if (std::optional<int> error = beforeOpenat2(path))
                return -*error;
        return track(real().openat2(dirfd, path, how));
    }
    int openat(int dirfd, const char* path, int flags) override {
        ++openatCalls;
        if (beforeOpenat)
            if (std::optional<int> error = beforeOpenat(path))
                return -*error;
        return track(real().openat(dirfd, path, flags));
    }
    int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx& out) override {
        if (statxError)
            if (std::optional<int> error = statxError(path))
                return -*error;
        if (answerStatx && answerStatx(dirfd, path, out))
            return 0;
        int result = real().statx(dirfd, path, flags, mask, out);
        if (result == 0 && adjustStatx)
            adjustStatx(dirfd, path, out);
        return result;
    }
    int fstatvfs(int fd, struct statvfs& out) override {
        if (figures) {
            out = *figures;
            return 0;
        }
        return real().fstatvfs(fd, out);
    }
    int renameat2(int fromDirfd, const char* fromName, int toDirfd, const char* toName,
                  unsigned flags) override {
        if (beforeRename)
            if (std::optional<int> error = beforeRename())
                return -*error;
        return real().renameat2(fromDirfd, fromName, toDirfd, toName, flags);
    }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        auto stream = real().fdopendir(std::move(fd));
        if (!stream || extraNames.empty())
            return stream;
        return std::make_unique<ExtendedStream>(std::move(*stream), extraNames);
    }
    std::optional<RawPath> mountPath(std::uint64_t mountID) override {
        if (mount)
            return *mount;
        return real().mountPath(mountID);
    }
    std::int64_t read(int fd, void* buffer, std::size_t count) override {
        int earlier = readCalls++;
        if (beforeRead)
            if (std::optional<int> error = beforeRead(fd, earlier))
                return -*error;
        return real().read(fd, buffer, count);
    }
    MountTable mountTable() override { return mounts ? *mounts : real().mountTable(); }

private:
    /// A real stream followed by made-up names.
    class ExtendedStream final : public DirectoryStream {
    public:
        ExtendedStream(std::unique_ptr<DirectoryStream> inner, const std::vector<std::string>& names)
            : inner_(std::move(inner))
            , names_(names) {}
        std::expected<std::optional<DirectoryStreamEntry>, int> next() override {
            if (inner_) {
                auto entry = inner_->next();
                if (!entry || *entry)
                    return entry;
                inner_.reset();
            }
            if (at_ >= names_.size())
                return std::nullopt;
            return DirectoryStreamEntry{names_[at_++], 0, 0};
        }

    private:
        std::unique_ptr<DirectoryStream> inner_;
        const std::vector<std::string>& names_;
        size_t at_ = 0;
    };

    int track(int fd) {
        if (fd < 0)
            return fd;
        std::erase_if(open_, [](int known) { return ::fcntl(known, F_GETFD) < 0; });
        open_.insert(fd);
        mostOpenAtOnce = std::max(mostOpenAtOnce, open_.size());
        return fd;
    }

    std::set<int> open_;
};

} // namespace brevanto::test
