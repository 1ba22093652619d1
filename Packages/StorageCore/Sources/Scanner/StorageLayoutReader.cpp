/*
 * Runs the disk tools one after another and gathers what the parser makes of their output into one
 * StorageLayout. A layout command goes through runLayoutCommand, which reduces a failed start, a
 * time-out, cut output or a bad status to one problem text; orProblem does the same for a parse
 * error. Either way the text lands in the layout's problems and the list concerned stays empty.
 * Snapshots come last, because the chooser picks their volumes from the containers and disk images
 * already read.
 */
#include "Scanner/StorageLayoutReader.h"

#include "PropertyList/PropertyList.h"
#include "Scanner/StorageLayoutParser.h"

#include <algorithm>
#include <map>

namespace brevanto {

namespace {

// Text for messages only: the arguments are joined by single spaces without quoting, while the
// runner gets them as a separate list.
std::string sourceText(SystemTool tool, const std::vector<std::string>& arguments) {
    std::string text(toolName(tool));
    for (const std::string& argument : arguments)
        text += " " + argument;
    return text;
}

// Moves the list out on success. On failure it adds one text to `problems` and returns an empty
// list, so callers can assign the result unchecked.
template <typename T>
std::vector<T> orProblem(std::expected<std::vector<T>, LayoutParseError> result,
                         std::vector<std::string>& problems) {
    if (result)
        return std::move(*result);
    problems.push_back(result.error().text());
    return {};
}

} // namespace

std::shared_ptr<const SystemCommandRunning> StorageLayoutReader::standardRunner() {
    return std::make_shared<SystemCommandRunner>(std::chrono::seconds(20), 8388608);
}

// A layout command's standard output, or the text of why there is none.
std::expected<std::string, std::string>
StorageLayoutReader::runLayoutCommand(SystemTool tool, const std::vector<std::string>& arguments) const {
    std::string source = sourceText(tool, arguments);
    std::expected<SystemCommandOutput, SystemCommandError> output = runner->run(tool, arguments);
    if (!output)
        return std::unexpected(output.error().message());
    // Asked before the status: a child killed at the time-out carries -1 or a signal number there,
    // and would otherwise be reported as a failed command.
    if (output->timedOut)
        return std::unexpected(LayoutParseError::timedOut(source).text());
    if (output->truncated)
        return std::unexpected(LayoutParseError::outputTruncated(source).text());
    if (output->status != 0)
        return std::unexpected(LayoutParseError::commandFailed(source, output->status,
                                                               StorageLayoutParser::failureMessage(*output))
                                   .text());
    return std::move(output->output);
}

StorageLayout StorageLayoutReader::read(const VolumeChooser& snapshotVolumes) const {
    StorageLayout layout;

    if (auto list = runLayoutCommand(SystemTool::diskutil, {"apfs", "list", "-plist"}))
        layout.containers = orProblem(StorageLayoutParser::containers(*list), layout.problems);
    else
        layout.problems.push_back(list.error());

    // Whole disks: the list, then one info per disk; any failure empties the step.
    [&] {
        // The lambda is called on the spot, so a return in it abandons only the whole-disk step
        // and the disk images are still read.
        auto list = runLayoutCommand(SystemTool::diskutil, {"list", "-plist", "physical"});
        if (!list) {
            layout.problems.push_back(list.error());
            return;
        }
        // Decoded here only to learn which disks to ask about; the parser gets the raw text again
        // below.
        std::optional<PropertyList> decoded = PropertyList::parse(*list);
        if (!decoded || !decoded->dictionary()) {
            layout.problems.push_back(
                LayoutParseError::notAPropertyList("diskutil list -plist physical").text());
            return;
        }
        // When "WholeDisks" is absent, no array, or holds anything but texts, the loop is skipped
        // and this map stays empty. The parser still runs and judges the list itself.
        std::map<std::string, std::string> info;
        if (const PropertyList* whole = decoded->find("WholeDisks");
            whole && whole->array() &&
            std::ranges::all_of(*whole->array(), [](auto& v) { return v.text() != nullptr; }))
            for (const PropertyList& name : *whole->array()) {
                // Such a name gets no entry in `info`, and the step goes on with the next one.
                if (!isDiskIdentifier(*name.text()))
                    continue;
                auto details = runLayoutCommand(SystemTool::diskutil, {"info", "-plist", *name.text()});
                if (!details) {
                    layout.problems.push_back(details.error());
                    return;
                }
                info[*name.text()] = std::move(*details);
            }
        layout.disks = orProblem(StorageLayoutParser::physicalDisks(*list, info), layout.problems);
    }();

    if (auto info = runLayoutCommand(SystemTool::hdiutil, {"info", "-plist"}))
        layout.diskImages = orProblem(StorageLayoutParser::diskImages(*info), layout.problems);
    else
        layout.problems.push_back(info.error());

    layout.observedAt = Date::now();
    // The device texts come from tool output or from the caller's chooser, hence the check before
    // each becomes an argument. A device named twice is listed twice, and the later listing stays.
    for (const std::string& device : snapshotVolumes(layout))
        if (isDiskIdentifier(device))
            layout.snapshots.insert_or_assign(device, listSnapshots(device));
    return layout;
}

// Calls the runner directly, since the parser turns a bad status or a time-out into the listing's
// own reason and nothing goes to the layout's problems. `device` must have passed
// isDiskIdentifier, as both callers ensure.
SnapshotListing StorageLayoutReader::listSnapshots(const std::string& device) const {
    auto output = runner->run(SystemTool::diskutil, {"apfs", "listSnapshots", device, "-plist"});
    if (!output)
        return SnapshotListing::unavailable(output.error().message());
    return StorageLayoutParser::snapshots(*output);
}

std::optional<SnapshotListing> StorageLayoutReader::snapshotListing(std::string_view device) const {
    if (!isDiskIdentifier(device))
        return std::nullopt;
    return listSnapshots(std::string(device));
}

std::vector<std::string> StorageLayoutReader::defaultSnapshotVolumes(const StorageLayout& layout) {
    std::vector<std::string> volumes;
    for (const APFSContainer& container : layout.containers) {
        // One store on an attached image is enough to leave out the whole container.
        bool onImage = std::ranges::any_of(container.physicalStores, [&](const PhysicalStore& store) {
            return layout.diskImage(store.deviceIdentifier).has_value();
        });
        if (onImage)
            continue;
        for (const APFSVolume& volume : container.volumes)
            if (std::ranges::find(volume.roles, "Data") != volume.roles.end())
                volumes.push_back(volume.deviceIdentifier);
    }
    return volumes;
}

// "disk3s1" passes; "disk" and "disks1" fail, as a digit must follow the prefix. No space, slash
// or dash gets through, so the text cannot be taken for an option or a path.
bool StorageLayoutReader::isDiskIdentifier(std::string_view text) {
    if (text.size() > 32 || !text.starts_with("disk"))
        return false;
    std::string_view rest = text.substr(4);
    if (rest.empty() || rest.front() < '0' || rest.front() > '9')
        return false;
    return std::ranges::all_of(rest, [](char c) { return (c >= '0' && c <= '9') || c == 's'; });
}

} // namespace brevanto
