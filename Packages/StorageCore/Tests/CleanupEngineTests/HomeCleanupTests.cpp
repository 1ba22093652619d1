// A cleanup of a real home folder made in a temporary folder, planned and run by the
// engine as the application runs it: what the policy refuses never reaches the Trash,
// however the user picked it, and each refused item says why.

#include "CleanupEngine/ProtectedInside.h"
#include "CleanupJobFixture.h"

#include <gtest/gtest.h>
#include <map>

using namespace brevanto;
using namespace brevanto::test;

namespace {

// The tests compare these sentences for exact equality with the reasons the engine gives, so a
// change of wording there has to be repeated here.
const std::string credentials = "It holds credentials or keys.";
const std::string snapManaged = "Snap manages this folder; only items inside it can be moved.";
const std::string unverified = "This folder contains protected or unverified data.";

// Home, trash and journal are siblings under one temporary tree, so what a run writes to the trash
// or the journal never turns up as an item of the home being planned.
class HomeCleanupTest : public ::testing::Test {
protected:
    HomeCleanupTest()
        : home(tree.makeDirectory("home")) {
        // Only the trash folder is made here; the journal is named by its path alone, in policy(),
        // run() and the recovery step.
        tree.makeDirectory("trash");
    }

    std::string at(const std::string& relative) const { return home + "/" + relative; }
    void file(const std::string& relative, std::string_view content = "x") {
        tree.writeFile("home/" + relative, content);
    }

    // Planner and executor each get a policy built by this method, so both judge by the same rules
    // although no verdict is handed from one to the other here.
    ProtectedPathPolicy policy() const {
        // No XDG variable set: every folder at its default place in this home.
        auto environment = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
        return ProtectedPathPolicy::forUser(RawPath(home), {RawPath(tree.path("journal"))}, environment);
    }
    MutationScope scope() const { return MutationScope::user(RawPath(home), false); }

    // The measuring callback answers with an empty map, so the plans carry no measured sizes. The
    // tests built on this method look at items, notes and refusals only.
    CleanupPlan plan(std::vector<CleanupRequest> requests) const {
        CleanupPlanner planner(scope(), policy(), [](const std::vector<RawPath>&) {
            return std::map<RawPath, ItemMeasurement>{};
        });
        return planner.makePlan("Review", std::move(requests), Date::fromSecondsSince1970(1'700'000'000));
    }

    // Without an origin the request carries a default CleanupOrigin. This matters: the same folder
    // picked as a leftover is not split into its items, as the Snap test shows.
    CleanupRequest picked(const std::string& path, CleanupOrigin origin = {}) const {
        return CleanupRequest{RawPath(path), std::move(origin), RiskLevel::reviewRequired, std::nullopt, {}};
    }

    // Confirms the plan on the user's behalf and runs it. A run that fails is recorded as a test
    // failure and gives an empty receipt, so callers that index into the entries must check their
    // number first.
    CleanupReceipt run(const CleanupPlan& plan) {
        // The receipt can be restored later because the recovery step opens another journal on
        // this same path and looks the job up by the receipt's id.
        CleanupJournal journal(RawPath(tree.path("journal")), 0);
        CleanupExecutor executor(scope(), policy(), journal,
                                 std::make_shared<FixedTrashLocator>(RawPath(tree.path("trash"))),
                                 std::make_shared<FixedProcessListing>(), ApplicationRegistry::live());
        ScanCancellation never;
        auto receipt = executor.run(plan, CleanupWorld::confirm(plan), never);
        EXPECT_TRUE(receipt) << (receipt ? "" : receipt.error().description());
        return receipt ? *receipt : CleanupReceipt{};
    }

    // Keyed by path, so of two refusals for one path only the last would remain. Comparing the
    // whole map therefore proves which paths are refused, not how many entries the plan holds.
    static std::map<std::string, std::string> blockedOf(const CleanupPlan& plan) {
        std::map<std::string, std::string> out;
        for (const BlockedItem& b : plan.blocked)
            out[b.path.bytes()] = b.reason;
        return out;
    }
    static std::set<std::string> itemPaths(const CleanupPlan& plan) {
        std::set<std::string> out;
        for (const CleanupItem& item : plan.items)
            out.insert(item.path().bytes());
        return out;
    }

    // Must stay declared before `home`, because members are initialised in order of declaration
    // and `home` is made from it.
    TempTree tree;
    std::string home;
};

} // namespace

// Runs the whole cycle twice over the same tree: plan, check the offer, move to the trash, check
// the disk, restore. The first pass asks for the home as one item, the second for six entries in
// it.
TEST_F(HomeCleanupTest, AHomeIsOfferedAsItsItemsAndNoCredentialReachesTheTrash) {
    // Each of these must still be in place after both passes. Most share a parent with an entry of
    // `others`, so neither taking nor refusing that parent whole could satisfy the test.
    const std::vector<std::string> stores = {
        "snap/firefox/common/.mozilla/firefox/x.default/logins.json",
        "snap/chromium/common/chromium/Default/Login Data",
        ".ethereum/keystore/k",
        ".config/Signal/config.json",
        ".password-store/a.gpg",
        ".var/app/org.mozilla.firefox/.mozilla/firefox/p/key4.db",
        ".config/user-dirs.dirs",
    };
    for (const std::string& store : stores)
        file(store);
    // Each of these must be moved. ".config/Signal-old.txt" begins with the same letters as the
    // refused ".config/Signal", so comparing paths as text instead of by component would wrongly
    // hold it back.
    const std::vector<std::string> others = {
        "notes.txt",
        "snap/firefox/common/.cache/startup",
        "snap/chromium/common/chromium/Default/Cache/data_0",
        ".ethereum/geth/chaindata",
        ".config/Signal-old.txt",
        ".var/app/org.mozilla.firefox/cache/c",
        ".var/app/org.gnome.Maps/config/maps.ini",
    };
    for (const std::string& other : others)
        file(other);

    // Each way of asking: the home itself, and the folders that hold the stores.
    for (const std::vector<std::string>& asked :
         {std::vector<std::string>{home},
          std::vector<std::string>{at("snap"), at(".ethereum"), at(".config"), at(".password-store"),
                                   at(".var"), at("notes.txt")}}) {
        // Tells the passes apart in a failure message: the first shows the home, the second its
        // "snap" folder.
        SCOPED_TRACE(asked.front());
        std::vector<CleanupRequest> requests;
        for (const std::string& path : asked)
            requests.push_back(picked(path));
        CleanupPlan made = plan(std::move(requests));
        const std::set<std::string> items = itemPaths(made);
        const std::map<std::string, std::string> blocked = blockedOf(made);

        // Nothing offered is a store, holds one or lies in one.
        for (const std::string& store : stores)
            for (const std::string& item : items)
                EXPECT_FALSE(RawPath(item).isPrefix(RawPath(at(store))) ||
                             RawPath(at(store)).isPrefix(RawPath(item)))
                    << item << " and " << store;
        // Each store is listed, at itself or at the folder of it refused, with why.
        EXPECT_EQ(blocked.at(at("snap/firefox/common/.mozilla")), credentials);
        // The refusal sits on the file here and not on its folder, because "Default" also holds
        // "Cache", which is offered. A path missing from the map makes `at` throw, which fails the
        // test too.
        EXPECT_EQ(blocked.at(at("snap/chromium/common/chromium/Default/Login Data")), credentials);
        EXPECT_EQ(blocked.at(at(".ethereum/keystore")), credentials);
        EXPECT_EQ(blocked.at(at(".config/Signal")), credentials);
        EXPECT_EQ(blocked.at(at(".password-store")), credentials);
        EXPECT_EQ(blocked.at(at(".var/app/org.mozilla.firefox/.mozilla")), credentials);
        EXPECT_EQ(blocked.at(at(".config/user-dirs.dirs")), "It names the standard folders of your account.");
        // The rest is offered, item by item: folders holding nothing refused whole.
        for (const char* offered :
             {"notes.txt", "snap/firefox/common/.cache", "snap/chromium/common/chromium/Default/Cache",
              ".ethereum/geth", ".config/Signal-old.txt", ".var/app/org.mozilla.firefox/cache",
              ".var/app/org.gnome.Maps"})
            EXPECT_TRUE(items.contains(at(offered))) << offered;
        // Each item says what it was picked as part of.
        const std::string pickedAs = asked.size() == 1 ? home : "";
        // "notes.txt" is left out because the second pass picks it directly, so it is part of
        // nothing larger. Everything else was reached through a picked folder and carries exactly
        // one note.
        for (const CleanupItem& item : made.items) {
            if (item.path().bytes() != at("notes.txt")) {
                EXPECT_EQ(item.notes.size(), 1u) << item.path().bytes();
            }
        }
        // Only the first pass has a single pick, so only there is the folder named in the note
        // known without looking at the item.
        if (!pickedAs.empty()) {
            EXPECT_EQ(made.items.front().notes,
                      std::vector<std::string>{"Part of " + pickedAs + ", which is not moved whole."});
        }

        CleanupReceipt receipt = run(made);
        // Equal counts mean the executor, judging again at the time of the move, skipped nothing
        // the planner had offered.
        EXPECT_EQ(receipt.movedCount(), static_cast<std::int64_t>(made.items.size()));
        for (const std::string& store : stores)
            EXPECT_TRUE(entryExists(at(store))) << store;
        for (const std::string& other : others)
            EXPECT_FALSE(entryExists(at(other))) << other;
        // Put back for the next way of asking.
        ASSERT_TRUE(CleanupRecovery(CleanupJournal(RawPath(tree.path("journal")), 0))
                        .restore(receipt.id, std::nullopt));
        // Stops the test if anything is still missing, since the next pass would otherwise plan
        // over an incomplete home.
        for (const std::string& other : others)
            ASSERT_TRUE(entryExists(at(other))) << other;
    }
}

// Contrasts a plain pick, which is opened up into what may go, with a leftover request for the
// same folder, which is refused as a whole.
TEST_F(HomeCleanupTest, SnapItselfIsOfferedOnlyAsItsItems) {
    file("snap/firefox/common/.mozilla/firefox/x.default/logins.json");
    file("snap/hello/27/.hello");
    tree.makeDirectory("home/snap/empty");

    CleanupPlan made = plan({picked(at("snap"))});
    // "hello" and "empty" hold nothing refused and go whole. "firefox" has no such part, so
    // nothing of it is offered and each level down to ".mozilla" appears among the refusals.
    EXPECT_EQ(itemPaths(made), (std::set<std::string>{at("snap/empty"), at("snap/hello")}));
    // Each folder not moved whole is listed with why, and so is what it holds.
    EXPECT_EQ(blockedOf(made),
              (std::map<std::string, std::string>{{at("snap"), snapManaged},
                                                  {at("snap/firefox"), credentials},
                                                  {at("snap/firefox/common"), credentials},
                                                  {at("snap/firefox/common/.mozilla"), credentials}}));

    // Any other request for it is refused, with why.
    CleanupPlan asLeftover =
        plan({picked(at("snap"), CleanupOrigin{CleanupOrigin::Leftover{"io.snapcraft.x"}})});
    // No descent happens for this origin: "hello" and "empty" are not offered, and the only
    // refusal is for the folder itself.
    EXPECT_TRUE(asLeftover.items.empty());
    EXPECT_EQ(blockedOf(asLeftover), (std::map<std::string, std::string>{{at("snap"), snapManaged}}));
}

// Leftover folders go whole or not at all, so a store deep inside is reported at the application's
// folder and not where it lies.
TEST_F(HomeCleanupTest, AnApplicationsFolderIsJudgedByWhatItHolds) {
    file(".var/app/org.mozilla.firefox/.mozilla/firefox/p/logins.json");
    file(".var/app/org.old.App/data/state");
    const CleanupOrigin leftover{CleanupOrigin::Leftover{"org.old.App"}};

    CleanupPlan made = plan(
        {picked(at(".var/app/org.mozilla.firefox"), leftover), picked(at(".var/app/org.old.App"), leftover)});
    EXPECT_EQ(itemPaths(made), (std::set<std::string>{at(".var/app/org.old.App")}));
    EXPECT_EQ(blockedOf(made),
              (std::map<std::string, std::string>{{at(".var/app/org.mozilla.firefox"), credentials}}));

    // A store that came after the review keeps the folder where it is.
    file(".var/app/org.old.App/.ssh/id_ed25519");
    // The plan still lists the folder as movable, because it was made before the key file was
    // written. The refusal can only come from the executor looking inside again.
    CleanupReceipt receipt = run(made);
    ASSERT_EQ(receipt.entries.size(), 1u);
    EXPECT_EQ(receipt.entries[0].outcome,
              (ItemOutcome{ItemOutcome::Skipped{SkipReason::protectedLocation, credentials}}));
    EXPECT_TRUE(entryExists(at(".var/app/org.old.App/.ssh/id_ed25519")));
}

// Calls the look inside directly, with a hook that records each path given to openat2, to show
// both its verdicts and how little it opens to reach them.
TEST_F(HomeCleanupTest, ALookInsideListsOnlyTheFoldersTheRowsLeadThrough) {
    file(".var/app/org.a.A/cache/big/deep/file");
    file(".var/app/org.b.B/config/google-chrome/Default/Preferences");
    // "x" and "y" have the same folders down to ".local/share" and differ only in what lies there,
    // so the verdict must depend on the keyring.
    file("snap/x/common/.local/share/keyrings/login.keyring");
    file("snap/y/common/.local/share/recently-used.xbel");
    const ProtectedPathPolicy p = policy();
    auto inside = [&](std::vector<std::string> components, FileOperations& operations) {
        return protectedInside(p, ScopedLocation{RawPath(home), std::move(components)},
                               AuthorizedRoot::Kind::home, operations);
    };
    FakeFileOperations operations;
    std::vector<std::string> opened;
    operations.beforeOpenat2 = [&](const std::string& path) -> std::optional<int> {
        opened.push_back(path);
        return std::nullopt;
    };
    // This must remain the first call: `opened` is never cleared, and the loop below expects to
    // see the paths of this one look alone.
    EXPECT_EQ(inside({".var", "app", "org.a.A"}, operations), PolicyVerdict::allowed());
    // Its cache is none of the rows' folders: never listed.
    for (const std::string& path : opened)
        EXPECT_EQ(path.find("cache"), std::string::npos) << path;
    EXPECT_EQ(inside({".var", "app", "org.b.B"}, operations), PolicyVerdict::holding(credentials));
    // Asked two levels higher, the answer is still a refusal: the harmless "org.a.A" does not
    // outweigh "org.b.B" beside it.
    EXPECT_EQ(inside({".var"}, operations), PolicyVerdict::holding(credentials));
    EXPECT_EQ(inside({"snap", "x"}, operations), PolicyVerdict::holding(credentials));
    EXPECT_EQ(inside({"snap", "y"}, operations), PolicyVerdict::allowed());
    // No such folder was made in the tree; a place none of the rows lead to is allowed all the
    // same.
    EXPECT_EQ(inside({"Projects"}, operations), PolicyVerdict::allowed());

    // A folder on the way that cannot be listed tells nothing: refused.
    operations.beforeOpenat2 = [&](const std::string& path) -> std::optional<int> {
        // "snap/y" was allowed a moment ago and has not changed, so the failed open of "common" is
        // the sole cause of the refusal that follows.
        return path.ends_with("common") ? std::optional<int>(EIO) : std::nullopt;
    };
    EXPECT_EQ(inside({"snap", "y"}, operations), PolicyVerdict::holding(unverified));
}
