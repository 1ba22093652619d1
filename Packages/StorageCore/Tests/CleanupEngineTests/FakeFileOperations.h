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
#include <string_view>
#include <unistd.h>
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

    /// Runs before every openFile, mkdirat, unlinkat, linkat, fchmod, fsync and
    /// renameat2 with the call's name and the name it was given (for fchmod and fsync,
    /// the path of the descriptor; for linkat and renameat2, the new name); an error
    /// number fails the call.
    std::function<std::optional<int>(std::string_view call, const std::string& name)> beforeCall;
    /// Asked before every write with the size asked for: an error number (negative)
    /// fails it, a smaller count writes only that many bytes, absent writes normally.
    std::function<std::optional<std::int64_t>(std::size_t size)> writeAnswer;
    /// "mkdir NAME", "create NAME" (an O_CREAT open), "unnamed FOLDER" (an O_TMPFILE
    /// open), "link NAME", "rename FROM TO", "unlink NAME", "fsync PATH" and "write PATH",
    /// in the order they succeeded.
    std::vector<std::string> log;
    /// Runs with each entry as it joins the log, just after the call succeeded.
    std::function<void(const std::string& entry)> onLog;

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
        if (std::optional<int> error = before("renameat2", toName))
            return -*error;
        int result = real().renameat2(fromDirfd, fromName, toDirfd, toName, flags);
        if (result == 0)
            record(std::string("rename ") + fromName + " " + toName);
        return result;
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

    int openFile(int dirfd, const char* name, int flags, mode_t mode) override {
        if (std::optional<int> error = before("openFile", name))
            return -*error;
        int fd = real().openFile(dirfd, name, flags, mode);
        if (fd >= 0 && (flags & O_TMPFILE) == O_TMPFILE)
            record("unnamed " + pathOf(dirfd));
        else if (fd >= 0 && (flags & O_CREAT))
            record(std::string("create ") + name);
        return track(fd);
    }
    int mkdirat(int dirfd, const char* name, mode_t mode) override {
        if (std::optional<int> error = before("mkdirat", name))
            return -*error;
        int result = real().mkdirat(dirfd, name, mode);
        if (result == 0)
            record(std::string("mkdir ") + name);
        return result;
    }
    int fchmod(int fd, mode_t mode) override {
        if (std::optional<int> error = before("fchmod", pathOf(fd)))
            return -*error;
        return real().fchmod(fd, mode);
    }
    int fsync(int fd) override {
        std::string path = pathOf(fd);
        if (std::optional<int> error = before("fsync", path))
            return -*error;
        int result = real().fsync(fd);
        if (result == 0)
            record("fsync " + path);
        return result;
    }
    std::int64_t write(int fd, const void* data, std::size_t size) override {
        if (writeAnswer)
            if (std::optional<std::int64_t> answer = writeAnswer(size)) {
                if (*answer < 0)
                    return *answer;
                size = std::min(size, static_cast<std::size_t>(*answer));
            }
        std::int64_t result = real().write(fd, data, size);
        if (result > 0)
            record("write " + pathOf(fd));
        return result;
    }
    std::int64_t pread(int fd, void* data, std::size_t size, std::int64_t offset) override {
        return real().pread(fd, data, size, offset);
    }
    int unlinkat(int dirfd, const char* name, int flags) override {
        if (std::optional<int> error = before("unlinkat", name))
            return -*error;
        int result = real().unlinkat(dirfd, name, flags);
        if (result == 0)
            record(std::string("unlink ") + name);
        return result;
    }
    int flock(int fd, int operation) override { return real().flock(fd, operation); }
    int linkat(int fromDirfd, const char* fromPath, int toDirfd, const char* toName, int flags) override {
        if (std::optional<int> error = before("linkat", toName))
            return -*error;
        int result = real().linkat(fromDirfd, fromPath, toDirfd, toName, flags);
        if (result == 0)
            record(std::string("link ") + toName);
        return result;
    }

    /// The path a descriptor of this process names now.
    static std::string pathOf(int fd) {
        char target[4096];
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        ssize_t n = ::readlink(self.c_str(), target, sizeof target);
        return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
    }

private:
    void record(std::string entry) {
        log.push_back(entry);
        if (onLog)
            onLog(log.back());
    }
    std::optional<int> before(std::string_view call, const std::string& name) {
        return beforeCall ? beforeCall(call, name) : std::nullopt;
    }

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
