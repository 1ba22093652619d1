#pragma once
// Deleted files that running processes still hold open: their blocks stay allocated
// until the last holder closes them, and no scan of the folders can find them. These
// records only describe what an open-file inspection found.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

/// One deleted file that is still open, listed once however many processes hold it.
struct UnlinkedOpenFile {
    /// One process that holds the file open: through descriptors, by a mapping of it
    /// into memory (which keeps it after its descriptor closed), or as the program it runs.
    struct Holder {
        std::int32_t pid = 0;
        std::string command{};
        std::vector<std::int32_t> descriptors{};
        bool memoryMapped = false;
        bool runningProgram = false;

        bool operator==(const Holder&) const = default;
    };

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::int64_t> logicalBytes{};
    std::optional<std::int64_t> allocatedBytes{};
    /// For display only.
    std::optional<std::string> displayPath{};
    std::vector<Holder> holders{};
    MeasurementSource source = MeasurementSource::processDescriptors;

    /// "<device>:<inode>", both in plain decimal.
    std::string id() const;
    /// Descriptors over all holders.
    std::int64_t descriptorCount() const;

    bool operator==(const UnlinkedOpenFile&) const = default;
};

/// The result of one open-file inspection.
struct UnlinkedOpenFileReport {
    /// One process's share of a report; computed, never stored.
    struct ProcessSummary {
        std::int32_t pid = 0;
        std::string command{};
        std::int64_t descriptorCount = 0;
        std::int64_t fileCount = 0;
        /// Absent when any of the process's files has no known allocation.
        std::optional<std::int64_t> allocatedBytes{};

        std::int32_t id() const { return pid; }

        bool operator==(const ProcessSummary&) const = default;
    };

    std::vector<UnlinkedOpenFile> files{};
    std::int64_t processesInspected = 0;
    std::int64_t processesRefused = 0;
    std::optional<std::string> problem{};
    Date observedAt{};

    /// The allocated bytes of all files, each counted once; absent as soon as one file
    /// has no known allocation.
    std::optional<std::int64_t> allocatedBytes() const;
    /// The same sum with unknown allocations counted as 0.
    std::int64_t allocatedBytesLowerBound() const;
    std::int64_t unknownAllocationCount() const;
    /// One summary per holding process: known allocations first, larger first, then
    /// more descriptors first, then the smaller process identifier.
    std::vector<ProcessSummary> processSummaries() const;

    bool operator==(const UnlinkedOpenFileReport&) const = default;
};

void to_json(Json& j, const UnlinkedOpenFile::Holder& holder);
void from_json(const Json& j, UnlinkedOpenFile::Holder& holder);
void to_json(Json& j, const UnlinkedOpenFile& file);
void from_json(const Json& j, UnlinkedOpenFile& file);
void to_json(Json& j, const UnlinkedOpenFileReport::ProcessSummary& summary);
void from_json(const Json& j, UnlinkedOpenFileReport::ProcessSummary& summary);
void to_json(Json& j, const UnlinkedOpenFileReport& report);
void from_json(const Json& j, UnlinkedOpenFileReport& report);

} // namespace brevanto

template <>
struct std::hash<brevanto::UnlinkedOpenFile::Holder> {
    size_t operator()(const brevanto::UnlinkedOpenFile::Holder& h) const noexcept {
        return brevanto::hashValues(h.pid, h.command, h.descriptors, h.memoryMapped, h.runningProgram);
    }
};
template <>
struct std::hash<brevanto::UnlinkedOpenFile> {
    size_t operator()(const brevanto::UnlinkedOpenFile& f) const noexcept {
        return brevanto::hashValues(f.device, f.inode, f.logicalBytes, f.allocatedBytes, f.displayPath,
                                    f.holders, f.source);
    }
};
template <>
struct std::hash<brevanto::UnlinkedOpenFileReport::ProcessSummary> {
    size_t operator()(const brevanto::UnlinkedOpenFileReport::ProcessSummary& s) const noexcept {
        return brevanto::hashValues(s.pid, s.command, s.descriptorCount, s.fileCount, s.allocatedBytes);
    }
};
template <>
struct std::hash<brevanto::UnlinkedOpenFileReport> {
    size_t operator()(const brevanto::UnlinkedOpenFileReport& r) const noexcept {
        return brevanto::hashValues(r.files, r.processesInspected, r.processesRefused, r.problem,
                                    r.observedAt);
    }
};
