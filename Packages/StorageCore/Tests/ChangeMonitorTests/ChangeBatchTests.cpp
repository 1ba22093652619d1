/*
 * Checks how ChangeBatch gathers single changes and hands them on as merged events. Each add names
 * a folder, an event identifier, flags and possibly the entry that changed; take returns the
 * events and leaves the batch empty for the next round.
 */
#include "ChangeMonitor/ChangeBatch.h"
#include "ChangeMonitor/ChangeEvents.h"

#include <gtest/gtest.h>
#include <set>

namespace brevanto {
namespace {

TEST(ChangeBatch, MergesTheEventsOfOnePathInTheOrderPathsFirstChanged) {
    ChangeBatch batch;
    batch.add(RawPath("/r/b"), 5, 0, 11);
    batch.add(RawPath("/r/a"), 6, 0, 30);
    batch.add(RawPath("/r/b"), 7, 0x20);
    batch.add(RawPath("/r/a"), 8, 0x10, 20);
    // The identifier 3 is older than 7 and the entry 11 is already known, so this add must change
    // nothing.
    batch.add(RawPath("/r/b"), 3, 0, 11);
    batch.add(RawPath("/r/a"), 4, 0, 30);
    std::vector<ChangeEvent> events = batch.take();
    // The newest identifier, every flag and each path that changed once, in order.
    EXPECT_EQ(events, (std::vector<ChangeEvent>{{RawPath("/r/b"), 7, 0x20, true, {11}},
                                                {RawPath("/r/a"), 8, 0x10, false, {20, 30}}}));
    EXPECT_TRUE(batch.empty());
    // Nothing of the earlier event for this path, neither identifier 7, flag 0x20 nor entry 11,
    // may survive take.
    batch.add(RawPath("/r/b"), 9, 0);
    EXPECT_EQ(batch.take(), (std::vector<ChangeEvent>{{RawPath("/r/b"), 9, 0, false, {}}}));
}

TEST(ChangeBatch, AFolderOfManyChangedPathsIsHandedOnInPartsOfBoundedSize) {
    ChangeBatch batch;
    constexpr std::uint64_t files = 10'000;
    // Each file made, then written, then written again later on.
    for (std::uint64_t file = 0; file < files; ++file) {
        batch.add(RawPath("/r/burst"), 100 + file, 0, file);
        batch.add(RawPath("/r/burst"), 100 + file, 0, file);
    }
    // Only even files change again, yet every part of the folder has to carry 20'000, the newest
    // identifier.
    for (std::uint64_t file = 0; file < files; file += 2)
        batch.add(RawPath("/r/burst"), 20'000, 0, file);
    batch.add(RawPath("/r/other"), 1, 0, 7);
    std::vector<ChangeEvent> events = batch.take();
    std::set<std::uint64_t> paths;
    std::size_t listed = 0;
    for (const ChangeEvent& event : events) {
        if (event.path != RawPath("/r/burst"))
            continue;
        EXPECT_LE(event.entries.size(), ChangeBatch::maxEntriesPerEvent);
        EXPECT_EQ(event.eventID, 20'000u);
        listed += event.entries.size();
        paths.insert(event.entries.begin(), event.entries.end());
    }
    EXPECT_EQ(listed, files) << "each path once";
    EXPECT_EQ(paths.size(), files);
    EXPECT_EQ(events.back(), (ChangeEvent{RawPath("/r/other"), 1, 0, false, {7}}));
    // Three parts of the burst folder and one event for the other; the count depends on
    // maxEntriesPerEvent.
    EXPECT_EQ(events.size(), 4u);
}

} // namespace
} // namespace brevanto
