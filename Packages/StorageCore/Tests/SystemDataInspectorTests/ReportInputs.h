/*
 * Gives the report builder's tests one common starting point and makers for single facts to add to
 * it. runCases builds fresh inputs for each case, lets arrange change them and hands the same
 * object to check, so no case sees another's changes. The fixed times keep a sensible order: files
 * modified at 500, the scan finished at 1000, the report made at 2000. The functions and
 * references are inline so that several test sources can include the header.
 */
#pragma once
// One small builder of System Data inputs for the report builder's tests: a finished
// scan of a home and nothing else, and makers of the facts each case adds.

#include "SystemDataInspector/SystemDataReportBuilder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brevanto::test {

inline Date at(double seconds) {
    return Date::fromSecondsSince1970(seconds);
}

// One small set of inputs every case starts from: a finished scan of a home and nothing
// else; each case adds what it is about.
inline SystemDataInputs inputs() {
    SystemDataInputs in;
    in.createdAt = at(2000);
    in.home = RawPath("/home/ada");
    MeasuredScan scan;
    scan.isComplete = true;
    scan.finishedAt = at(1000);
    in.scan = scan;
    return in;
}

inline LocationMeasurement measured(std::int64_t bytes, std::int64_t files = 3) {
    LocationMeasurement m;
    m.allocatedBytes = bytes;
    // One byte less than the allocated size, so a test can tell which of the two figures a builder
    // used.
    m.logicalBytes = bytes - 1;
    m.fileCount = files;
    m.modifiedAt = at(500);
    m.nodeID = 7;
    return m;
}

// The path is built from the inode, so different inodes give different paths. Passing nullopt for
// allocated leaves both sizes unknown.
inline UnlinkedOpenFile deleted(std::uint64_t inode, std::vector<UnlinkedOpenFile::Holder> holders,
                                std::optional<std::int64_t> allocated = 4096) {
    UnlinkedOpenFile file;
    file.device = 2049;
    file.inode = inode;
    file.logicalBytes = allocated;
    file.allocatedBytes = allocated;
    file.displayPath = "/home/ada/f" + std::to_string(inode);
    file.holders = std::move(holders);
    return file;
}

// Only the path and the reason vary; the suggested action and the evidence text are fixed, for
// tests to expect.
inline StorageCoverageGap gap(const std::string& path,
                              CoverageReason reason = CoverageReason::unixPermissions) {
    StorageCoverageGap g;
    g.path = RawPath(path);
    g.reason = reason;
    g.suggestedAction = CoverageAction::scanAgain;
    g.evidence = {"Permission denied"};
    return g;
}

inline OrphanCandidate leftover(const std::string& path, const std::string& bundle) {
    OrphanCandidate o;
    o.path = RawPath(path);
    o.bundleIdentifier = bundle;
    o.reasons = {"Named after it."};
    o.caveats = {"It may be in use."};
    return o;
}

inline PhysicalLedger ledger() {
    PhysicalLedger l;
    l.deviceIdentifier = "sda2";
    l.volumeUUID = "u-1";
    l.volumeName = "root";
    l.isStartupData = true;
    l.reportedBytes = 5000;
    l.measuredUpperBytes = 4000;
    // The reported 5000 less the measured 4000 leaves 1000. Both ends are equal, so the remainder
    // is exact and not a range.
    l.residualRange = Int64Range{1000, 1000};
    l.isScanComplete = true;
    l.observedAt = at(2000);
    return l;
}

// Returns the first match in list order, or nullptr. The pointer is good only while the list
// lives, so don't pass a temporary and keep the result.
inline const SystemDataItem* find(const std::vector<SystemDataItem>& items, std::string_view id) {
    auto test = [&](const SystemDataItem& item) { return item.id == id; };
    for (const SystemDataItem& item : items)
        if (const SystemDataItem* found = SystemDataItem::findFirst(item, test))
            return found;
    return nullptr;
}

inline std::vector<std::string> ids(const std::vector<SystemDataItem>& items) {
    std::vector<std::string> out;
    for (const SystemDataItem& item : items)
        out.push_back(item.id);
    return out;
}

inline std::vector<std::string> summaries(const SystemDataItem& item) {
    std::vector<std::string> out;
    for (const StorageEvidence& e : item.evidence)
        out.push_back(e.summary);
    return out;
}

// Only the two category maps are filled; the volume's totals keep their defaults and don't follow
// from the maps.
inline VolumeUsage usage(std::map<SpaceCategory, std::int64_t> bytes,
                         std::map<SpaceCategory, std::int64_t> unreadable = {}) {
    VolumeUsage u(2049);
    u.categoryBytes = std::move(bytes);
    u.unreadableItems = std::move(unreadable);
    return u;
}

/// A case of one builder: what it adds to the inputs and what it then checks.
struct Case {
    const char* name;
    std::function<void(SystemDataInputs&)> arrange;
    std::function<void(const SystemDataInputs&)> check;
};

inline void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Adds the case's name to a failure inside arrange or check, which would otherwise point
        // only at shared code.
        SCOPED_TRACE(c.name);
        SystemDataInputs in = inputs();
        c.arrange(in);
        c.check(in);
    }
}

inline const SystemDataReportTexts& darwin = SystemDataReportTexts::darwin();
// The trailing underscore keeps the name clear of linux, which some compilers predefine as a
// macro.
inline const SystemDataReportTexts& linux_ = SystemDataReportTexts::linux_();

} // namespace brevanto::test
