/*
 * Feeds mountChanges two hand-made mount tables and checks that it reports arrivals ahead of
 * departures, and nothing for a table compared with itself.
 */
#include "ChangeMonitor/MountChanges.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

MountEntry mount(std::uint64_t id, std::uint64_t parent, const char* path) {
    MountEntry entry;
    entry.mountPath = RawPath(path);
    entry.filesystemType = "tmpfs";
    entry.mountID = id;
    entry.parentID = parent;
    return entry;
}

TEST(MountChanges, TellsMountsThatCameAndWentAndThoseHiddenUnderAnother) {
    std::vector<MountEntry> before = {mount(1, 0, "/"), mount(2, 1, "/media/stick"), mount(3, 1, "/srv")};
    // Mount 4 has mount 3 as its parent and the same path, which is how a stacked mount looks in
    // the table. So /srv is expected twice, as arrived for 4 and as gone for 3, though 3 is still
    // listed.
    std::vector<MountEntry> after = {mount(1, 0, "/"), mount(3, 1, "/srv"), mount(4, 3, "/srv"),
                                     mount(5, 1, "/home/u/mnt")};
    // Mount 4 on top of 3 hides it: /srv leads elsewhere now.
    EXPECT_EQ(mountChanges(before, after), (std::vector<MountChange>{{RawPath("/srv"), true},
                                                                     {RawPath("/home/u/mnt"), true},
                                                                     {RawPath("/media/stick"), false},
                                                                     {RawPath("/srv"), false}}));
    EXPECT_TRUE(mountChanges(after, after).empty());
}

} // namespace
} // namespace brevanto
