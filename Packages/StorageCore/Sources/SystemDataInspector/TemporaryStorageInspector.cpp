/*
 * Lists the top level of a few temporary folders and gives each entry a size, an age, an owner and
 * a disposition. linuxTemporaryRoots and darwinTemporaryRoots propose the folders, deduplicate
 * drops repeats, and inspect runs inspectRoot on each one; that checks the folder, hands its names
 * to entriesOf, and classify settles the verdict there. No state is kept between calls: the clock,
 * the open paths, the way to measure a folder and the system calls all come in as arguments.
 * inspect does not deduplicate by itself, so a caller that wants no folder reported twice has to
 * do so first. The JSON functions at the end store a finished report and read it back without
 * judging the entries again.
 */
#include "SystemDataInspector/TemporaryStorageInspector.h"

#include "AppInventory/FileProbe.h"
#include "CleanupEngine/UserDataFolder.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageAccounting/StorageAttributionResolver.h"
#include "SystemDataInspector/TemporaryStorageSystem.h"

#include <algorithm>

namespace brevanto::TemporaryStorageInspector {

namespace {

constexpr PlatformText serviceExplanation{
    "Named like a service or lock/socket entry; macOS manages it.",
    "Named like a service or lock/socket entry; the system manages it.",
};
// An entry of the superuser's that no service name explains: on Linux it is said to be
// root's, not to be named like something it is not.
constexpr PlatformText superuserExplanation{
    "Named like a service or lock/socket entry; macOS manages it.",
    "Owned by root, the system's account; the system manages it.",
};
// For this text to be true, the set of open paths has to name the top-level entry itself, because
// entriesOf looks up nothing deeper.
constexpr std::string_view openExplanation = "A process holds a file inside it open right now.";
constexpr std::string_view recentExplanation = "Modified within the last day; an app may still be using it.";
constexpr std::string_view reportOnlyExplanation =
    "Report only: verified temporary cleanup rules do not cover this path yet.";

constexpr PlatformText ownershipNote{
    "Temporary folders belong to macOS and the user's apps; Brevanto reports them only and never removes "
    "them.",
    "Temporary folders belong to the system and your apps, and systemd-tmpfiles clears them by its own "
    "rules; Brevanto reports them only and never removes them.",
};
constexpr PlatformText scopeNote{
    "Only the current user's own temporary directories are read; /private/var/folders, /private/var/db, "
    "/private/var/protected and /private/var/vm are never offered for removal.",
    "Only the current user's own temporary directories are read; /tmp and /var/tmp are never offered for "
    "removal.",
};
constexpr std::string_view nothingReadNote = "No current-user temporary directory could be read.";

// Also the note of a root that exists but is not a directory.
constexpr std::string_view notPresentNote = "Not present.";
constexpr std::string_view outsideTreeNote = "Outside the per-user temporary tree; not inspected.";
constexpr std::string_view unlistableNote = "Could not be listed (permission).";

// Names of the services, sockets and locks the system and the desktop keep in /tmp and
// /var/tmp: the private folders of systemd services and snaps, agent sockets, terminal
// multiplexers, the session bus, the sound servers, Kerberos ticket caches, X and the
// display managers.
constexpr std::array<std::string_view, 16> linuxServicePrefixes{
    "systemd-private-",
    "snap-private-tmp",
    "ssh-",
    "tmux-",
    "screen-",
    "dbus-",
    "pulse-",
    "pipewire-",
    "krb5cc",
    "orbit-",
    "ksocket-",
    "xauth",
    "gdm",
    "lightdm",
    "sddm",
    "tracker-extract-",
};

// Ages are fractions of a day: 43,200 seconds give 0.5.
constexpr double secondsPerDay = 86'400;

// Makes spellings comparable: "/tmp//" becomes "/tmp". The size check keeps a lone "/" from
// turning into an empty path.
RawPath withoutTrailingSlash(std::string bytes) {
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    return RawPath(std::move(bytes));
}

// Compares spellings only; two different paths to the same folder are left for deduplicate, which
// resolves them.
bool contains(const std::vector<RootLocation>& kept, const RawPath& path) {
    return std::ranges::any_of(kept, [&](const RootLocation& root) { return root.path == path; });
}

// A folder every account may write to and none may clear of another's files: the shape
// of /tmp and /var/tmp. Only the superuser's own counts.
bool isSharedTemporaryFolder(const LinkStatus& status) {
    // All three must hold: a root-owned folder with mode 1777 passes, one with mode 0755 does not
    // and is then refused by the ownership check in inspectRoot.
    return status.uid == 0 && (status.mode & S_ISVTX) && (status.mode & S_IWOTH);
}

// The root is resolved first, so a link cannot pass on its spelling alone in the loop below. The
// match runs both ways: a root under a folder of the tree is accepted, and so is a root that
// contains one. The tree's folders are compared as given.
bool insideTree(const RawPath& root, const Environment& environment) {
    const RawPath resolved = canonicalPath(root);
    for (const RawPath& folder : environment.tree)
        if (folder.isPrefix(resolved) || resolved.isPrefix(folder))
            return true;
    return environment.layout == Layout::darwin && isDarwinPerUserTemporaryFolder(root);
}

std::string ownedByOtherNote(std::uint32_t owner, std::uint32_t uid) {
    return "Owned by uid " + std::to_string(owner) + ", not the current user (" + std::to_string(uid) +
           "); not inspected.";
}

// The first matching rule wins, so the order is part of the result: a name like "ssh-abc" is
// system-managed even when the user owns it and it is open. Owner, activity and age must be filled
// in before the call. An unknown age counts as 0 and therefore as recent; 0.5 days is in use,
// while exactly 1 day is already a candidate.
void classify(Entry& entry, const Environment& environment) {
    const auto set = [&](TemporaryDisposition disposition, bool service, std::string explanation) {
        entry.disposition = disposition;
        entry.isSystemService = service;
        entry.explanation = std::move(explanation);
    };
    if (isServiceName(entry.name, environment.layout))
        set(TemporaryDisposition::systemManaged, true, std::string(serviceExplanation.shown()));
    // The superuser's entries are the system's, except to the superuser: run as root,
    // they are the user's own and are told apart by use and age like anyone's.
    else if (entry.ownerUID == 0 && !(environment.layout == Layout::linux && environment.uid == 0))
        set(TemporaryDisposition::systemManaged, true, std::string(superuserExplanation.shown()));
    else if (entry.isActive)
        set(TemporaryDisposition::inUse, false, std::string(openExplanation));
    else if (entry.isOwnedByCurrentUser && entry.ageDays.value_or(0) < 1)
        set(TemporaryDisposition::inUse, false, std::string(recentExplanation));
    else if (entry.isOwnedByCurrentUser)
        set(TemporaryDisposition::candidate, false, std::string(reportOnlyExplanation));
    else
        set(TemporaryDisposition::reviewOnly, false,
            "Owned by another account or system service (uid " + std::to_string(entry.ownerUID) +
                "); not touched.");
}

// Builds the entries of one root from its listed names, unmeasurable folders included. In a shared
// folder only the user's and root's entries survive, so the review-only verdict can arise only in
// a folder that is not shared.
std::vector<Entry> entriesOf(const RawPath& root, const std::vector<std::string>& names, bool shared,
                             Date now, const std::unordered_set<RawPath>& openPaths, const Measure& measure,
                             const Environment& environment) {
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        // Hidden names and names that are not valid UTF-8 leave no trace in the entries, yet they
        // still count towards the limit in inspectRoot.
        if (!DisplayName::isValidUTF8(name) || name.starts_with('.'))
            continue;
        RawPath path = root.appending(name);
        // An entry may vanish between the listing and this call; it is then skipped rather than
        // failing the whole root.
        const std::optional<LinkStatus> status = linkStatus(path, *environment.calls);
        if (!status || status->type == LinkStatus::Type::other)
            continue;
        // Another account's entries in a folder everyone shares are that account's
        // business: not even their names are reported.
        if (shared && status->uid != environment.uid && status->uid != 0)
            continue;
        Entry entry{.path = std::move(path), .name = name};
        entry.isDirectory = status->type == LinkStatus::Type::directory;
        entry.modifiedAt = Date::fromSecondsSince1970(static_cast<double>(status->modifiedSeconds));
        // A modification time in the future gives age 0 instead of a negative one, so such an
        // entry counts as just modified.
        entry.ageDays = std::max(0.0, now.secondsSince(*entry.modifiedAt)) / secondsPerDay;
        // The path was moved into the entry above, so from here on only entry.path may be used.
        entry.isActive = openPaths.contains(entry.path);
        entry.ownerUID = status->uid;
        entry.isOwnedByCurrentUser = status->uid == environment.uid;
        // A folder's size comes from the callback and stays absent when there is none, which keeps
        // "unknown" apart from 0 bytes. A file's size is its blocks times 512, so 8 blocks give
        // 4096 bytes; the block count is capped before multiplying so that the product fits a
        // signed 64-bit number.
        if (entry.isDirectory)
            entry.allocatedBytes = measure ? measure(entry.path) : std::nullopt;
        else
            entry.allocatedBytes = static_cast<std::int64_t>(
                std::min<std::uint64_t>(status->blocks, static_cast<std::uint64_t>(INT64_MAX) / 512) * 512);
        classify(entry, environment);
        entries.push_back(std::move(entry));
    }
    // Largest first, folders without a figure last; equal sizes by name, Z before A.
    std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) {
        // -1 puts an unknown size below a real 0.
        const std::int64_t sizeA = a.allocatedBytes.value_or(-1);
        const std::int64_t sizeB = b.allocatedBytes.value_or(-1);
        return sizeA != sizeB ? sizeA > sizeB : a.name > b.name;
    });
    return entries;
}

// Each check that fails returns early with a note saying why and with no entries; isReadable is
// set only once the listing has worked. Ownership and place are checked before the listing, so a
// refused folder's names are never read. The limit must not be negative, which inspect sees to.
Root inspectRoot(const RootLocation& location, Date now, std::int64_t limit,
                 const std::unordered_set<RawPath>& openPaths, const Measure& measure,
                 const Environment& environment) {
    Root root{.path = location.path, .source = location.source};
    const std::optional<LinkStatus> status = linkStatus(location.path, *environment.calls);
    if (!status || status->type != LinkStatus::Type::directory) {
        root.note = std::string(notPresentNote);
        return root;
    }
    // The exception for shared folders is for the Linux layout alone; under the other layout a
    // root of another owner is refused whatever its mode.
    const bool shared = environment.layout == Layout::linux && isSharedTemporaryFolder(*status);
    if (status->uid != environment.uid && !shared) {
        root.note = ownedByOtherNote(status->uid, environment.uid);
        return root;
    }
    if (!insideTree(location.path, environment)) {
        root.note = std::string(outsideTreeNote);
        return root;
    }
    const std::optional<std::vector<std::string>> names =
        FileProbe::names(location.path, limit, *environment.calls);
    if (!names) {
        root.isIncomplete = true;
        root.note = std::string(unlistableNote);
        return root;
    }
    root.entries = entriesOf(location.path, *names, shared, now, openPaths, measure, environment);
    // The cut comes after the sort, so what goes is the tail: the smallest entries and the folders
    // without a size.
    if (root.entries.size() > static_cast<std::size_t>(limit))
        root.entries.resize(static_cast<std::size_t>(limit));
    root.isReadable = true;
    // Counts the names listed, not the entries kept, since skipped names used up the limit too. A
    // listing that exactly fills the limit cannot be told from one cut short, so with a limit of
    // 200, 200 names are incomplete and 199 are not.
    root.isIncomplete = static_cast<std::int64_t>(names->size()) >= limit;
    return root;
}

} // namespace

std::string_view title(TemporaryDisposition disposition) {
    switch (disposition) {
    case TemporaryDisposition::candidate:
        return "Report only";
    case TemporaryDisposition::inUse:
        return "In use";
    case TemporaryDisposition::systemManaged:
        return "System-managed";
    case TemporaryDisposition::reviewOnly:
        return "Review only";
    }
    // Reached only by a value outside the enumeration; its title is empty.
    return {};
}

// Copies the entries root by root in the report's order. They are sorted by size within each root,
// not across the whole list.
std::vector<Entry> Report::entries() const {
    std::vector<Entry> all;
    for (const Root& root : roots)
        all.insert(all.end(), root.entries.begin(), root.entries.end());
    return all;
}

bool Report::hasAnyEntries() const {
    return std::ranges::any_of(roots, [](const Root& root) { return !root.entries.empty(); });
}

bool isDarwinPerUserTemporaryFolder(const RawPath& root) {
    const std::vector<std::string_view> parts = root.components();
    if (parts.size() != 5)
        return false;
    using StorageAttributionResolver::canonicalFold;
    const std::string last = canonicalFold(parts[4]);
    return canonicalFold(parts[0]) == "private" && canonicalFold(parts[1]) == "var" &&
           canonicalFold(parts[2]) == "folders" && (last == "t" || last == "c");
}

// The span points at a constant with static lifetime, so it stays valid after the call.
std::span<const std::string_view> linuxServiceNamePrefixes() {
    return linuxServicePrefixes;
}

// The prefixes are compared with the folded name, so a new one has to be written in folded form.
// Under the darwin layout "apple" may stand anywhere after a leading "com.", so
// "com.example.apple-helper" counts as a service name too.
bool isServiceName(std::string_view name, Layout layout) {
    const std::string folded = StorageAttributionResolver::canonicalFold(name);
    if (layout == Layout::darwin)
        return folded.starts_with("com.apple.") ||
               (folded.starts_with("com.") && folded.find("apple") != std::string::npos);
    return std::ranges::any_of(linuxServicePrefixes,
                               [&](std::string_view prefix) { return folded.starts_with(prefix); });
}

// TMPDIR goes first so that its label wins: with TMPDIR set to "/tmp/" the result is "/tmp"
// labelled TMPDIR, then "/var/tmp". A relative or empty value is ignored.
std::vector<RootLocation> linuxTemporaryRoots(const std::optional<std::string>& tmpdirVariable) {
    std::vector<RootLocation> candidates;
    if (tmpdirVariable && tmpdirVariable->starts_with('/'))
        candidates.push_back({RawPath(*tmpdirVariable), "TMPDIR"});
    candidates.push_back({RawPath("/tmp"), "/tmp"});
    candidates.push_back({RawPath("/var/tmp"), "/var/tmp"});

    std::vector<RootLocation> kept;
    for (RootLocation& candidate : candidates) {
        candidate.path = withoutTrailingSlash(candidate.path.bytes());
        if (!contains(kept, candidate.path))
            kept.push_back(std::move(candidate));
    }
    return kept;
}

std::vector<RootLocation>
darwinTemporaryRoots(const std::optional<std::string>& confstrBuffer,
                     const std::optional<std::string>& fileManagerTemporaryDirectory) {
    std::vector<RootLocation> candidates;
    if (confstrBuffer) {
        // The buffer may carry its terminating zero byte and whatever follows; only the text
        // before the first one is the path. Without a zero byte the whole string is taken.
        std::string path = confstrBuffer->substr(0, confstrBuffer->find('\0'));
        if (!path.empty())
            candidates.push_back({RawPath(std::move(path)), "confstr(_CS_DARWIN_USER_TEMP_DIR)"});
    }
    if (fileManagerTemporaryDirectory && !fileManagerTemporaryDirectory->empty())
        candidates.push_back(
            {RawPath(*fileManagerTemporaryDirectory), "FileManager.default.temporaryDirectory"});

    std::vector<RootLocation> kept;
    for (RootLocation& candidate : candidates) {
        std::string bytes = candidate.path.bytes();
        // On macOS /var is a link to /private/var. Using one spelling lets the two sources be
        // recognised as the same folder: "/var/folders/ab/cd/T/" becomes
        // "/private/var/folders/ab/cd/T".
        if (bytes.starts_with("/var/"))
            bytes = "/private" + bytes;
        candidate.path = withoutTrailingSlash(std::move(bytes));
        // Asking for more than four components keeps out broad folders such as /private/var/tmp,
        // which has three.
        if (candidate.path.isAbsolute() && candidate.path.components().size() > 4 &&
            !contains(kept, candidate.path))
            kept.push_back(std::move(candidate));
    }
    return kept;
}

// Order decides what stays: a root is dropped if it repeats an earlier kept one, by spelling or
// once resolved, or lies under it as spelled. From "/tmp" and "/tmp/x" only "/tmp" remains; in the
// reverse order both do.
std::vector<RootLocation> deduplicate(const std::vector<RootLocation>& roots) {
    std::vector<RootLocation> kept;
    // Runs in step with kept: index i in both lists is the same root, so both must be appended to
    // together.
    std::vector<RawPath> keptResolved;
    for (const RootLocation& root : roots) {
        const RawPath resolved = canonicalPath(root.path);
        bool repeat = false;
        for (std::size_t i = 0; i < kept.size() && !repeat; ++i)
            repeat =
                kept[i].path == root.path || keptResolved[i] == resolved || kept[i].path.isPrefix(root.path);
        if (repeat)
            continue;
        kept.push_back(root);
        keptResolved.push_back(resolved);
    }
    return kept;
}

// The report holds one root per location, in the given order, including those that could not be
// read, whose notes give the reason.
Report inspect(const std::vector<RootLocation>& roots, Date now, std::int64_t limitPerRoot,
               const std::unordered_set<RawPath>& openPaths, const Measure& measure,
               const Environment& environment) {
    // A negative limit becomes 0; inspectRoot casts the limit to an unsigned size, where a
    // negative one would turn into a huge number and cut nothing.
    const std::int64_t limit = std::max<std::int64_t>(0, limitPerRoot);
    Report report{.observedAt = now};
    for (const RootLocation& root : roots)
        report.roots.push_back(inspectRoot(root, now, limit, openPaths, measure, environment));
    report.notes = {std::string(ownershipNote.shown()), std::string(scopeNote.shown())};
    // Also true when no roots were given at all. A folder that was listed but is empty counts as
    // readable and does not bring this note.
    if (std::ranges::none_of(report.roots, [](const Root& root) { return root.isReadable; }))
        report.notes.emplace_back(nothingReadNote);
    return report;
}

void to_json(Json& j, const Entry& e) {
    j = Json::object();
    json::put(j, "path", e.path);
    json::put(j, "name", e.name);
    json::put(j, "allocatedBytes", e.allocatedBytes);
    json::put(j, "isDirectory", e.isDirectory);
    json::put(j, "modifiedAt", e.modifiedAt);
    json::put(j, "ageDays", e.ageDays);
    json::put(j, "ownerUID", e.ownerUID);
    json::put(j, "isOwnedByCurrentUser", e.isOwnedByCurrentUser);
    json::put(j, "isSystemService", e.isSystemService);
    json::put(j, "isActive", e.isActive);
    json::put(j, "disposition", e.disposition);
    json::put(j, "explanation", e.explanation);
}

// The keys have to match those written above. Size, modification time and age may be absent, as
// they can be in an entry; the stored disposition and explanation are taken as they are, not
// worked out anew by classify.
void from_json(const Json& j, Entry& e) {
    json::require(j, "path", e.path);
    json::require(j, "name", e.name);
    json::optional(j, "allocatedBytes", e.allocatedBytes);
    json::require(j, "isDirectory", e.isDirectory);
    json::optional(j, "modifiedAt", e.modifiedAt);
    json::optional(j, "ageDays", e.ageDays);
    json::require(j, "ownerUID", e.ownerUID);
    json::require(j, "isOwnedByCurrentUser", e.isOwnedByCurrentUser);
    json::require(j, "isSystemService", e.isSystemService);
    json::require(j, "isActive", e.isActive);
    json::require(j, "disposition", e.disposition);
    json::require(j, "explanation", e.explanation);
}

void to_json(Json& j, const Root& r) {
    j = Json::object();
    json::put(j, "path", r.path);
    json::put(j, "source", r.source);
    json::put(j, "entries", r.entries);
    json::put(j, "isReadable", r.isReadable);
    json::put(j, "isIncomplete", r.isIncomplete);
    json::put(j, "note", r.note);
}

// Only the note is optional, since a root that was read without trouble has none.
void from_json(const Json& j, Root& r) {
    json::require(j, "path", r.path);
    json::require(j, "source", r.source);
    json::require(j, "entries", r.entries);
    json::require(j, "isReadable", r.isReadable);
    json::require(j, "isIncomplete", r.isIncomplete);
    json::optional(j, "note", r.note);
}

void to_json(Json& j, const Report& r) {
    j = Json::object();
    json::put(j, "roots", r.roots);
    json::put(j, "observedAt", r.observedAt);
    json::put(j, "notes", r.notes);
}

void from_json(const Json& j, Report& r) {
    json::require(j, "roots", r.roots);
    json::require(j, "observedAt", r.observedAt);
    json::require(j, "notes", r.notes);
}

} // namespace brevanto::TemporaryStorageInspector
