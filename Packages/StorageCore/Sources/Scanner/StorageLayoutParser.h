#pragma once
// Turning the property lists of the macOS disk tools (diskutil and hdiutil) into the
// storage layout records. Strict inside one output: the first entry that breaks a rule
// fails the whole output, so a half-understood listing is never shown as the layout.

#include "Scanner/SystemCommandRunner.h"
#include "StorageDomain/StorageLayout.h"

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

/// What went wrong with one tool's output; `source` is the command line that made it
/// ("diskutil list -plist physical").
struct LayoutParseError {
    enum class Kind {
        notAPropertyList,
        missing,
        commandFailed,
        outputTruncated,
        timedOut,
    };

    Kind kind = Kind::notAPropertyList;
    std::string source{};
    /// `missing`: the key, or a short description of the failed check ("Size (changed)").
    std::string key{};
    /// `commandFailed`: the exit status and the tool's one-line message.
    std::int32_t status = 0;
    std::string message{};

    static LayoutParseError notAPropertyList(std::string source) {
        return {Kind::notAPropertyList, std::move(source)};
    }
    static LayoutParseError missing(std::string source, std::string key) {
        return {Kind::missing, std::move(source), std::move(key)};
    }
    static LayoutParseError commandFailed(std::string source, std::int32_t status, std::string message) {
        return {Kind::commandFailed, std::move(source), {}, status, std::move(message)};
    }
    static LayoutParseError outputTruncated(std::string source) {
        return {Kind::outputTruncated, std::move(source)};
    }
    static LayoutParseError timedOut(std::string source) { return {Kind::timedOut, std::move(source)}; }

    /// The problem text shown to the user.
    std::string text() const;

    bool operator==(const LayoutParseError&) const = default;
};

namespace StorageLayoutParser {

/// `diskutil list -plist physical`, with the `diskutil info -plist` output of each whole
/// disk under its identifier.
std::expected<std::vector<PhysicalDisk>, LayoutParseError>
physicalDisks(std::string_view list, const std::map<std::string, std::string>& info);
/// `diskutil apfs list -plist`.
std::expected<std::vector<APFSContainer>, LayoutParseError> containers(std::string_view apfsList);
/// `hdiutil info -plist`; no "images" at all is no image and no failure.
std::expected<std::vector<AttachedDiskImage>, LayoutParseError> diskImages(std::string_view hdiutilInfo);
/// `diskutil apfs listSnapshots <volume> -plist`; never fails, a failure is the reason.
SnapshotListing snapshots(const SystemCommandOutput& output);

/// The first non-empty line of a tool's output (its first 1024 bytes), or "No output"
/// when that line is only spaces and tabs or there is none.
std::string firstLine(std::string_view bytes);
/// The message of a failed command: the first line of its standard error when there is
/// one, else of its standard output.
std::string failureMessage(const SystemCommandOutput& output);

} // namespace StorageLayoutParser

} // namespace brevanto
