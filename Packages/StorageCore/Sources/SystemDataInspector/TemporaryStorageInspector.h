#pragma once
// A report on the current user's own temporary folders, one level deep: what each entry
// is, who owns it, how old it is and whether it may be in use. It only reads: nothing is
// removed, renamed or opened for writing, and even the entries it would consider are
// labelled "Report only", because no verified cleanup rule covers them. A folder that is
// not the user's own temporary tree is refused, and in a shared temporary folder (/tmp,
// /var/tmp) no other account's entries enter the report.

#include "Scanner/SystemCalls.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace brevanto::TemporaryStorageInspector {

/// How an entry is classed; every class is reported only.
enum class TemporaryDisposition {
    candidate,     // the user's own, older than a day, not open
    inUse,         // open right now, or modified within the last day
    systemManaged, // named like a system service, or the superuser's
    reviewOnly,    // another account's
};

/// "Report only", "In use", "System-managed", "Review only".
std::string_view title(TemporaryDisposition disposition);

/// One entry of a temporary folder.
struct Entry {
    RawPath path{}; // the root with the entry's raw name appended
    std::string name{};
    /// A file's 512 × its allocated blocks; a folder's the caller's measurement, if any.
    std::optional<std::int64_t> allocatedBytes{};
    bool isDirectory = false;         // else a regular file
    std::optional<Date> modifiedAt{}; // whole seconds
    std::optional<double> ageDays{};  // never negative
    std::uint32_t ownerUID = 0;
    bool isOwnedByCurrentUser = false;
    bool isSystemService = false;
    bool isActive = false; // some process holds it open
    TemporaryDisposition disposition = TemporaryDisposition::candidate;
    std::string explanation{};

    bool operator==(const Entry&) const = default;
};

/// One folder given to `inspect` and what became of it.
struct Root {
    RawPath path{};       // as given, unresolved
    std::string source{}; // where the folder came from
    std::vector<Entry> entries{};
    bool isReadable = false;           // accepted and listed
    bool isIncomplete = false;         // the listing was cut, or failed after the folder was accepted
    std::optional<std::string> note{}; // why it was not inspected or not listed

    bool operator==(const Root&) const = default;
};

struct Report {
    std::vector<Root> roots{}; // in the order given
    Date observedAt{};
    std::vector<std::string> notes{};

    /// Every root's entries, in root order.
    std::vector<Entry> entries() const;
    bool hasAnyEntries() const;

    bool operator==(const Report&) const = default;
};

/// A temporary folder and where it came from.
struct RootLocation {
    RawPath path;
    std::string source;

    bool operator==(const RootLocation&) const = default;
};

/// Whose conventions the folders follow: where the temporary tree lies, which names are
/// a system service's, and whether a shared sticky folder may be read.
enum class Layout {
    darwin, // per-user folders under /private/var/folders
    linux,  // $TMPDIR, /tmp and /var/tmp, shared by every account
};

/// What an inspection takes of the machine it runs on.
struct Environment {
    Layout layout = Layout::linux;
    /// The inspecting process's real user identifier.
    std::uint32_t uid = 0;
    /// The temporary folders, links resolved: a root inside one of them, or containing
    /// one, is part of the user's temporary tree.
    std::vector<RawPath> tree{};
    SystemCalls* calls = &SystemCalls::real();

    /// This process: the running system's layout, its real uid and its temporary folders.
    static Environment current();
};

/// The current user's temporary folders as the system names them: on Linux $TMPDIR when
/// it is set and absolute ("TMPDIR"), "/tmp" and "/var/tmp", each its own source, without
/// a trailing "/" and without repeats.
std::vector<RootLocation> currentUserTemporaryRoots();

/// The Linux roots for this value of $TMPDIR.
std::vector<RootLocation> linuxTemporaryRoots(const std::optional<std::string>& tmpdirVariable);

/// The macOS roots from the answer of confstr(_CS_DARWIN_USER_TEMP_DIR) (the buffer as
/// filled, cut at its first zero byte) and the file manager's temporary folder: "/var/"
/// becomes "/private/var/", a trailing "/" goes, and a path that is relative, has four
/// components or fewer, or repeats an earlier one is dropped.
std::vector<RootLocation>
darwinTemporaryRoots(const std::optional<std::string>& confstrBuffer,
                     const std::optional<std::string>& fileManagerTemporaryDirectory);

/// The list without the later roots that are an earlier one (exactly, or once links are
/// resolved) or lie inside an earlier one; the order is kept.
std::vector<RootLocation> deduplicate(const std::vector<RootLocation>& roots);

/// A folder's size when the caller has one.
using Measure = std::function<std::optional<std::int64_t>(const RawPath&)>;

/// Lists each root one level deep, at most `limitPerRoot` names, and classes its visible
/// files and folders. `openPaths` are the paths some process holds open; `measure` is
/// asked, on the calling thread, for each folder entry. Never fails: a root that cannot
/// be read says why in its note.
Report inspect(const std::vector<RootLocation>& roots, Date now, std::int64_t limitPerRoot,
               const std::unordered_set<RawPath>& openPaths, const Measure& measure,
               const Environment& environment = Environment::current());

/// Whether a name (as text) is one a system service, lock or socket uses in this layout.
bool isServiceName(std::string_view name, Layout layout);

/// The per-user temporary folder's own shape on macOS: exactly five components,
/// "private", "var", "folders", any, and "T" or "C" (letter case and composition aside).
bool isDarwinPerUserTemporaryFolder(const RawPath& root);

/// Linux's service, lock and socket name prefixes, lower case.
std::span<const std::string_view> linuxServiceNamePrefixes();

void to_json(Json& j, const Entry& entry);
void from_json(const Json& j, Entry& entry);
void to_json(Json& j, const Root& root);
void from_json(const Json& j, Root& root);
void to_json(Json& j, const Report& report);
void from_json(const Json& j, Report& report);

} // namespace brevanto::TemporaryStorageInspector

namespace brevanto {

template <>
struct EnumNames<TemporaryStorageInspector::TemporaryDisposition> {
    using D = TemporaryStorageInspector::TemporaryDisposition;
    static constexpr std::array<std::pair<D, std::string_view>, 4> values{{
        {D::candidate, "candidate"},
        {D::inUse, "inUse"},
        {D::systemManaged, "systemManaged"},
        {D::reviewOnly, "reviewOnly"},
    }};
};

} // namespace brevanto

template <>
struct std::hash<brevanto::TemporaryStorageInspector::Entry> {
    size_t operator()(const brevanto::TemporaryStorageInspector::Entry& e) const noexcept {
        return brevanto::hashValues(e.path, e.name, e.allocatedBytes, e.isDirectory, e.modifiedAt, e.ageDays,
                                    e.ownerUID, e.isOwnedByCurrentUser, e.isSystemService, e.isActive,
                                    e.disposition, e.explanation);
    }
};

template <>
struct std::hash<brevanto::TemporaryStorageInspector::Root> {
    size_t operator()(const brevanto::TemporaryStorageInspector::Root& r) const noexcept {
        return brevanto::hashValues(r.path, r.source, r.entries, r.isReadable, r.isIncomplete, r.note);
    }
};

template <>
struct std::hash<brevanto::TemporaryStorageInspector::Report> {
    size_t operator()(const brevanto::TemporaryStorageInspector::Report& r) const noexcept {
        return brevanto::hashValues(r.roots, r.observedAt, r.notes);
    }
};
