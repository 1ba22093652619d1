/*
 * Keeps each job as an append-only file of JSON lines and rebuilds what is known about the job
 * from those lines alone. A job first takes `lock`, then asks for a `writer` and appends its
 * records in the order things happen; `writer` does not check the lock, so holding it is the
 * caller's duty. Reading runs the other way: `records` splits and decodes the file, and `receipt`
 * and `intents` fold the records into a result. The writing side creates the folder when needed
 * and reports failures, while the reading side creates nothing and answers with an empty result.
 */
#include "CleanupEngine/CleanupJournal.h"

#include "CleanupEngine/PrivateFiles.h"
#include "CleanupEngine/UserDataFolder.h"
#include "StorageDomain/ByteFormatting.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>

namespace brevanto {

namespace {

// It must not end in the job suffix, or `jobIDs` would have to tell it from a job file.
constexpr const char* lockName = "cleanup.lock";
constexpr std::string_view jobSuffix = ".jsonl";

std::unexpected<CleanupError> unavailable(std::string text) {
    return std::unexpected(CleanupError::journalUnavailable(std::move(text)));
}

std::string jobFileFailure(const FSError& error) {
    return "the job file cannot be opened: " + error.text() + ".";
}

/// The start's observations with the finish's figures of the same mount.
std::vector<SpaceObservation> merged(std::vector<SpaceObservation> working,
                                     const std::vector<SpaceObservation>& finish) {
    // The start's observation carries the same reading as before and after, so its after figures
    // must be replaced or cleared. With 100 free at the start and 140 at the finish, 100/100
    // becomes 100/140; a mount absent from the finish gets no after figure instead of a false
    // "unchanged". A mount seen only at the finish is dropped.
    for (SpaceObservation& observation : working) {
        auto match = std::find_if(finish.begin(), finish.end(), [&](const SpaceObservation& other) {
            return other.mountPath == observation.mountPath;
        });
        observation.freeAfter = match == finish.end() ? std::nullopt : match->freeAfter;
        observation.availableAfter = match == finish.end() ? std::nullopt : match->availableAfter;
    }
    return working;
}

} // namespace

// Unlocking explicitly frees the lock even if a duplicate of the descriptor is still open
// elsewhere; closing alone would leave it held until the last duplicate is closed.
CleanupJournal::Lock::~Lock() {
    if (fd_)
        operations_->flock(fd_.get(), LOCK_UN);
}

CleanupJournal CleanupJournal::standard(const RawPath& home) {
    return CleanupJournal(userDataFolder(home).appending("Brevanto").appending("Cleanup"),
                          standardMinimumFreeBytes);
}

// Used by `lock` and `writer` only; the readers open the folder directly, so that looking at the
// history never creates it.
std::expected<DirectoryHandle, CleanupError> CleanupJournal::openDirectory() const {
    if (auto opened = DirectoryHandle::open(directory, *operations))
        return std::move(*opened);
    // Whatever stopped the first open: an existing folder makes the creation succeed
    // without change, and the second open says what is wrong with it.
    if (createFolders(directory, *operations))
        return unavailable("the folder " + directory.displayString() + " cannot be created.");
    auto opened = DirectoryHandle::open(directory, *operations);
    if (!opened)
        return unavailable(directory.displayString() + ": " + opened.error().text() + ".");
    return std::move(*opened);
}

std::expected<CleanupJournal::Lock, CleanupError> CleanupJournal::lock() const {
    auto folder = openDirectory();
    if (!folder)
        return std::unexpected(folder.error());
    // Created (and made durable in the folder) on first use, else opened as it is; a
    // link in its place is never followed.
    UniqueFd fd;
    if (auto created = createPrivateFile(*folder, lockName, O_RDWR)) {
        fd = std::move(*created);
    } else if (created.error().code != EEXIST) {
        return unavailable("the lock file cannot be opened: " + created.error().text() + ".");
    } else {
        int opened = operations->openFile(folder->fd(), lockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
        if (opened < 0)
            return unavailable("the lock file cannot be opened: " + FSError{-opened}.text() + ".");
        fd.reset(opened);
    }
    // A lock belongs to the open file, so a second one is refused in this process as in
    // any other, and it ends with the descriptor even when the process dies.
    if (operations->flock(fd.get(), LOCK_EX | LOCK_NB) < 0)
        return std::unexpected(CleanupError::anotherJobRunning());
    // The returned object owns the descriptor and with it the lock, so the caller has to keep it
    // alive for as long as the job writes.
    return Lock(std::move(fd), *operations);
}

// With `creating` the job file must not exist yet and the free space is checked first; without it
// the file must already exist and is continued at its end, whatever space is left.
std::expected<CleanupJournal::Writer, CleanupError> CleanupJournal::writer(const Uuid& job,
                                                                           bool creating) const {
    auto folder = openDirectory();
    if (!folder)
        return std::unexpected(folder.error());
    const std::string name = fileName(job);

    if (creating) {
        std::optional<VolumeSpace> volume = folder->volume();
        if (!volume)
            return unavailable("its volume cannot be checked.");
        // Exactly the minimum is enough. The check comes before the file is created, so a refusal
        // leaves no empty job file behind.
        if (volume->available < minimumFreeBytes)
            return unavailable("only " + ByteFormatting::string(volume->available, ByteUnitStyle::decimal) +
                               " is free on the disk that holds them; at least " +
                               ByteFormatting::string(minimumFreeBytes, ByteUnitStyle::decimal) +
                               " is needed.");
        // Exclusive, so an existing job file is never replaced; the folder is synced, so
        // the file's name is as durable as the lines about to be written into it.
        auto created = createPrivateFile(*folder, name, O_WRONLY | O_APPEND);
        if (!created)
            return unavailable(jobFileFailure(created.error()));
        return Writer(std::move(*created), failAfterRecords, *operations);
    }

    // Read access is needed for the look at the last byte below, and without a create flag a
    // missing job file is an error, not a new file with no start record.
    int opened =
        operations->openFile(folder->fd(), name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0);
    if (opened < 0)
        return unavailable(jobFileFailure(FSError{-opened}));
    UniqueFd fd(opened);
    // A process that stopped inside a line left it without its line feed; a record
    // appended to it would become part of that damaged line and be lost with it.
    struct statx status {};
    if (int result = operations->statx(fd.get(), "", AT_EMPTY_PATH, STATX_SIZE, status); result < 0)
        return unavailable(jobFileFailure(FSError{-result}));
    // An empty file has no last byte, and the offset below would underflow. For a file of 120
    // bytes the byte at offset 119 is read.
    if (status.stx_size > 0) {
        char last = 0;
        std::int64_t n = 0;
        do
            n = operations->pread(fd.get(), &last, 1, static_cast<std::int64_t>(status.stx_size - 1));
        while (n == -EINTR);
        if (n < 0)
            return unavailable(jobFileFailure(FSError{static_cast<int>(-n)}));
        // Reading nothing means the file became shorter since its size was taken; there is then no
        // byte to judge by and nothing is added.
        if (n == 1 && last != '\n') {
            if (auto failure = writeAll(*operations, fd.get(), "\n"))
                return unavailable(jobFileFailure(failure->error));
            if (auto failure = syncFile(*operations, fd.get()))
                return unavailable(jobFileFailure(*failure));
        }
    }
    return Writer(std::move(fd), failAfterRecords, *operations);
}

// Writes the record as one line and counts it only once everything asked for has succeeded. An
// unsynced line is left for a later synced append to force to disk, as the sync covers the whole
// file.
std::expected<void, CleanupError> CleanupJournal::Writer::append(const JournalRecord& record, bool synced) {
    // The count is per writer: with a limit of 2 the first two appends succeed and the third fails
    // before it writes a byte.
    if (failAfter_ && written_ >= *failAfter_)
        return std::unexpected(CleanupError::journalWriteFailed("simulated write failure"));
    auto encoded = tryEncodeJson(record);
    if (!encoded)
        return std::unexpected(CleanupError::journalWriteFailed("encoding failed"));
    std::string line;
    line.reserve(encoded->size() + 2);
    // Ends the fragment that an earlier failed write left, so that only the fragment is lost and
    // not this record too.
    if (inMidLine_)
        line.push_back('\n');
    line += *encoded;
    line.push_back('\n');
    if (auto failure = writeAll(*operations_, fd_.get(), line)) {
        // Stays set when this attempt wrote nothing, because the old fragment is still unfinished.
        // If only the leading line feed got out, the next append adds another, and `records` skips
        // the blank line.
        inMidLine_ = inMidLine_ || failure->written > 0;
        return std::unexpected(CleanupError::journalWriteFailed(failure->error.text()));
    }
    inMidLine_ = false;
    // A failed sync is reported although the line is complete in the file, so a reader may still
    // find a record whose append failed.
    if (synced)
        if (auto failure = syncFile(*operations_, fd_.get()))
            return std::unexpected(CleanupError::journalWriteFailed(failure->text()));
    ++written_;
    return {};
}

std::vector<Uuid> CleanupJournal::jobIDs() const {
    auto folder = DirectoryHandle::open(directory, *operations);
    if (!folder)
        return {};
    // The stream takes its descriptor over, so it gets a fresh one, opened for reading, and the
    // folder's own handle stays intact.
    int readable = operations->openat(folder->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return {};
    auto stream = operations->fdopendir(UniqueFd(readable));
    if (!stream)
        return {};
    std::vector<Uuid> jobs;
    for (;;) {
        auto next = (*stream)->next();
        // No result is a read error, and the names found so far are dropped with it; a result
        // without an entry is the end of the listing.
        if (!next)
            return {};
        if (!*next)
            return jobs;
        std::string_view name = (*next)->name;
        if (!name.ends_with(jobSuffix))
            continue;
        std::string_view stem = name.substr(0, name.size() - jobSuffix.size());
        // Only the upper-case form: it is the name `records` reads.
        std::optional<Uuid> id = Uuid::parse(stem);
        if (id && id->text() == stem)
            jobs.push_back(*id);
    }
}

// A file that cannot be opened or read gives the same answer as an empty one. A damaged line is
// counted and skipped, so the records after it still count.
CleanupJournal::Records CleanupJournal::records(const Uuid& job) const {
    auto folder = DirectoryHandle::open(directory, *operations);
    if (!folder)
        return {};
    // Non-blocking, so that something other than a file in its place cannot hang the reader.
    int opened = operations->openFile(folder->fd(), fileName(job).c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (opened < 0)
        return {};
    UniqueFd fd(opened);
    std::optional<std::string> content = readWholeFile(*operations, fd.get());
    if (!content)
        return {};

    Records result;
    std::string_view rest = *content;
    while (!rest.empty()) {
        // Without a line feed the rest of the file is the last line. It is still decoded, so a
        // record that lacks only its line feed is kept.
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty())
            continue;
        if (auto record = decodeJson<JournalRecord>(line)) {
            result.records.push_back(std::move(*record));
        } else {
            // True only if the damage comes before any record and any other damaged line; blank
            // lines do not matter.
            result.firstLineDamaged =
                result.firstLineDamaged || (result.records.empty() && result.damagedLines == 0);
            ++result.damagedLines;
        }
    }
    return result;
}

std::optional<CleanupReceipt> CleanupJournal::receipt(const Uuid& job) const {
    Records read = records(job);
    // The start must be the file's first line because it holds the plan. After a damaged first
    // line, a later record would stand at the front and could be mistaken for it.
    if (read.records.empty() || read.firstLineDamaged)
        return std::nullopt;
    const auto* start = std::get_if<JournalRecord::Started>(&read.records.front().value);
    if (!start)
        return std::nullopt;

    CleanupReceipt receipt;
    receipt.id = job;
    receipt.plan = start->plan;
    receipt.startedAt = start->at;
    receipt.space = start->space;
    receipt.isScheduled = start->confirmation.isScheduled;
    std::map<std::int64_t, ItemOutcome> outcomes;
    std::set<std::int64_t> reconciled;
    std::map<std::int64_t, std::vector<RestoreOutcome>> restores;

    // The records are applied in file order, so for one item the later outcome replaces the
    // earlier: a failed result followed by a reconciled move reads as moved, with the reconciled
    // mark set.
    for (size_t i = 1; i < read.records.size(); ++i) {
        std::visit(
            [&](const auto& r) {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, JournalRecord::Started>) {
                    receipt.problems.push_back("The journal contains a second start record.");
                } else if constexpr (std::is_same_v<T, JournalRecord::Result>) {
                    outcomes[r.item] = r.outcome;
                } else if constexpr (std::is_same_v<T, JournalRecord::Reconciled>) {
                    outcomes[r.item] = r.outcome;
                    reconciled.insert(r.item);
                } else if constexpr (std::is_same_v<T, JournalRecord::Finished>) {
                    receipt.finishedAt = r.at;
                    receipt.cancelled = r.cancelled;
                    receipt.space = merged(std::move(receipt.space), r.space);
                } else if constexpr (std::is_same_v<T, JournalRecord::Interrupted>) {
                    // An interruption recorded after the finish keeps the finish time but still
                    // marks the receipt.
                    if (!receipt.finishedAt)
                        receipt.finishedAt = r.at;
                    receipt.wasInterrupted = true;
                } else if constexpr (std::is_same_v<T, JournalRecord::RestoreResult>) {
                    // Collected, not replaced, so that each restore attempt of an item stays
                    // visible in the order it was recorded.
                    restores[r.item].push_back(r.outcome);
                } else if constexpr (std::is_same_v<T, JournalRecord::Problem>) {
                    receipt.problems.push_back(r.text);
                }
                // Intents and restore intents change no entry.
            },
            read.records[i].value);
    }
    if (read.damagedLines > 0)
        receipt.problems.push_back(
            std::to_string(read.damagedLines) +
            " journal line(s) could not be read (the app may have stopped while writing).");

    // The plan decides the entries and their order: an item without a result still gets one, its
    // outcome left as initialised, and outcomes for numbers not in the plan are ignored.
    for (const CleanupItem& item : receipt.plan.items) {
        CleanupReceipt::Entry entry;
        entry.item = item;
        if (auto found = outcomes.find(item.id); found != outcomes.end())
            entry.outcome = found->second;
        entry.reconciled = reconciled.contains(item.id);
        if (auto found = restores.find(item.id); found != restores.end())
            entry.restores = found->second;
        receipt.entries.push_back(std::move(entry));
    }
    return receipt;
}

// Newest start first, with jobs of the same start time in listing order. A job whose receipt
// cannot be rebuilt is left out silently.
std::vector<CleanupReceipt> CleanupJournal::receipts() const {
    std::vector<CleanupReceipt> all;
    for (const Uuid& job : jobIDs())
        if (auto receipt = this->receipt(job))
            all.push_back(std::move(*receipt));
    std::stable_sort(all.begin(), all.end(), [](const CleanupReceipt& a, const CleanupReceipt& b) {
        return a.startedAt.secondsSince1970 > b.startedAt.secondsSince1970;
    });
    return all;
}

// The executor records an intent for each Trash name it tries. If the first name turns out to be
// taken and it goes on to the second, only the second is kept here. An intent is written before
// the rename, so it tells where an item may be, not that it was moved.
std::map<std::int64_t, ItemMovedToTrash> CleanupJournal::intents(const Uuid& job) const {
    std::map<std::int64_t, ItemMovedToTrash> last;
    for (const JournalRecord& record : records(job).records)
        if (const auto* intent = std::get_if<JournalRecord::Intent>(&record.value))
            last[intent->item] = ItemMovedToTrash{intent->trash, intent->trashIdentity, intent->trashName};
    return last;
}

} // namespace brevanto
