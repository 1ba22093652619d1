/*
 * Builds scan progress by hand from the bottom up: entries go into a root, which adds up their
 * sizes, and roots go into a record whose totals, path and elapsed time are fixed, so the header's
 * numbers do not depend on the rows. The fixture prepares a model that is already scanning a
 * folder but has no record yet. A test constructs its view on that model and then hands the model
 * records.
 */
#pragma once
// Progress records written by hand for the live scan view's tests, a model to show them
// in, and US English number formatting for the scope of a test.

#include "Overview/LiveScanView.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ViewTestScope.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace brevanto::test {

inline LiveEntry liveEntry(std::int64_t id, std::string name, std::int64_t allocated, std::int64_t logical,
                           NodeKind kind = NodeKind::file, bool complete = true, NodeFlags flags = {},
                           std::int64_t descendants = 0) {
    LiveEntry entry;
    entry.id = id;
    entry.name = std::move(name);
    entry.kind = kind;
    entry.flags = flags;
    entry.measurement = {
        .logicalBytes = logical, .allocatedBytes = allocated, .descendantCount = descendants};
    entry.isComplete = complete;
    return entry;
}

inline LiveRoot liveRoot(std::string path, std::vector<LiveEntry> entries, std::int64_t entryCount = -1) {
    LiveRoot root;
    root.path = RawPath(std::move(path));
    for (const LiveEntry& entry : entries) {
        root.measuredSoFar.allocatedBytes += entry.measurement.allocatedBytes;
        root.measuredSoFar.logicalBytes += entry.measurement.logicalBytes;
    }
    // A negative count means as many as the entries given; 350 with 200 entries describes a list
    // that was cut. The size is read before the move below.
    root.entryCount = entryCount < 0 ? static_cast<std::int64_t>(entries.size()) : entryCount;
    root.entries = std::move(entries);
    return root;
}

inline ScanProgress progressOf(std::vector<LiveRoot> roots) {
    ScanProgress progress;
    progress.totals.files = 1'234'567;
    progress.totals.directories = 8'910;
    progress.totals.allocatedBytes = 5'300'000'000;
    progress.totals.logicalBytes = 4'100'000'000;
    progress.currentPath = RawPath("/home/tester/Projects/brevanto/build/Packages/StorageCore");
    progress.elapsed = std::chrono::seconds(83);
    progress.live = std::move(roots);
    return progress;
}

class LiveScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = fixture.make();
        model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
        model->setActivity(AppModel::Activity::scanning);
    }

    // Declared first, so it is in place before the model is made and outlives it.
    ViewTestScope scope;
    DesktopScope& desktop = scope.desktop;
    AppModelFixture fixture;
    std::unique_ptr<AppModel> model;
};

} // namespace brevanto::test
