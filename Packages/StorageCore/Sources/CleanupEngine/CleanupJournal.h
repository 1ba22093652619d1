#pragma once
// The cleanup engine's only persistent state: a folder of append-only job files, one
// JSON line per step, each forced to stable storage before the step it announces is
// taken, and a lock file that lets one job, restore or reconciliation work at a time,
// in any process. Receipts, Cleanup History, restore and the settling of interrupted
// jobs are all rebuilt from these files, so they are the record that lets every item a
// user let go of be found again. Nothing removes, truncates or rewrites a job file or
// the lock file; the folder only grows.
//
// Order of use: an operation that changes files takes `lock()` first and keeps the
// `Lock` until it ends; then it opens its `Writer` and appends. Readers take no lock.

#include "CleanupEngine/CleanupError.h"
#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/FileOperations.h"
#include "CleanupEngine/JournalRecord.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/Uuid.h"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <vector>

namespace brevanto {

/// A journal folder by name; it holds no open resources, so copies may be used on any
/// thread. Every operation opens and closes its own descriptors.
struct CleanupJournal {
    /// The free space a new job file requires on the folder's volume by default.
    static constexpr std::int64_t standardMinimumFreeBytes = 20'000'000;

    /// Holds the exclusive lock on "cleanup.lock" for its life; the one job, restore or
    /// reconciliation working on this folder, in any process.
    class Lock {
    public:
        Lock(Lock&&) noexcept = default;
        Lock& operator=(Lock&&) noexcept = default;
        ~Lock();

        int fd() const { return fd_.get(); }

    private:
        friend struct CleanupJournal;
        Lock(UniqueFd fd, FileOperations& operations)
            : fd_(std::move(fd))
            , operations_(&operations) {}

        UniqueFd fd_;
        FileOperations* operations_;
    };

    /// One job file opened for appending, one forced line per record.
    class Writer {
    public:
        Writer(Writer&&) noexcept = default;
        Writer& operator=(Writer&&) noexcept = default;

        /// Appends the record as one line and forces it to stable storage; when this
        /// returns, the line survives a crash or power loss. A failure leaves the writer
        /// usable (the next line starts on a line of its own), but callers stop.
        /// `synced` false leaves the forcing to the next line that is synced: for lines
        /// whose loss in a crash loses nothing, such as the untried items of a stopped
        /// job, so that thousands of them do not keep a quitting application waiting.
        std::expected<void, CleanupError> append(const JournalRecord& record, bool synced = true);

        /// Records appended through this writer.
        std::int64_t written() const { return written_; }
        std::optional<std::int64_t> failAfter() const { return failAfter_; }
        int fd() const { return fd_.get(); }

    private:
        friend struct CleanupJournal;
        Writer(UniqueFd fd, std::optional<std::int64_t> failAfter, FileOperations& operations)
            : fd_(std::move(fd))
            , failAfter_(failAfter)
            , operations_(&operations) {}

        UniqueFd fd_;
        std::int64_t written_ = 0;
        std::optional<std::int64_t> failAfter_;
        FileOperations* operations_;
        // The last append stopped inside its line.
        bool inMidLine_ = false;
    };

    /// A job file read back: its records in file order and the lines that could not be read.
    struct Records {
        std::vector<JournalRecord> records;
        std::int64_t damagedLines = 0;
        /// The file's first line is one of them: whatever follows, the job's start is lost.
        bool firstLineDamaged = false;
    };

    RawPath directory;
    std::int64_t minimumFreeBytes = standardMinimumFreeBytes;
    /// For tests: every writer refuses each record after this many; absent otherwise.
    std::optional<std::int64_t> failAfterRecords;
    /// The kernel it works through; a test may hand in a fake.
    FileOperations* operations = &FileOperations::real();

    CleanupJournal(RawPath directory, std::int64_t minimumFreeBytes)
        : directory(std::move(directory))
        , minimumFreeBytes(minimumFreeBytes) {}

    /// The user's journal: "Brevanto/Cleanup" in the user's data folder.
    static CleanupJournal standard(const RawPath& home);

    /// The folder, created (with its missing parents, 0700) when needed; never reached
    /// through a link.
    std::expected<DirectoryHandle, CleanupError> openDirectory() const;
    /// Takes the lock without waiting: `anotherJobRunning` while any other holds it.
    std::expected<Lock, CleanupError> lock() const;
    /// Opens a new job file (`creating`, which needs the minimum free space and never
    /// replaces a file) or an existing one for appending.
    std::expected<Writer, CleanupError> writer(const Uuid& job, bool creating) const;

    /// The jobs that have a job file, in listing order; empty when there is no folder.
    std::vector<Uuid> jobIDs() const;
    Records records(const Uuid& job) const;
    /// The job's receipt rebuilt from its lines; absent when the file holds no job (its
    /// first line is damaged or no start).
    std::optional<CleanupReceipt> receipt(const Uuid& job) const;
    /// Every job's receipt, the latest started first.
    std::vector<CleanupReceipt> receipts() const;
    /// Each item's last announced move: where it was about to go in the Trash.
    std::map<std::int64_t, ItemMovedToTrash> intents(const Uuid& job) const;

    /// The name of a job's file.
    static std::string fileName(const Uuid& job) { return job.text() + ".jsonl"; }
};

} // namespace brevanto
