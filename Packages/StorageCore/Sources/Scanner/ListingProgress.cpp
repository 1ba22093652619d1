/*
 * Counts directory reads through a per-thread pointer to a counter, and wraps the system calls so
 * that reading reports itself. A Scope installs the counter for its thread and `entriesRead` adds
 * to it; the wrapper runs the inner call first and counts after it returns. The wrapper holds no
 * counter of its own, so one shared instance serves threads with different scopes, and a thread
 * without a scope counts nothing.
 */
#include "Scanner/ListingProgress.h"

namespace brevanto::ListingProgress {
namespace {
thread_local std::atomic<std::uint64_t>* activeCounter = nullptr;
}

void entriesRead(std::uint64_t count) noexcept {
    // Relaxed order is enough for a bare tally: no increment is lost, and no other data is
    // published through the counter.
    if (activeCounter)
        activeCounter->fetch_add(count, std::memory_order_relaxed);
}

Scope::Scope(std::atomic<std::uint64_t>& counter) noexcept
    : previous_(activeCounter) {
    activeCounter = &counter;
}

// Scopes on a thread must end in the reverse order of their making, or a pointer to an ended
// scope's counter could come back.
Scope::~Scope() {
    activeCounter = previous_;
}

namespace {

class ReportingStream final : public DirectoryStream {
public:
    explicit ReportingStream(std::unique_ptr<DirectoryStream> inner)
        : inner_(std::move(inner)) {}

    std::expected<std::optional<DirectoryStreamEntry>, int> next() override {
        auto entry = inner_->next();
        // Two layers to pass: an error and an empty optional both count nothing.
        if (entry && *entry)
            entriesRead(1);
        return entry;
    }

private:
    std::unique_ptr<DirectoryStream> inner_;
};

class ReportingCalls final : public SystemCalls {
public:
    explicit ReportingCalls(SystemCalls& inner)
        : inner_(inner) {}

    int openat2(int dirfd, const char* path, const open_how& how) override {
        return inner_.openat2(dirfd, path, how);
    }
    int openat(int dirfd, const char* path, int flags) override { return inner_.openat(dirfd, path, flags); }
    int dup(int fd) override { return inner_.dup(fd); }
    int64_t lseek(int fd, int64_t offset, int whence) override { return inner_.lseek(fd, offset, whence); }
    int fstat(int fd, struct stat& out) override { return inner_.fstat(fd, out); }
    int fstatat(int dirfd, const char* name, struct stat& out, int flags) override {
        int result = inner_.fstatat(dirfd, name, out, flags);
        // Counted whatever the result, so a run of failing status calls still shows as movement.
        entriesRead(1);
        return result;
    }
    int statx(int dirfd, const char* name, int flags, unsigned mask, struct statx& out) override {
        int result = inner_.statx(dirfd, name, flags, mask, out);
        entriesRead(1);
        return result;
    }
    int fstatfs(int fd, struct statfs& out) override { return inner_.fstatfs(fd, out); }
    int64_t getdents64(int fd, std::span<std::byte> buffer) override {
        int64_t result = inner_.getdents64(fd, buffer);
        // One count per filled buffer, however many names it holds; zero (end of directory) and
        // errors add nothing.
        if (result > 0)
            entriesRead(1);
        return result;
    }
    std::expected<std::unique_ptr<DirectoryStream>, int> fdopendir(UniqueFd fd) override {
        auto stream = inner_.fdopendir(std::move(fd));
        if (!stream)
            return stream;
        // Later reads go through the stream and not through this class, so the stream needs a
        // wrapper of its own to be counted.
        return std::make_unique<ReportingStream>(std::move(*stream));
    }

private:
    SystemCalls& inner_;
};

} // namespace

SystemCalls& reportingCalls() {
    static ReportingCalls calls(SystemCalls::real());
    return calls;
}

} // namespace brevanto::ListingProgress
