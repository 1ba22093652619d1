#pragma once
// A scan the tests lay out node by node and store in a real index through the index's own
// writer, as a finished scan of one root.

#include "ExplorerFixture.h"
#include "Model/StorageIndexInterface.h"
#include "StorageDomain/FileNode.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <optional>
#include <string>
#include <vector>

namespace brevanto::test {

/// The nodes of one scan, with every folder's measurement summed from below.
struct ScanTree {
    std::vector<NodeRecord> records;

    int64_t add(std::optional<int64_t> parent, std::string name, NodeKind kind, int64_t bytes = 0,
                NodeFlags flags = {}, std::optional<double> modified = std::nullopt, int64_t logical = -1,
                uint32_t links = 1) {
        NodeRecord record;
        record.id = static_cast<int64_t>(records.size()) + 1;
        record.parentID = parent;
        record.name = std::move(name);
        record.kind = kind;
        record.flags = flags;
        record.measurement = {logical < 0 ? bytes : logical, bytes, 0, kind == NodeKind::file ? 1 : 0};
        record.identity = {1, static_cast<uint64_t>(record.id)};
        record.linkCount = links;
        record.modificationTime = modified;
        record.depth = parent ? records[static_cast<size_t>(*parent - 1)].depth + 1 : 0;
        records.push_back(std::move(record));
        return records.back().id;
    }

    /// Children come after their parents, so one pass from the end sums every folder.
    void sum() {
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->parentID) {
                StorageMeasurement& parent = records[static_cast<size_t>(*it->parentID - 1)].measurement;
                parent.logicalBytes += it->measurement.logicalBytes;
                parent.allocatedBytes += it->measurement.allocatedBytes;
                parent.fileCount += it->measurement.fileCount;
                parent.descendantCount += 1 + it->measurement.descendantCount;
            }
    }

    /// Stores the summed tree as a finished scan of `root` (the first record); its
    /// identifier, or 0 after a failed assertion.
    int64_t store(StorageIndexInterface& storage, const std::string& root) {
        sum();
        ScanOptions options;
        options.roots = {ScanRoot{RawPath(root)}};
        auto begun = await(storage.beginScan(options, std::nullopt));
        EXPECT_TRUE(begun.has_value());
        if (!begun)
            return 0;
        auto writer = storage.makeWriter(*begun, unmeasuredIndexSpace(), {});
        EXPECT_TRUE(writer.has_value());
        if (!writer)
            return 0;
        (*writer)->accept(records);
        ScanSummary summary;
        summary.rootNodeIDs = {records.front().id};
        EXPECT_TRUE((*writer)->finish(summary));
        return *begun;
    }
};

} // namespace brevanto::test
