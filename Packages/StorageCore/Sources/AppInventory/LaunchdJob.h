#pragma once
// The background jobs the system would start for the user or for the whole machine: the
// file that declares each one, the folder family it was found in, its label, the program
// it runs and the applications it names as its own. The Library layout declares them in
// launchd property lists; Linux in systemd units (".service") of the user and system
// unit folders and in XDG autostart entries (".desktop"). Reading never fails and
// reports nothing: a file that cannot be read is simply no job.

#include "AppInventory/DesktopEntry.h"
#include "AppInventory/LibraryLocations.h"
#include "AppInventory/SystemdUnit.h"
#include "PropertyList/PropertyList.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

struct LaunchdJob {
    /// The folder family a job was found in.
    enum class Domain {
        userAgent,    // the user's own: ~/Library/LaunchAgents; systemd user units, autostart
        systemAgent,  // the system's, run for each user
        systemDaemon, // the system's, run for the machine
    };

    /// How the files of a folder declare their jobs.
    enum class Format {
        propertyList,   // "*.plist" (letter case aside): launchd's
        systemdUnit,    // "*.service"
        autostartEntry, // "*.desktop"
    };

    /// One folder that holds jobs.
    struct Folder {
        RawPath path;
        Domain domain = Domain::userAgent;
        Format format = Format::propertyList;

        bool operator==(const Folder&) const = default;
    };

    /// At most so many names of a folder are considered, in the order the folder gives them.
    static constexpr std::int64_t nameLimit = 2'000;
    /// A larger file is no job.
    static constexpr std::int64_t fileLimit = 262'144;

    RawPath plistPath{}; // the file that declares the job
    Domain domain = Domain::userAgent;
    std::optional<std::string> label{};
    std::optional<RawPath> program{}; // absolute; absent when none or only a relative name
    std::vector<std::string> associatedBundleIdentifiers{}; // valid ones, in file order, repeats kept
    /// The Flatpak application the job starts ("flatpak run <id>"): installed or not, it
    /// tells whether the job still starts anything, whatever flatpak itself.
    std::optional<std::string> flatpakApplication{};
    /// A program named without a folder that no program folder holds: it starts nothing.
    std::optional<std::string> unfoundProgram{};

    /// The folders of the layout, in reading order: user agents, system agents, system
    /// daemons. The Library's: userLibrary/LaunchAgents, systemLibrary/LaunchAgents and
    /// LaunchDaemons. The XDG layout's: $XDG_CONFIG_HOME/systemd/user,
    /// $XDG_DATA_HOME/systemd/user and $XDG_CONFIG_HOME/autostart;
    /// /etc/systemd/user, /usr/lib/systemd/user and /etc/xdg/autostart; /etc/systemd/system
    /// and /usr/lib/systemd/system (the system folders below `systemLibrary`, "/etc").
    static std::vector<Folder> folders(const LibraryLocations& locations);

    /// The jobs of the layout's folders; autostart programs named without a folder are
    /// looked for where a desktop of `locations.home` looks.
    static std::vector<LaunchdJob> read(const LibraryLocations& locations);
    /// The jobs of these folders in their order, each folder's files in ascending byte
    /// order of their names. Links, files that cannot be read and files of other names are
    /// no jobs; nor are autostart entries that are hidden or do not parse, nor property
    /// lists that are not dictionaries.
    static std::vector<LaunchdJob> read(const std::vector<Folder>& folders,
                                        std::span<const RawPath> programFolders);

    /// A job of a launchd property list: "Program", else the first of "ProgramArguments",
    /// when absolute; the valid identifiers of "AssociatedBundleIdentifiers" (one text or
    /// a list); "Label" when text. Missing or ill-typed keys only leave fields empty.
    static LaunchdJob job(const PropertyList::Dictionary& list, const RawPath& path, Domain domain);
    /// A job of a systemd unit: labelled by its file name without ".service", running the
    /// first word of its first ExecStart when that is absolute, declaring the Flatpak
    /// application that line starts.
    static LaunchdJob job(const SystemdUnit& unit, const RawPath& path, Domain domain);
    /// A job of an autostart entry: labelled by its file name without ".desktop", running
    /// its program as application discovery finds it (an absolute word that is not there
    /// stays as written, a bare name no program folder holds is `unfoundProgram`; a
    /// launcher given a document runs the launcher), declaring the Flatpak application it
    /// starts. None when it is hidden.
    static std::optional<LaunchdJob> job(const DesktopEntry& entry, const RawPath& path, Domain domain,
                                         std::span<const RawPath> programFolders);

    bool operator==(const LaunchdJob&) const = default;
};

template <>
struct EnumNames<LaunchdJob::Domain> {
    static constexpr std::array<std::pair<LaunchdJob::Domain, std::string_view>, 3> values{{
        {LaunchdJob::Domain::userAgent, "userAgent"},
        {LaunchdJob::Domain::systemAgent, "systemAgent"},
        {LaunchdJob::Domain::systemDaemon, "systemDaemon"},
    }};
};

} // namespace brevanto

template <>
struct std::hash<brevanto::LaunchdJob> {
    size_t operator()(const brevanto::LaunchdJob& j) const noexcept {
        return brevanto::hashValues(j.plistPath, j.domain, j.label, j.program, j.associatedBundleIdentifiers,
                                    j.flatpakApplication, j.unfoundProgram);
    }
};
