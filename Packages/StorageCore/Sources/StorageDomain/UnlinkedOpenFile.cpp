/*
 * Derives totals and per-process summaries from the files an inspection found, and converts the
 * records to JSON and back. Nothing is cached: each figure is computed from the file and holder
 * lists when asked for. The report totals count a file once, while the summaries charge it in full
 * to each process holding it, so the summaries can add up to more than the total. An unknown
 * allocation makes an exact figure absent instead of silently too small.
 */
#include "StorageDomain/UnlinkedOpenFile.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <limits>
#include <map>

namespace brevanto {

// An inode number is unique only within its device, so both are needed. The colon keeps pairs
// apart: device 1 with inode 23 and device 12 with inode 3 would otherwise both read "123".
std::string UnlinkedOpenFile::id() const {
    return std::to_string(device) + ":" + std::to_string(inode);
}

// A holder that keeps the file only through a mapping or as its running program can have no
// descriptors and then adds 0, so a result of 0 does not mean that nobody holds the file.
std::int64_t UnlinkedOpenFile::descriptorCount() const {
    std::int64_t count = 0;
    for (const auto& holder : holders)
        count += static_cast<std::int64_t>(holder.descriptors.size());
    return count;
}

// An empty list gives 0, not an absent value. With one file of 10 bytes and one unknown, this is
// absent while the lower bound is 10.
std::optional<std::int64_t> UnlinkedOpenFileReport::allocatedBytes() const {
    if (unknownAllocationCount() > 0)
        return std::nullopt;
    return allocatedBytesLowerBound();
}

std::int64_t UnlinkedOpenFileReport::allocatedBytesLowerBound() const {
    std::int64_t sum = 0;
    for (const auto& file : files)
        sum = saturatingAdd(sum, file.allocatedBytes.value_or(0));
    return sum;
}

// Tests whether a figure is present, not its value: a file known to occupy 0 bytes is not counted
// here.
std::int64_t UnlinkedOpenFileReport::unknownAllocationCount() const {
    return std::count_if(files.begin(), files.end(), [](const auto& f) { return !f.allocatedBytes; });
}

// Works in two passes: first a tally per process identifier over all holders of all files, then
// one summary per tally, sorted at the end.
std::vector<UnlinkedOpenFileReport::ProcessSummary> UnlinkedOpenFileReport::processSummaries() const {
    struct Tally {
        std::int64_t descriptors = 0;
        std::optional<std::string> command;
        std::int64_t files = 0;
        std::int64_t knownBytes = 0;
        bool unknown = false;
    };
    std::map<std::int32_t, Tally> tallies;
    for (const auto& file : files) {
        for (const auto& holder : file.holders) {
            Tally& t = tallies[holder.pid];
            t.descriptors += static_cast<std::int64_t>(holder.descriptors.size());
            // The optional marks "not set yet", so an empty name from the first entry is kept and
            // not replaced by a later one.
            if (!t.command)
                t.command = holder.command; // the first holder entry met names the process
            // Counts holder entries, which equals the number of files as long as a process appears
            // once among a file's holders.
            t.files += 1;
            // A 100-byte file held by processes 7 and 8 adds 100 to each. One file of unknown size
            // marks the process for good, and its known bytes are then dropped from the summary.
            if (file.allocatedBytes)
                t.knownBytes = saturatingAdd(t.knownBytes, *file.allocatedBytes);
            else
                t.unknown = true;
        }
    }

    std::vector<ProcessSummary> summaries;
    summaries.reserve(tallies.size());
    for (const auto& [pid, t] : tallies) {
        summaries.push_back(ProcessSummary{
            .pid = pid,
            .command = t.command.value_or("?"),
            .descriptorCount = t.descriptors,
            .fileCount = t.files,
            .allocatedBytes = t.unknown ? std::nullopt : std::optional<std::int64_t>(t.knownBytes),
        });
    }
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const ProcessSummary& a, const ProcessSummary& b) {
                         // Has to come first: after it both figures are present or both are
                         // absent, so the next test can compare them. Two absent figures fall
                         // through to the descriptor count.
                         if (a.allocatedBytes.has_value() != b.allocatedBytes.has_value())
                             return a.allocatedBytes.has_value();
                         if (a.allocatedBytes && *a.allocatedBytes != *b.allocatedBytes)
                             return *a.allocatedBytes > *b.allocatedBytes;
                         if (a.descriptorCount != b.descriptorCount)
                             return a.descriptorCount > b.descriptorCount;
                         // Process identifiers are unique here because they were the map's keys,
                         // so no two summaries tie and the order is the same on each run.
                         return a.pid < b.pid;
                     });
    return summaries;
}

void to_json(Json& j, const UnlinkedOpenFile::Holder& h) {
    j = Json::object();
    json::put(j, "pid", h.pid);
    json::put(j, "command", h.command);
    json::put(j, "descriptors", h.descriptors);
    json::put(j, "memoryMapped", h.memoryMapped);
    json::put(j, "runningProgram", h.runningProgram);
}

void from_json(const Json& j, UnlinkedOpenFile::Holder& h) {
    json::require(j, "pid", h.pid);
    json::require(j, "command", h.command);
    json::require(j, "descriptors", h.descriptors);
    // Reports written before mappings and programs were looked at have neither.
    std::optional<bool> mapped, running;
    // Read into optionals first so that a missing key ends up as false, whatever the holder
    // contained before.
    json::optional(j, "memoryMapped", mapped);
    json::optional(j, "runningProgram", running);
    h.memoryMapped = mapped.value_or(false);
    h.runningProgram = running.value_or(false);
}

// The identifier is not written, since it can be rebuilt from device and inode.
void to_json(Json& j, const UnlinkedOpenFile& f) {
    j = Json::object();
    json::put(j, "device", f.device);
    json::put(j, "inode", f.inode);
    json::put(j, "logicalBytes", f.logicalBytes);
    json::put(j, "allocatedBytes", f.allocatedBytes);
    json::put(j, "displayPath", f.displayPath);
    json::put(j, "holders", f.holders);
    json::put(j, "source", f.source);
}

void from_json(const Json& j, UnlinkedOpenFile& f) {
    json::require(j, "device", f.device);
    json::require(j, "inode", f.inode);
    json::optional(j, "logicalBytes", f.logicalBytes);
    json::optional(j, "allocatedBytes", f.allocatedBytes);
    json::optional(j, "displayPath", f.displayPath);
    json::require(j, "holders", f.holders);
    json::require(j, "source", f.source);
}

void to_json(Json& j, const UnlinkedOpenFileReport::ProcessSummary& s) {
    j = Json::object();
    json::put(j, "pid", s.pid);
    json::put(j, "command", s.command);
    json::put(j, "descriptorCount", s.descriptorCount);
    json::put(j, "fileCount", s.fileCount);
    json::put(j, "allocatedBytes", s.allocatedBytes);
}

void from_json(const Json& j, UnlinkedOpenFileReport::ProcessSummary& s) {
    json::require(j, "pid", s.pid);
    json::require(j, "command", s.command);
    json::require(j, "descriptorCount", s.descriptorCount);
    json::require(j, "fileCount", s.fileCount);
    json::optional(j, "allocatedBytes", s.allocatedBytes);
}

// Stores only what the inspection found. Totals and process summaries are computed again from the
// files after reading, so they cannot disagree with the list.
void to_json(Json& j, const UnlinkedOpenFileReport& r) {
    j = Json::object();
    json::put(j, "files", r.files);
    json::put(j, "processesInspected", r.processesInspected);
    json::put(j, "processesRefused", r.processesRefused);
    json::put(j, "problem", r.problem);
    json::put(j, "observedAt", r.observedAt);
}

void from_json(const Json& j, UnlinkedOpenFileReport& r) {
    json::require(j, "files", r.files);
    json::require(j, "processesInspected", r.processesInspected);
    json::require(j, "processesRefused", r.processesRefused);
    json::optional(j, "problem", r.problem);
    json::require(j, "observedAt", r.observedAt);
}

} // namespace brevanto
