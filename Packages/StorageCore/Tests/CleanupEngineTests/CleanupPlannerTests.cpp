/*
 * Tests how the planner turns requested paths into a plan of items to move and blocked paths with
 * reasons. The fixture sets up a marked root in a temporary tree, and plan() sends requests
 * through a new planner limited to that root. Its measuring callback makes up sizes from the file
 * names and records each call. Tests then compare items and blocked paths in order. Fake file
 * operations change single statx answers to show locked files or shared identities that are hard
 * to set up for real.
 */
#include "CleanupEngine/CleanupPlanner.h"
#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/DuplicateVerification.h"
#include "CleanupEngine/PlanDigest.h"
#include "FakeFileOperations.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace brevanto;

namespace {

const std::string retained = "This path contains a retained duplicate.";
const std::string unmarked = "The fixture root is not marked as a test fixture.";
const std::string protectedInside = "This folder contains protected or unverified data.";

class PlannerTest : public ::testing::Test {
protected:
    PlannerTest()
        : root(tree.path("BrevantoFixtures/fx")) {
        // Without this marker file the planner blocks each request under the root, so it has to
        // exist before a test makes a plan.
        tree.writeFile("BrevantoFixtures/fx/.brevanto-fixture");
    }

    CleanupPlanner planner() {
        // The callback captures the fixture and the planner points at the fixture's operations, so
        // a planner must not outlive the test that asked for it.
        CleanupPlanner p(
            MutationScope::fixtures({RawPath(root)}), ProtectedPathPolicy(),
            [this](const std::vector<RawPath>& paths) {
                measured.push_back(paths);
                std::map<RawPath, ItemMeasurement> out;
                // The name decides the answer: a path ending in "unmeasured" is left out of the
                // result, one ending in "partial" gets 4096 bytes marked as incomplete, and others
                // get 4096 bytes marked as complete.
                for (const auto& path : paths)
                    if (!path.bytes().ends_with("unmeasured"))
                        out[path] = ItemMeasurement{4096, 10, 1, !path.bytes().ends_with("partial"), 0};
                return out;
            });
        p.operations = &operations;
        return p;
    }

    std::string at(const std::string& relative) const { return root + "/" + relative; }

    CleanupRequest manual(const std::string& relative, std::vector<std::string> notes = {}) const {
        return CleanupRequest{RawPath(at(relative)), CleanupOrigin{CleanupOrigin::ManualSelection{}},
                              RiskLevel::reviewRequired, std::nullopt, std::move(notes)};
    }

    CleanupPlan plan(std::vector<CleanupRequest> requests) {
        return planner().makePlan("Review", std::move(requests), Date::fromSecondsSince1970(1'700'000'000.5));
    }

    static std::vector<std::string> itemPaths(const CleanupPlan& plan) {
        std::vector<std::string> out;
        for (const auto& item : plan.items)
            out.push_back(item.path().bytes());
        return out;
    }

    // Keeps the plan's order, so comparisons with the result check the sorting as well as the
    // reasons.
    static std::vector<std::pair<std::string, std::string>> blockedOf(const CleanupPlan& plan) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : plan.blocked)
            out.emplace_back(b.path.bytes(), b.reason);
        return out;
    }

    // Must stay declared before root, because members are initialized in this order and root asks
    // the tree for its path.
    test::TempTree tree;
    std::string root;
    test::FakeFileOperations operations;
    // One entry for each call of the callback, which shows both how often the planner measured and
    // what it asked for.
    std::vector<std::vector<RawPath>> measured;
};

} // namespace

TEST_F(PlannerTest, NoRequestsStillMeasureOnce) {
    CleanupPlan p = plan({});
    EXPECT_TRUE(p.items.empty());
    EXPECT_TRUE(p.blocked.empty());
    // Measuring is a single call for the whole plan, made even when the list is empty.
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_TRUE(measured[0].empty());
    EXPECT_EQ(p.title, "Review");
    EXPECT_EQ(p.createdAt, Date::fromSecondsSince1970(1'700'000'000.5));
    EXPECT_EQ(p.policyVersion, ProtectedPathPolicy::version);
}

TEST_F(PlannerTest, ItemsInSortedOrderWithWhatWasSeen) {
    tree.writeFile("BrevantoFixtures/fx/b/file");
    tree.writeFile("BrevantoFixtures/fx/a/partial");
    tree.writeFile("BrevantoFixtures/fx/unmeasured");
    tree.makeDirectory("BrevantoFixtures/fx/Z");
    CleanupPlan p =
        plan({manual("b/file", {"picked"}), manual("a/partial"), manual("unmeasured"), manual("Z")});

    // Fewer components first, then byte order ("Z" before "u").
    EXPECT_EQ(itemPaths(p),
              (std::vector<std::string>{at("Z"), at("unmeasured"), at("a/partial"), at("b/file")}));
    // Ids are given after sorting, so they match the position in the plan and not the order of the
    // requests. Journal records refer to items by this number.
    for (size_t i = 0; i < p.items.size(); ++i)
        EXPECT_EQ(p.items[i].id, static_cast<std::int64_t>(i));
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].size(), 4u);

    const CleanupItem& file = p.items[3];
    EXPECT_EQ(file.location, (ScopedLocation{RawPath(root), {"b", "file"}}));
    auto rootFolder = DirectoryHandle::open(RawPath(root));
    auto b = DirectoryHandle::open(RawPath(at("b")));
    ASSERT_TRUE(rootFolder && b);
    // One identity for each folder on the way, starting with the root and ending with the parent:
    // here the root, then b.
    EXPECT_EQ(file.ancestors, (std::vector<FileIdentity>{*rootFolder->identity(), *b->identity()}));
    // The expected state is the one read through the parent folder, so a later step can tell
    // whether the name still leads to the same file.
    EXPECT_EQ(file.expected, *b->state("file"));
    EXPECT_EQ(file.notes, std::vector<std::string>{"picked"});
    EXPECT_EQ(file.risk, RiskLevel::reviewRequired);
    EXPECT_EQ(file.measuredBytes, 4096);
    EXPECT_TRUE(file.measurementComplete);
    // An incomplete measurement keeps its figure of 4096 and is only marked as partial.
    EXPECT_EQ(p.items[2].measuredBytes, 4096);
    EXPECT_FALSE(p.items[2].measurementComplete);
    // An item without a measurement has no size, which is different from a size of zero.
    EXPECT_EQ(p.items[1].measuredBytes, std::nullopt);
    EXPECT_FALSE(p.items[1].measurementComplete);
}

TEST_F(PlannerTest, WhatAPlanHoldsOnceAndWhatItBlocks) {
    // Both photos get the same 70'000 bytes, since a duplicate request needs two files with equal
    // content.
    const std::string content(70'000, 'k');
    tree.writeFile("BrevantoFixtures/fx/dir/inner");
    tree.writeFile("BrevantoFixtures/fx/keepers/photo.jpg", content);
    tree.writeFile("BrevantoFixtures/fx/extras/photo.jpg", content);
    tree.writeFile("BrevantoFixtures/fx/linked");
    tree.makeHardLink("BrevantoFixtures/fx/linked", "BrevantoFixtures/fx/linked-2");
    tree.makeHardLink("BrevantoFixtures/fx/linked", "BrevantoFixtures/fx/linked-3");
    tree.writeFile("BrevantoFixtures/fx/theirs");
    // On Linux, giving a file to another user takes root rights, so an ordinary user's run ends at
    // this line.
    ASSERT_EQ(::chown(at("theirs").c_str(), ::getuid() + 1, static_cast<gid_t>(-1)), 0);
    tree.writeFile("BrevantoFixtures/fx/refused/locked");
    tree.writeFile("BrevantoFixtures/fx/refused/fine");
    tree.writeFile("BrevantoFixtures/fx/own-lock");
    // The flag is faked because setting it for real needs special rights and would keep the tree
    // from being removed. It applies by name, to one file inside a folder and to one that is
    // requested directly.
    operations.adjustStatx = [](int, const std::string& name, struct statx& out) {
        if (name == "locked" || name == "own-lock") {
            // The mask tells which attributes the file system reports at all. An attribute bit
            // without its mask bit means "not known", so both are set.
            out.stx_attributes_mask |= STATX_ATTR_IMMUTABLE;
            out.stx_attributes |= STATX_ATTR_IMMUTABLE;
        }
    };

    auto keptState = *DirectoryHandle::open(RawPath(at("keepers")))->state("photo.jpg");
    auto extraState = *DirectoryHandle::open(RawPath(at("extras")))->state("photo.jpg");
    auto digest = DuplicateVerification::digest(RawPath(at("keepers/photo.jpg")), RawPath(root),
                                                keptState.identity, false);
    ASSERT_TRUE(digest);
    // The origin names the copy to keep, along with both identities and the content digest. This
    // is what makes the kept photo, and the folder holding it, off limits for the rest of the
    // plan.
    CleanupRequest duplicate{
        RawPath(at("extras/photo.jpg")),
        CleanupOrigin{CleanupOrigin::Duplicate{RawPath(at("keepers/photo.jpg")), keptState.identity,
                                               extraState.identity, *digest}},
        RiskLevel::lowRiskTransient,
        std::nullopt,
        {}};

    // Twelve requests become five items and five blocked paths: the two for dir and the one for
    // dir/inner share an item, and each of the others ends up on one side.
    CleanupPlan p = plan({manual("dir/inner"), manual("dir"), manual("dir"), manual("keepers"), duplicate,
                          manual("linked"), manual("theirs"), manual("refused"), manual("refused/fine"),
                          manual("own-lock"), manual("missing"), manual("keepers/photo.jpg")});

    // The folder refused is blocked because of the locked file inside it, yet the file fine,
    // requested by itself, stays an item. A blocked folder does not take its content down with it.
    EXPECT_EQ(itemPaths(p), (std::vector<std::string>{at("dir"), at("linked"), at("theirs"),
                                                      at("extras/photo.jpg"), at("refused/fine")}));
    // The folder and what was picked inside it are one item.
    EXPECT_EQ(p.items[0].notes,
              (std::vector<std::string>{"Also includes the selected item " + at("dir") + ".",
                                        "Also includes the selected item " + at("dir/inner") + "."}));
    // The file has three links in all, so two others remain after this one is moved.
    EXPECT_EQ(p.items[1].notes,
              std::vector<std::string>{"It has 2 other hard link(s); its space is freed only "
                                       "when every link is removed."});
    EXPECT_EQ(p.items[2].notes,
              std::vector<std::string>{"It belongs to another user or to the system; moving it may "
                                       "need administrator rights."});
    // Blocked paths are sorted like items, fewer components first. The folder keepers is refused
    // merely for containing the kept photo, although nobody asked for that folder as a duplicate.
    EXPECT_EQ(blockedOf(p), (std::vector<std::pair<std::string, std::string>>{
                                {at("keepers"), retained},
                                {at("missing"), "It no longer exists."},
                                {at("own-lock"), "It is locked (immutable or append-only)."},
                                {at("refused"), protectedInside},
                                {at("keepers/photo.jpg"), retained},
                            }));
}

TEST_F(PlannerTest, TheSameFolderUnderTwoPathsIsOneItem) {
    tree.makeDirectory("BrevantoFixtures/fx/real");
    CleanupPlanner p = planner();
    // Another root that leads to the same folder (as a bind mount would).
    const std::string other = tree.path("BrevantoFixtures/other");
    tree.writeFile("BrevantoFixtures/other/.brevanto-fixture");
    ASSERT_EQ(::symlink(at("real").c_str(), (other + "/alias").c_str()), 0);
    p.scope = MutationScope::fixtures({RawPath(root), RawPath(other)});
    CleanupPlan made =
        p.makePlan("t", {manual("real"), CleanupRequest{RawPath(other + "/alias"), {}, {}, {}, {}}},
                   Date::fromSecondsSince1970(0));
    // A link is its own object, not the folder it names: both are items.
    EXPECT_EQ(made.items.size(), 2u);

    test::FakeFileOperations sameIdentity;
    tree.makeDirectory("BrevantoFixtures/other/twin");
    // The identity of the first folder, which the fake then reports for the second one as well.
    FileIdentity real = *DirectoryHandle::open(RawPath(at("real")))->identity();
    // Read by its name and from its own descriptor alike, as a bind mount would show it.
    sameIdentity.adjustStatx = [&](int dirfd, const std::string& name, struct statx& out) {
        // An empty name means that the descriptor itself is queried, so the folder is recognized
        // by the path behind the descriptor. Changing only one of the two answers would make it
        // look as if the folder had been replaced between the reads.
        if (name == "twin" || (name.empty() && test::FakeFileOperations::pathOf(dirfd) == other + "/twin")) {
            // The identity holds one device number while statx reports it in two parts, so it has
            // to be split.
            out.stx_dev_major = ::major(real.device);
            out.stx_dev_minor = ::minor(real.device);
            out.stx_ino = real.inode;
        }
    };
    p.operations = &sameIdentity;
    made = p.makePlan("t", {manual("real"), CleanupRequest{RawPath(other + "/twin"), {}, {}, {}, {}}},
                      Date::fromSecondsSince1970(0));
    // The first path in sorted order becomes the item; the other is reported as blocked under its
    // own path, so no request disappears silently.
    EXPECT_EQ(itemPaths(made), std::vector<std::string>{at("real")});
    EXPECT_EQ(blockedOf(made),
              (std::vector<std::pair<std::string, std::string>>{
                  {other + "/twin", "The same item is already in the plan under another path."}}));
}

TEST_F(PlannerTest, RequestsThatCannotBeReachedOrJudged) {
    tree.writeFile("BrevantoFixtures/fx/real/file");
    tree.makeSymlink("BrevantoFixtures/fx/through", at("real"));
    // The reason of entry 4 is replaced below by its index, so a new case put before it would
    // shift the wrong one. The root itself is refused like a path outside, since only what lies
    // below it can be an item. Levels count from the root, so the link directly under it is level
    // 1.
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {"relative/path", "The path is not a plain absolute path."},
        {at("a/../real/file"), "The path is not a plain absolute path."},
        {tree.path("elsewhere/file"), "It is outside the folders Brevanto may change (a test fixture)."},
        {root, "It is outside the folders Brevanto may change (a test fixture)."},
        {at(".brevanto-fixture"), "macOS manages it (Trash, Spotlight, versions or backups)."},
        {at("through/file"), "A folder on the way (level 1) is now a link or not a folder."},
    };
    // The marker's own refusal is worded for the running platform.
    cases[4].reason =
        *ProtectedPathPolicy()
             .evaluate(ScopedLocation{RawPath(root), {".brevanto-fixture"}}, AuthorizedRoot::Kind::fixture)
             .deniedReason;
    for (const auto& c : cases) {
        CleanupPlan p = plan({CleanupRequest{RawPath(c.path), {}, {}, {}, {}}});
        EXPECT_TRUE(p.items.empty()) << c.path;
        EXPECT_EQ(blockedOf(p), (std::vector<std::pair<std::string, std::string>>{{c.path, c.reason}}))
            << c.path;
    }

    // Uses a user scope in place of the fixture one to get the other wording. check() judges a
    // single request and returns the refusal directly, without a plan.
    CleanupPlanner user(MutationScope::user(RawPath(tree.path("home")), true), ProtectedPathPolicy(),
                        [](const std::vector<RawPath>&) { return std::map<RawPath, ItemMeasurement>{}; });
    auto outside = user.check(CleanupRequest{RawPath(tree.path("elsewhere/file")), {}, {}, {}, {}});
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error().reason, "It is outside the folders Brevanto may change (your home folder and "
                                      "Applications).");
}

TEST_F(PlannerTest, AnUnmarkedFixtureBlocksEverything) {
    tree.writeFile("BrevantoFixtures/fx/file");
    EXPECT_TRUE(CleanupPlanner::isMarkedFixture(RawPath(root)));
    ::unlink(at(".brevanto-fixture").c_str());
    // The same file would be accepted with the marker in place, so the missing marker alone causes
    // the refusal.
    CleanupPlan p = plan({manual("file")});
    EXPECT_TRUE(p.items.empty());
    EXPECT_EQ(blockedOf(p), (std::vector<std::pair<std::string, std::string>>{{at("file"), unmarked}}));

    // A folder of the marker's name is no marker.
    tree.makeDirectory("BrevantoFixtures/fx/.brevanto-fixture");
    EXPECT_FALSE(CleanupPlanner::isMarkedFixture(RawPath(root)));
    EXPECT_EQ(blockedOf(plan({manual("file")})),
              (std::vector<std::pair<std::string, std::string>>{{at("file"), unmarked}}));

    // Nor is a marked folder outside a fixtures folder, or one reached through a link.
    tree.writeFile("plain/.brevanto-fixture");
    EXPECT_FALSE(CleanupPlanner::isMarkedFixture(RawPath(tree.path("plain"))));
    tree.writeFile("BrevantoFixtures/real/.brevanto-fixture");
    tree.makeSymlink("BrevantoFixtures/alias", tree.path("BrevantoFixtures/real"));
    // The real folder passes, so the refusal of its alias in the next line comes from the link and
    // not from the marker.
    EXPECT_TRUE(CleanupPlanner::isMarkedFixture(RawPath(tree.path("BrevantoFixtures/real"))));
    EXPECT_FALSE(CleanupPlanner::isMarkedFixture(RawPath(tree.path("BrevantoFixtures/alias"))));
}

TEST_F(PlannerTest, ThePlansDigestHoldsAcrossItsJsonForm) {
    tree.writeFile("BrevantoFixtures/fx/dir/file");
    tree.writeFile("BrevantoFixtures/fx/other");
    // Chosen so that the digest and the JSON form cover a merged item with notes, a plain item and
    // a blocked path.
    CleanupPlan p = plan({manual("dir"), manual("dir/file"), manual("other"), manual("missing")});
    ASSERT_EQ(p.items.size(), 2u);
    const std::string digest = planDigest(p);
    EXPECT_EQ(digest.size(), 64u);
    EXPECT_EQ(planDigest(p), digest);
    auto back = decodeJson<CleanupPlan>(encodeJson(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    EXPECT_EQ(planDigest(*back), digest);
    // The confirmation is made from the decoded plan and tested against the original, so a
    // difference introduced by the JSON form would break it.
    EXPECT_TRUE(confirms(confirmationOf(*back, Date::fromSecondsSince1970(1), {}, false), p));
    // Two plans of the same requests differ in identity, so in digest too.
    EXPECT_NE(planDigest(plan({manual("dir"), manual("dir/file"), manual("other"), manual("missing")})),
              digest);
}
