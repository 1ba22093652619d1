/*
 * Finds deleted files still held open by joining two sources: one lsof run, whose fields are
 * scanned into rows, and a walk of /proc, whose rows fill the gaps. An inspection walks first,
 * then takes the process-wide lsof turn, builds the arguments from the mount table, runs lsof,
 * parses its output and drops files on memory-only mounts. Merging then adds the walk's rows that
 * lsof lacks and sorts again. Failures travel as a problem text and a finished flag in the report,
 * and the merge step reads both to decide whether the walk stands in for lsof.
 */
#include "Scanner/UnlinkedFileInspector.h"

#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/MemoryFileSystems.h"
#include "Scanner/OpenFileDescriptorInspector.h"
#include "Scanner/TextRepair.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

namespace brevanto {

namespace {

constexpr std::string_view partialText = "Some open-file output was not recognized. Results are partial.";

// How long an inspection waits for another's lsof to be done: beyond the standard
// runner's longest run (12 seconds, its grace and what is left to drain).
constexpr std::chrono::seconds lsofTurnWait{20};

// Shared by every inspector in the process, so two separate objects still take turns.
std::timed_mutex& lsofTurn() {
    static std::timed_mutex turn;
    return turn;
}

// A decimal with an optional sign and nothing else; absent when it does not read or fit.
template <typename T>
std::optional<T> decimal(std::string_view text) {
    bool negative = false;
    // The sign is taken off by hand because from_chars reads no sign into an unsigned number.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Read the magnitude one size up, so that the most negative value fits too.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Text left over, as in "12x", or a magnitude beyond 64 bits makes the whole value absent.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    using Limits = std::numeric_limits<T>;
    if (!negative)
        return magnitude <= static_cast<std::uint64_t>(Limits::max())
                   ? std::optional<T>(static_cast<T>(magnitude))
                   : std::nullopt;
    if (magnitude > static_cast<std::uint64_t>(Limits::max()) + 1)
        return std::nullopt;
    // Subtracting 1 before negating and again after keeps the lowest value in range: for 64 bits,
    // 9223372036854775808 becomes 9223372036854775807, then its negative, then one less. "-0" also
    // comes out as 0.
    return static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1);
}

// Rebuilds files from lsof's fields, fed in order. A 'p' field opens a process, whose pid and
// command hold for the files after it; an 'f' field opens a file, and the k, n, s and t fields
// after it describe that file. For p42, cvim, f5, tREG, k0, s10 the row is process 42, "vim",
// descriptor "5", 10 bytes, once finish has run.
class FieldScanner {
public:
    void field(std::string_view field) {
        if (field.empty())
            return;
        // lsof ends each set of fields with a newline after the last NUL, so the newline arrives
        // at the head of the next field and closes the file before it.
        if (field.front() == '\n') {
            finish();
            field.remove_prefix(1);
            if (field.empty())
                return;
        }
        char letter = field.front();
        std::string value = repairedUTF8(field.substr(1));
        switch (letter) {
        case 'p': {
            finish();
            // Cleared so that a process without a 'c' field does not take the name of the one
            // before.
            command_.clear();
            std::optional<std::int32_t> pid = decimal<std::int32_t>(value);
            if (pid && *pid > 0) {
                pid_ = *pid;
            } else {
                // Without a pid, finish drops the files that follow until a readable 'p' field
                // comes.
                pid_.reset();
                unrecognised_ = true;
            }
            break;
        }
        case 'c':
            command_ = std::move(value);
            break;
        case 'f':
            finish();
            open_ = {{'f', std::move(value)}};
            break;
        case 'k':
        case 'n':
        case 's':
        case 't':
            // An attribute with no file open belongs to nothing, so it only marks the output as
            // partial.
            if (open_.empty())
                unrecognised_ = true;
            else
                open_[letter] = std::move(value);
            break;
        default:
            unrecognised_ = true;
        }
    }

    // Closes the open file and keeps it only if it is a regular file with a link count of 0.
    // Running it twice in a row does no harm, since the first run leaves no file open; a newline
    // followed by an 'f' field does just that.
    void finish() {
        if (!open_.empty() && pid_ && fieldIs('t', "REG") && fieldIs('k', "0")) {
            UnlinkedFile file{*pid_, command_, open_['f'], std::nullopt, std::nullopt};
            // A size that is missing, unreadable or negative leaves the row without one; the file
            // is still listed.
            if (auto s = open_.find('s'); s != open_.end())
                if (std::optional<std::int64_t> size = decimal<std::int64_t>(s->second); size && *size >= 0)
                    file.logicalBytes = size;
            if (auto n = open_.find('n'); n != open_.end())
                file.name = n->second;
            files_.push_back(std::move(file));
        }
        open_.clear();
    }

    void markUnrecognised() { unrecognised_ = true; }
    bool unrecognised() const { return unrecognised_; }
    std::vector<UnlinkedFile> takeFiles() { return std::move(files_); }

private:
    // A letter that never came counts as no match, so a file without a type or link count is not
    // listed.
    bool fieldIs(char letter, std::string_view expected) const {
        auto it = open_.find(letter);
        return it != open_.end() && it->second == expected;
    }

    std::optional<std::int32_t> pid_;
    std::string command_;
    std::map<char, std::string> open_; // empty: no file is open
    std::vector<UnlinkedFile> files_;
    bool unrecognised_ = false;
};

// Largest first, files without a size last; stable, so equals keep lsof's order.
void sortLargestFirst(std::vector<UnlinkedFile>& files) {
    // An absent size counts as -1, which puts it after an empty file's 0.
    std::ranges::stable_sort(files, std::ranges::greater(),
                             [](const UnlinkedFile& file) { return file.logicalBytes.value_or(-1); });
}

} // namespace

std::shared_ptr<const SystemCommandRunning> UnlinkedFileInspector::standardRunner() {
    // lsofTurnWait is measured against these 12 seconds: raise them and the wait must grow too, or
    // a waiting inspection gives up on an lsof that is still within its limit.
    return std::make_shared<SystemCommandRunner>(std::chrono::seconds(12), 2097152);
}

UnlinkedFileInspector::UnlinkedFileInspector()
    : UnlinkedFileInspector(standardRunner(), std::make_shared<LinuxProcessDescriptors>()) {}

UnlinkedFileReport UnlinkedFileInspector::inspect() const {
    return inspect(MountTable::current(FirmlinkMap::empty()));
}

// -a joins the conditions, so a file must belong to this user and have fewer than one link;
// without it lsof would list files that meet either. -nP skips host and port name lookups. The
// letters after -F0 are those FieldScanner knows; one added here without a case there would mark
// each report that contains it as partial.
std::vector<std::string> UnlinkedFileInspector::arguments(const MountTable& mounts) {
    // -b: no status asked of the mount points either, which asks each file system in turn
    // (-w: without a warning for each).
    std::vector<std::string> arguments{"-b",  "-w",        "-nP", "-a", "-u", std::to_string(::getuid()),
                                       "+L1", "-F0pcftksn"};
    // Exempted: lsof neither stats these mounts nor the files it finds open on them.
    const std::vector<MountEntry>& entries = mounts.entries();
    // A hidden mount is skipped because its path leads to the one on top. A path with a NUL inside
    // cannot be passed, since a program argument ends at its first NUL. A mount at /mnt/nas that
    // may hang adds "-e" and "/mnt/nas".
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (mounts.isVisible(i) && fileSystemTypeFacts(entries[i].filesystemType).mayHang() &&
            entries[i].mountPath.bytes().find('\0') == std::string::npos) {
            arguments.push_back("-e");
            arguments.push_back(entries[i].mountPath.bytes());
        }
    return arguments;
}

UnlinkedFileReport UnlinkedFileInspector::inspect(const MountTable& mounts) const {
    // The walk first: it takes milliseconds and never waits on a file system.
    std::optional<UnlinkedOpenFileReport> walked = walk();
    UnlinkedFileReport report = listed(mounts);
    return walked ? merged(std::move(report), *walked) : report;
}

std::optional<UnlinkedOpenFileReport> UnlinkedFileInspector::walk() const {
    if (!processes)
        return std::nullopt;
    return OpenFileDescriptorInspector(::geteuid(), OpenFileDescriptorInspector::standardMaxProcesses,
                                       processes)
        .inspect(Date::now());
}

UnlinkedFileReport UnlinkedFileInspector::listed(const MountTable& mounts) const {
    // One lsof at a time in this process: a second beside one that waits on a file
    // system would only wait too, and stay behind as it does.
    std::unique_lock turn(lsofTurn(), std::defer_lock);
    if (!turn.try_lock_for(lsofTurnWait))
        return UnlinkedFileReport{{}, std::string(busyText), Date::now(), false};
    // Asked only with the turn held, so no other inspection can start an lsof between this answer
    // and the run below. The turn is kept until the function returns.
    if (runner->isStillWaiting(SystemTool::lsof))
        return UnlinkedFileReport{{}, std::string(stillWaitingText), Date::now(), false};

    std::expected<SystemCommandOutput, SystemCommandError> output =
        runner->run(SystemTool::lsof, arguments(mounts));
    UnlinkedFileReport report =
        output ? parse(*output)
               : UnlinkedFileReport{
                     {}, std::string(failedPrefix) + output.error().message(), Date::now(), false};
    // A file without a name stays, as nothing tells which mount it is on.
    std::erase_if(report.files,
                  [&](const UnlinkedFile& file) { return file.name && isMemoryOnly(*file.name, mounts); });
    return report;
}

UnlinkedFileReport UnlinkedFileInspector::awaitingLsof(const UnlinkedOpenFileReport& walked) {
    // The empty listing is passed as finished so that merged only adds and sorts the rows and
    // leaves out its words on lsof's shortfall; the flag and the problem are set here instead.
    UnlinkedFileReport report = merged(UnlinkedFileReport{{}, std::nullopt, walked.observedAt, true}, walked);
    report.finished = walked.processesInspected > 0;
    report.problem = std::string(awaitingText) + (walked.problem ? " " + *walked.problem : "");
    return report;
}

UnlinkedFileReport UnlinkedFileInspector::merged(UnlinkedFileReport listed,
                                                 const UnlinkedOpenFileReport& walked) {
    // Rows are matched by pid and descriptor, and lsof's row wins. If lsof listed 42 with "5" and
    // the walk finds descriptors 5 and 7 in 42, which also runs the file, only "7" and "txt" are
    // added.
    std::set<std::pair<std::int32_t, std::string>> seen;
    for (const UnlinkedFile& file : listed.files)
        seen.emplace(file.pid, file.descriptor);
    const std::size_t fromLsof = listed.files.size();
    for (const UnlinkedOpenFile& file : walked.files) {
        std::optional<std::string> name;
        if (file.displayPath)
            name = *file.displayPath + " (deleted)"; // as lsof names it
        for (const UnlinkedOpenFile::Holder& holder : file.holders) {
            std::vector<std::string> descriptors;
            for (std::int32_t fd : holder.descriptors)
                descriptors.push_back(std::to_string(fd));
            if (holder.runningProgram)
                descriptors.emplace_back("txt");
            if (holder.memoryMapped)
                descriptors.emplace_back("DEL");
            for (std::string& descriptor : descriptors)
                if (seen.emplace(holder.pid, descriptor).second)
                    listed.files.push_back(
                        {holder.pid, holder.command, std::move(descriptor), file.logicalBytes, name});
        }
    }
    // The walk read the process list: an empty list is a finding, even where lsof's is
    // not, and only lsof's own listing is missing.
    if (!listed.finished && walked.processesInspected > 0) {
        listed.finished = true;
        // The shortfall is worked out from lsof's old problem before this assignment replaces it.
        listed.problem = lsofShortfall(listed.problem) + " " + std::string(walkStandsInText) +
                         (walked.problem ? " " + *walked.problem : "");
    }
    // parse has already sorted lsof's own rows, so sorting again is needed only when some were
    // added. Among equal sizes the added ones come last.
    if (listed.files.size() > fromLsof)
        sortLargestFirst(listed.files);
    return listed;
}

// Recognizes the cause by the problem's text, so listed and parse must build their problems from
// the same constants. The busy and still-waiting texts already speak of lsof and pass through
// unchanged.
std::string UnlinkedFileInspector::lsofShortfall(const std::optional<std::string>& problem) {
    if (!problem)
        return "lsof did not finish.";
    if (*problem == timedOutText)
        return "lsof did not finish in time: a file system may have stopped answering.";
    if (*problem == overLimitText)
        return "lsof wrote more than its output limit.";
    if (problem->starts_with(failedPrefix))
        return "lsof could not be run: " + problem->substr(failedPrefix.size()) + ".";
    return *problem;
}

UnlinkedFileReport UnlinkedFileInspector::parse(const SystemCommandOutput& output) {
    UnlinkedFileReport report;
    report.observedAt = Date::now();
    // Output of a run that was cut short is not parsed at all: the report has no rows and is
    // unfinished, which lets merged put the walk in its place.
    if (output.timedOut) {
        report.problem = std::string(timedOutText);
        report.finished = false;
        return report;
    }
    if (output.truncated) {
        report.problem = std::string(overLimitText);
        report.finished = false;
        return report;
    }

    FieldScanner scanner;
    std::string_view rest = output.output;
    for (std::size_t nul = rest.find('\0'); nul != std::string_view::npos; nul = rest.find('\0')) {
        scanner.field(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    if (rest.find_first_not_of('\n') == std::string_view::npos)
        scanner.finish();
    else
        scanner.markUnrecognised(); // a field cut off before its NUL: that file is lost

    report.files = scanner.takeFiles();
    // lsof also returns a nonzero status when it simply found nothing, so the rows are kept and
    // the report still counts as finished. This problem takes precedence over the one for
    // unrecognized fields.
    if (output.status != 0)
        report.problem = "lsof returned status " + std::to_string(output.status) +
                         ". No matches or incomplete access are possible; absence is not verified.";
    else if (scanner.unrecognised())
        report.problem = std::string(partialText);
    sortLargestFirst(report.files);
    return report;
}

bool UnlinkedFileInspector::isMemoryOnly(std::string_view name, const MountTable& mounts) {
    if (name.starts_with("/memfd:") || name.starts_with("/SYSV"))
        return true;
    const MountEntry* mount = mounts.mount(RawPath(name));
    // A name that no mount covers counts as on disk, so its file stays in the list.
    return mount && isMemoryOnlyFileSystem(mount->filesystemType);
}

} // namespace brevanto
