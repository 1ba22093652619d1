/*
 * Gathers the background jobs declared by launchd property lists, systemd units and desktop
 * autostart entries into one kind of record. `folders` chooses the places and the format of each,
 * `read` lists them and filters by file name, and `readJob` parses a file and hands it to the
 * `job` overload for its format. A file that cannot be read or declares no job is left out without
 * a report. Jobs come out in folder order, and by file name within a folder.
 */
#include "AppInventory/LaunchdJob.h"

#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/DesktopApplicationDiscovery.h"
#include "AppInventory/FileProbe.h"
#include "AppInventory/PlainText.h"

#include <algorithm>

namespace brevanto {

namespace {

using Domain = LaunchdJob::Domain;
using Format = LaunchdJob::Format;

// The result points into `list` and is valid only as long as that dictionary; null means the key
// is absent.
const PropertyList* valueOf(const PropertyList::Dictionary& list, std::string_view key) {
    for (const auto& [k, v] : list)
        if (k == key)
            return &v;
    return nullptr;
}

std::optional<RawPath> absoluteProgram(const std::optional<std::string>& word) {
    if (!word || !word->starts_with('/'))
        return std::nullopt; // a name to look up on some search path is not resolved
    return RawPath(*word);
}

std::string_view suffixOf(Format format) {
    switch (format) {
    case Format::propertyList:
        return ".plist";
    case Format::systemdUnit:
        return ".service";
    case Format::autostartEntry:
        return ".desktop";
    }
    return {};
}

// Whether a file of this name can declare a job: longer than the suffix and ending in it,
// launchd's without regard to letter case, the others' exactly as systemd and desktops
// read them.
bool isJobName(std::string_view name, Format format) {
    const std::string_view suffix = suffixOf(format);
    // A bare suffix is no job name: ".service" has 8 characters, as many as the suffix. "a.PLIST"
    // passes as a property list, while "a.SERVICE" is no unit.
    if (name.size() <= suffix.size())
        return false;
    return format == Format::propertyList ? PlainText::endsWithIgnoringCase(name, suffix)
                                          : name.ends_with(suffix);
}

// Cuts by length alone and does not check the ending, so the name should have passed `isJobName`:
// "example.service" has 15 characters, loses 8 and gives "example".
std::string stemOf(std::string_view name, Format format) {
    return FileProbe::string(name.substr(0, name.size() - suffixOf(format).size()));
}

std::optional<LaunchdJob> readJob(const RawPath& path, const LaunchdJob::Folder& folder,
                                  std::span<const RawPath> programFolders) {
    // The file is read without following a link anywhere in its path: a link (a masked
    // unit, an alias of another unit) declares no job of its own.
    std::expected<std::string, FileProbe::ReadFailure> bytes =
        FileProbe::readSmallFile(path, LaunchdJob::fileLimit);
    // All read failures are treated alike, including a file over the size limit and one removed
    // since the folder was listed.
    if (!bytes)
        return std::nullopt;
    switch (folder.format) {
    case Format::propertyList: {
        std::optional<PropertyList> parsed = PropertyList::parse(*bytes);
        const PropertyList::Dictionary* top = parsed ? parsed->dictionary() : nullptr;
        // Null both when the bytes do not parse and when the top of the list is not a dictionary.
        if (!top)
            return std::nullopt;
        return LaunchdJob::job(*top, path, folder.domain);
    }
    case Format::systemdUnit:
        return LaunchdJob::job(SystemdUnit::parse(*bytes), path, folder.domain);
    case Format::autostartEntry: {
        std::optional<DesktopEntry> entry = DesktopEntry::parse(*bytes);
        // An entry that parses but lacks the main group declares nothing.
        if (!entry || !entry->hasGroup(DesktopEntry::mainGroup))
            return std::nullopt;
        return LaunchdJob::job(*entry, path, folder.domain, programFolders);
    }
    }
    return std::nullopt;
}

} // namespace

std::vector<LaunchdJob::Folder> LaunchdJob::folders(const LibraryLocations& l) {
    // Without XDG folders the launchd layout applies, and every folder holds property lists.
    if (!l.xdg)
        return {{l.userLibrary.appending("LaunchAgents"), Domain::userAgent, Format::propertyList},
                {l.systemLibrary.appending("LaunchAgents"), Domain::systemAgent, Format::propertyList},
                {l.systemLibrary.appending("LaunchDaemons"), Domain::systemDaemon, Format::propertyList}};
    const RawPath& config = l.xdg->configHome;
    // In the XDG layout `systemLibrary` takes the part of the system configuration folder, above
    // "systemd" and "xdg".
    const RawPath& etc = l.systemLibrary;
    const RawPath lib("/usr/lib/systemd");
    // `read` keeps this order: the user's own folders, then system-wide agents, then daemons. A
    // file name present in two folders gives two jobs, told apart by their paths.
    return {
        {config.appending("systemd").appending("user"), Domain::userAgent, Format::systemdUnit},
        {l.xdg->dataHome.appending("systemd").appending("user"), Domain::userAgent, Format::systemdUnit},
        {config.appending("autostart"), Domain::userAgent, Format::autostartEntry},
        {etc.appending("systemd").appending("user"), Domain::systemAgent, Format::systemdUnit},
        {lib.appending("user"), Domain::systemAgent, Format::systemdUnit},
        {etc.appending("xdg").appending("autostart"), Domain::systemAgent, Format::autostartEntry},
        {etc.appending("systemd").appending("system"), Domain::systemDaemon, Format::systemdUnit},
        {lib.appending("system"), Domain::systemDaemon, Format::systemdUnit},
    };
}

std::vector<LaunchdJob> LaunchdJob::read(const LibraryLocations& locations) {
    // Worked out once for all folders; only autostart entries make use of it.
    const std::vector<RawPath> programFolders = DesktopApplicationDiscovery::Locations::programFoldersOf(
        locations.home, XdgFolders::processEnvironment());
    return read(folders(locations), programFolders);
}

std::vector<LaunchdJob> LaunchdJob::read(const std::vector<Folder>& folders,
                                         std::span<const RawPath> programFolders) {
    std::vector<LaunchdJob> jobs;
    // A folder that is missing or cannot be opened counts as empty, so the remaining ones are
    // still read.
    for (const Folder& folder : folders) {
        // The limit applies to the listing as the folder gives it, before sorting.
        std::vector<std::string> names =
            FileProbe::names(folder.path, nameLimit).value_or(std::vector<std::string>{});
        std::sort(names.begin(), names.end()); // bytes compare unsigned, a prefix first
        for (const std::string& name : names)
            if (isJobName(name, folder.format))
                if (std::optional<LaunchdJob> job =
                        readJob(folder.path.appending(name), folder, programFolders))
                    jobs.push_back(std::move(*job));
    }
    return jobs;
}

LaunchdJob LaunchdJob::job(const PropertyList::Dictionary& list, const RawPath& path, Domain domain) {
    LaunchdJob job;
    job.plistPath = path;
    job.domain = domain;
    std::optional<std::string> program;
    // "Program" wins over "ProgramArguments": "/usr/bin/a" beside the arguments "b", "c" gives
    // "/usr/bin/a". If "Program" is absent or not text, the first argument is used, provided it is
    // text.
    if (const PropertyList* value = valueOf(list, "Program"); value && value->text())
        program = *value->text();
    else if (const PropertyList* arguments = valueOf(list, "ProgramArguments");
             arguments && arguments->array() && !arguments->array()->empty() &&
             arguments->array()->front().text())
        program = *arguments->array()->front().text();
    job.program = absoluteProgram(program);

    // These pointers refer to strings inside `list`, which outlives them here. The key may hold
    // one string or an array; a single string is handled like an array of one, and elements that
    // are not text are skipped.
    std::vector<const std::string*> candidates;
    if (const PropertyList* associated = valueOf(list, "AssociatedBundleIdentifiers")) {
        if (associated->text())
            candidates.push_back(associated->text());
        else if (associated->array())
            for (const PropertyList& element : *associated->array())
                if (element.text())
                    candidates.push_back(element.text());
    }
    // Identifiers that `bundleIdentifier` rejects are dropped; the others keep their order, and
    // repeated ones stay.
    for (const std::string* candidate : candidates)
        if (std::optional<std::string> valid = BundleDiscovery::bundleIdentifier(*candidate))
            job.associatedBundleIdentifiers.push_back(std::move(*valid));
    // A missing label, or one that is not text, leaves the field at its initial value; the file
    // name is not used in its place.
    if (const PropertyList* label = valueOf(list, "Label"); label && label->text())
        job.label = *label->text();
    return job;
}

LaunchdJob LaunchdJob::job(const SystemdUnit& unit, const RawPath& path, Domain domain) {
    LaunchdJob job;
    job.plistPath = path;
    job.domain = domain;
    // The label comes from the file name here: "sync.service" gives "sync".
    job.label = stemOf(path.lastComponent(), Format::systemdUnit);
    job.program = absoluteProgram(unit.program());
    if (std::optional<std::vector<std::string>> words = unit.commandWords())
        if (std::optional<std::string> id = DesktopEntry::flatpakApplication(*words)) {
            // The copy must come before the move in the next statement, which leaves `id` without
            // a dependable value.
            job.flatpakApplication = id;
            job.associatedBundleIdentifiers.push_back(std::move(*id));
        }
    return job;
}

std::optional<LaunchdJob> LaunchdJob::job(const DesktopEntry& entry, const RawPath& path, Domain domain,
                                          std::span<const RawPath> programFolders) {
    // An absent key counts as false, so the entry stays in force.
    if (entry.boolean("Hidden").value_or(false))
        return std::nullopt; // how a desktop switches an autostart entry off
    LaunchdJob job;
    job.plistPath = path;
    job.domain = domain;
    job.label = stemOf(path.lastComponent(), Format::autostartEntry);
    if (std::optional<DesktopEntry::Command> command = entry.command()) {
        job.program = DesktopApplicationDiscovery::commandPath(*command, programFolders);
        // For a direct command that was not found, "/opt/foo/foo" becomes `program` although
        // nothing is there, and a bare "foo" goes to `unfoundProgram`. A relative word with a
        // slash, such as "bin/foo", sets neither.
        if (!job.program && command->via == DesktopEntry::Command::Via::direct) {
            // A program that is gone is what tells that the entry outlived its application:
            // an absolute word as written, a bare name that no program folder holds.
            job.program = absoluteProgram(command->program);
            if (!job.program && command->program.find('/') == std::string::npos)
                job.unfoundProgram = FileProbe::string(command->program);
        } else if (!job.program) {
            // A launcher given a document or a URL runs the launcher.
            job.program = DesktopApplicationDiscovery::programPath(command->launcher, programFolders);
        }
    }
    // Asked whether or not the entry has a command, so a Flatpak identifier can be recorded for a
    // job without a program.
    if (std::optional<std::string> id = entry.flatpakApplication()) {
        // Copied first and moved afterwards, as for units.
        job.flatpakApplication = id;
        job.associatedBundleIdentifiers.push_back(std::move(*id));
    }
    return job;
}

} // namespace brevanto
