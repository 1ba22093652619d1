/*
 * Runs CleanupDetector over real folders in a temporary tree and checks the findings, notes and
 * partial flags that each rule yields. The fixture's detector() ties the detector back to the
 * fixture: sizes, running applications and file-system hooks are read from its fields when
 * detect() runs, so a test fills those in first. The made-up errors and states come in through the
 * hooks, while the folders, links and times are real. The last test does without the fixture and
 * puts a stalled FUSE mount in the home instead.
 */
#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/DirectoryHandle.h"
#include "FakeFileOperations.h"
#include "TestSupport/StallingMount.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;

namespace {

using Selection = CleanupRule::Selection;

// The detector gets this fixed time instead of the machine's clock, so a test can place a
// modification time at an exact age.
constexpr double now = 1'700'000'000;

// The id doubles as the title. Filters, age limits and application lists keep their defaults, and
// a test that needs them sets them on the returned rule.
CleanupRule rule(const char* id, Selection selection, std::vector<std::string> components) {
    CleanupRule r;
    r.id = id;
    r.version = 1;
    r.title = id;
    r.impact = "i";
    r.risk = RiskLevel::rebuildable;
    r.selection = selection;
    r.relativeComponents = std::move(components);
    return r;
}

// The location stays empty because artifacts are searched for throughout the home: a folder with
// the artifact's name counts when the marker file lies beside it.
CleanupRule artifactRule(const char* id, const char* artifact, const char* marker) {
    CleanupRule r = rule(id, Selection::projectArtifact, {});
    r.artifactName = artifact;
    r.markerFiles = {marker};
    return r;
}

// Sets the access time as well, cuts off fractions of a second, and changes a symbolic link
// itself, not its target. A failed assertion leaves just this helper; the calling test is marked
// as failed but runs on.
void setModified(const std::string& path, double secondsSince1970) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSince1970);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

/// A home folder in a temporary tree, with measurements that are made up: each path
/// gets as many bytes as its name is long, unless a test says otherwise.
class DetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.makeDirectory("home");
        home = RawPath(tree.path("home"));
        // If the policy refuses even an ordinary child of this home, it would refuse the
        // candidates of the tests as well. Skipping here keeps the test body from running and
        // failing for a reason that has nothing to do with it.
        if (!ProtectedPathPolicy()
                 .evaluate(ScopedLocation{home, {"x"}}, AuthorizedRoot::Kind::home)
                 .isAllowed())
            GTEST_SKIP() << "the temporary folder lies in a system area";
    }

    // The callbacks hold a pointer to the fixture, not copies of its fields: sizes or hooks set
    // after this call still take effect, and the detector must not outlive the fixture.
    CleanupDetector detector() {
        CleanupDetector d(home, AuthorizedRoot::Kind::home, ProtectedPathPolicy(),
                          Date::fromSecondsSince1970(now));
        // A path listed in unmeasured is left out of the answer altogether, which is different
        // from a size of 0. Without an entry in sizes, ".cache/keep" gets 4 bytes, the length of
        // "keep". The logical size is 7 for whatever is measured.
        d.measure = [this](const std::vector<RawPath>& paths) {
            measured.push_back(paths);
            std::map<RawPath, ItemMeasurement> out;
            for (const auto& path : paths)
                if (!unmeasured.contains(path.displayString()))
                    out[path] = ItemMeasurement{sizes.contains(path.displayString())
                                                    ? sizes[path.displayString()]
                                                    : static_cast<std::int64_t>(path.lastComponent().size()),
                                                7, 1, true, 0};
            return out;
        };
        d.runningApps = [this] { return running; };
        d.operations = &operations;
        return d;
    }

    // Gives paths relative to the home, the extra 1 dropping the slash after it. Sorting hides the
    // detector's own order, so a test about order must look at the findings directly. The sort
    // goes by bytes: "logs/APP.Log" comes before "logs/app.log".
    std::vector<std::string> found(const CleanupRuleResult& result) const {
        std::vector<std::string> out;
        for (const auto& finding : result.findings)
            out.push_back(finding.path.bytes().substr(home.bytes().size() + 1));
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string at(std::string_view relative) const { return tree.path("home/" + std::string(relative)); }

    test::TempTree tree;
    RawPath home;
    test::FakeFileOperations operations;
    std::set<std::string> running;
    std::map<std::string, std::int64_t> sizes;
    std::set<std::string> unmeasured;
    // One entry for each call of the measuring callback, with the paths it was given. It adds up
    // over several detect() calls within a test.
    std::vector<std::vector<RawPath>> measured;
};

} // namespace

TEST_F(DetectorTest, ALocationThatIsNotThereOrNotAPlainFolder) {
    tree.writeFile("home/.cache/file-here");
    tree.makeDirectory("home/real");
    // The link leads to a real folder, so it is turned down for being a link and not for a missing
    // target.
    tree.makeSymlink("home/.cache/link-here", at("real"));
    tree.makeDirectory("home/.cache/locked");
    // The immutable flag is made up here, since setting it on a real folder takes privileges. The
    // mask bit has to be set as well: by the rules of statx an attribute means something only if
    // the mask says it is supported.
    operations.adjustStatx = [](int, const std::string& name, struct statx& out) {
        if (name == "locked") {
            out.stx_attributes_mask |= STATX_ATTR_IMMUTABLE;
            out.stx_attributes |= STATX_ATTR_IMMUTABLE;
        }
    };
    auto results = detector().detect({rule("gone", Selection::children, {".cache", "gone"}),
                                      rule("file", Selection::children, {".cache", "file-here"}),
                                      rule("link", Selection::children, {".cache", "link-here"}),
                                      rule("locked", Selection::children, {".cache", "locked"})});
    ASSERT_EQ(results.size(), 4u);
    // A location that does not exist is the ordinary case of an application that isn't installed
    // or has no cache: no finding, no note, and the result still counts as complete.
    EXPECT_TRUE(results[0].findings.empty());
    EXPECT_TRUE(results[0].notes.empty());
    EXPECT_FALSE(results[0].isPartial);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(results[i].findings.empty());
        ASSERT_EQ(results[i].notes.size(), 1u);
        std::string name = results[i].rule.relativeComponents.back();
        EXPECT_EQ(results[i].notes[0],
                  at(".cache/" + name) + " is not a plain folder; nothing was selected.");
    }
}

TEST_F(DetectorTest, LocationsThatCannotBeOpenedReadOrListed) {
    tree.makeDirectory("elsewhere/cache");
    // Here the link is a folder on the way to the location, not the location itself, so the path
    // fails to open and the note differs from the one for a link at the end.
    tree.makeSymlink("home/.cache", tree.path("elsewhere/cache"));
    tree.makeDirectory("home/.npm/_cacache");
    tree.makeDirectory("home/.gradle/caches");
    // An error number returned by a hook makes that call fail with it; an empty optional lets the
    // real call go ahead.
    operations.statxError = [](const std::string& name) -> std::optional<int> {
        return name == "_cacache" ? std::optional<int>(EACCES) : std::nullopt;
    };
    // The caches folder can still be looked up, but opening "." to read its entries fails. The
    // other two rules have failed before they get this far, as their notes show.
    operations.beforeOpenat = [](const std::string& name) -> std::optional<int> {
        return name == "." ? std::optional<int>(EACCES) : std::nullopt;
    };
    auto results = detector().detect({rule("through-link", Selection::children, {".cache", "x"}),
                                      rule("unreadable", Selection::location, {".npm", "_cacache"}),
                                      rule("unlistable", Selection::children, {".gradle", "caches"})});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].notes, std::vector<std::string>{at(".cache/x") + " could not be opened."});
    EXPECT_EQ(results[1].notes,
              std::vector<std::string>{at(".npm/_cacache") + ": " + FSError{EACCES}.text() + "."});
    EXPECT_EQ(results[2].notes,
              std::vector<std::string>{at(".gradle/caches") + " could not be listed (permission denied)."});
    for (const auto& result : results)
        EXPECT_TRUE(result.findings.empty());
}

TEST_F(DetectorTest, NameFiltersOfChildrenAndFilesRules) {
    // The last three names are passed over although the rule doesn't mention them, and so is the
    // .LOCALIZED file below: the detector leaves such folder metadata out by itself, whatever its
    // case.
    for (const char* name : {"keep", "Skip", "tmp-1", ".DS_Store", ".localized", ".ds_store"})
        tree.makeDirectory(std::string("home/.cache/") + name);
    tree.writeFile("home/.cache/.LOCALIZED");
    CleanupRule children = rule("children", Selection::children, {".cache"});
    // Filters are written in another case than the names on disk on purpose: "SKIP" must match
    // "Skip", and "TMP-" must match the start of "tmp-1".
    children.excludedNames = {"SKIP"};
    children.excludedPrefixes = {"TMP-"};

    // Only the last extension counts, in either case: "old.log.gz" ends in gz, and "log" has no
    // extension at all. The folder x.log has the right ending but is not a file.
    for (const char* name : {"app.log", "APP.Log", "log", "notes.txt", "old.log.gz"})
        tree.writeFile(std::string("home/logs/") + name);
    tree.makeDirectory("home/logs/x.log");
    CleanupRule files = rule("files", Selection::files, {"logs"});
    files.fileExtensions = {"LOG"};

    tree.makeDirectory("home/only/wanted");
    tree.makeDirectory("home/only/other");
    CleanupRule included = rule("included", Selection::children, {"only"});
    // A list of included names turns the rule around: what it doesn't name is left out, so "other"
    // is not found.
    included.includedNames = {"WANTED"};

    auto results = detector().detect({children, files, included});
    EXPECT_EQ(found(results[0]), std::vector<std::string>{".cache/keep"});
    EXPECT_EQ(found(results[1]), (std::vector<std::string>{"logs/APP.Log", "logs/app.log"}));
    EXPECT_EQ(found(results[2]), std::vector<std::string>{"only/wanted"});

    // Calls the matching step alone with made-up states, without touching the disk. "a-link" hits
    // neither the excluded name nor the excluded prefix, so it is its kind that rules it out.
    CleanupDetector d = detector();
    ObjectState file{};
    file.kind = NodeKind::file;
    ObjectState link{};
    link.kind = NodeKind::symlink;
    EXPECT_TRUE(d.matches(files, "report.Log", file));
    EXPECT_FALSE(d.matches(files, "report", file));
    EXPECT_FALSE(d.matches(children, "a-link", link));
}

TEST_F(DetectorTest, NestedFindingsAreReportedByTheFirstRuleOnly) {
    tree.makeDirectory("home/.cache/a/inner");
    tree.makeDirectory("home/.cache/b");
    CleanupRule inner = rule("inner", Selection::children, {".cache", "a"});
    CleanupRule outer = rule("outer", Selection::location, {".cache"});
    CleanupRule children = rule("children", Selection::children, {".cache"});

    // Rules are taken in the order given. Once .cache/a/inner is a finding, .cache and .cache/a
    // can't be findings too, or the same bytes would be counted and moved twice; .cache/b overlaps
    // with nothing and is kept.
    auto innerFirst = detector().detect({inner, outer, children});
    EXPECT_EQ(found(innerFirst[0]), std::vector<std::string>{".cache/a/inner"});
    EXPECT_TRUE(innerFirst[1].findings.empty());                           // holds a finding
    EXPECT_EQ(found(innerFirst[2]), std::vector<std::string>{".cache/b"}); // ".cache/a" holds one too

    // With the order turned round, .cache comes first and covers what the other two rules would
    // find below it.
    auto outerFirst = detector().detect({outer, inner, children});
    EXPECT_EQ(found(outerFirst[0]), std::vector<std::string>{".cache"});
    EXPECT_TRUE(outerFirst[1].findings.empty());
    EXPECT_TRUE(outerFirst[2].findings.empty());
    // Everything kept is measured in one call.
    ASSERT_EQ(measured.size(), 2u);
    // Index 1 is the second run, as the list still holds the batch of the first. The dropped
    // candidates are not measured.
    EXPECT_EQ(measured[1], std::vector<RawPath>{RawPath(at(".cache"))});
}

TEST_F(DetectorTest, AgeLimitCountsFromNow) {
    tree.makeDirectory("home/.cache/seven-days");
    tree.makeDirectory("home/.cache/almost");
    // Exactly 604,800 seconds old, which meets a limit of 7 days, so the limit is inclusive. The
    // other folder is an hour younger, 601,200 seconds, and falls short even though it would round
    // to 7 days.
    setModified(at(".cache/seven-days"), now - 7 * 86'400);
    setModified(at(".cache/almost"), now - 7 * 86'400 + 3'600);
    CleanupRule aged = rule("aged", Selection::children, {".cache"});
    aged.minimumAgeDays = 7;
    auto results = detector().detect({aged});
    EXPECT_EQ(found(results[0]), std::vector<std::string>{".cache/seven-days"});
}

TEST_F(DetectorTest, FindingsCarryTheStateAndComeLargestFirst) {
    tree.writeFile("home/.cache/big", "x");
    // Gives the file a second name outside the rule's location, so its link count is 2 while just
    // one of its names is a finding.
    tree.makeHardLink("home/.cache/big", "home/other-link");
    tree.makeDirectory("home/.cache/folder");
    tree.writeFile("home/.cache/zero");
    tree.writeFile("home/.cache/unknown");
    sizes = {{at(".cache/big"), 300}, {at(".cache/folder"), 200}, {at(".cache/zero"), 0}};
    // Differs from the size of 0 just above: a path without a measurement keeps its finding, has
    // no byte counts and comes after the one measured as empty.
    unmeasured = {at(".cache/unknown")};
    running = {"firefox", "nvim"};
    CleanupRule r = rule("r", Selection::children, {".cache"});
    // chrome is listed here but not running, so it gets no note.
    r.requiresInactiveApps = {"firefox", "chrome", "nvim"};
    CleanupDetector d = detector();
    // nvim has no display name here, so its note falls back to the identifier from the rule.
    d.appNames = {{"firefox", "Firefox"}};
    auto results = d.detect({r});
    const auto& findings = results[0].findings;
    ASSERT_EQ(findings.size(), 4u);
    EXPECT_EQ(findings[0].path, RawPath(at(".cache/big")));
    EXPECT_EQ(findings[1].path, RawPath(at(".cache/folder")));
    EXPECT_EQ(findings[2].path, RawPath(at(".cache/zero")));
    EXPECT_EQ(findings[3].path, RawPath(at(".cache/unknown")));
    EXPECT_EQ(findings[0].linkCount, 2u); // a file's own links
    EXPECT_EQ(findings[1].linkCount, 1u); // a folder counts once
    EXPECT_EQ(findings[0].allocatedBytes, 300);
    EXPECT_EQ(findings[0].logicalBytes, 7);
    EXPECT_TRUE(findings[0].measurementComplete);
    EXPECT_FALSE(findings[0].privateBytes);
    EXPECT_EQ(findings[0].ruleID, "r");
    EXPECT_EQ(findings[1].kind, NodeKind::directory);
    struct stat st {};
    ASSERT_EQ(::lstat(at(".cache/big").c_str(), &st), 0);
    // The device and inode numbers are those lstat gives, so a finding can later be told from
    // another object put at the same path.
    EXPECT_EQ(findings[0].identity, (FileIdentity{st.st_dev, st.st_ino}));
    // The fraction of a second is kept. The sum is written the way the stored value is expected to
    // come out, since the two doubles are compared for exact equality.
    EXPECT_EQ(findings[0].modificationTime->secondsSince1970, st.st_mtim.tv_sec + st.st_mtim.tv_nsec / 1e9);
    EXPECT_FALSE(findings[3].allocatedBytes);
    EXPECT_FALSE(findings[3].logicalBytes);
    EXPECT_FALSE(findings[3].measurementComplete);
    // The known sizes add up to 300 + 200 + 0, but one finding has none, so the total can only be
    // a lower bound.
    EXPECT_TRUE(results[0].isLowerBound());
    // A running application adds its note and removes nothing.
    EXPECT_EQ(results[0].notes, (std::vector<std::string>{"Firefox is running; quit it before moving these.",
                                                          "nvim is running; quit it before moving these."}));
}

TEST_F(DetectorTest, AnEntryThatVanishesDuringTheListingLeavesTheRest) {
    for (const char* name : {"a", "b", "c"})
        tree.makeDirectory(std::string("home/.cache/") + name);
    // Removes the folder when its state is asked for, after the listing has already given its
    // name. The empty optional then lets the real call run and find nothing there.
    operations.statxError = [this](const std::string& name) -> std::optional<int> {
        if (name == "b")
            ::rmdir(at(".cache/b").c_str());
        return std::nullopt;
    };
    auto results = detector().detect({rule("r", Selection::children, {".cache"})});
    EXPECT_EQ(found(results[0]), (std::vector<std::string>{".cache/a", ".cache/c"}));
    EXPECT_TRUE(results[0].notes.empty());
}

TEST_F(DetectorTest, ProfilesTakeTheNamedFoldersOfEveryProfile) {
    tree.makeDirectory("home/.cache/browser/Default/Cache");
    tree.makeDirectory("home/.cache/browser/Default/cache-old");
    tree.makeDirectory("home/.cache/browser/Default/Other");
    // A file with one of the wanted names, where the rule looks for folders. The folder of that
    // name in Profile 1 is left out by the excluded names below.
    tree.writeFile("home/.cache/browser/Default/Code Cache");
    tree.makeDirectory("home/.cache/browser/Profile 1/CACHE");
    tree.makeDirectory("home/.cache/browser/Profile 1/Code Cache");
    tree.makeDirectory("home/.cache/browser/.hidden/Cache");
    tree.makeDirectory("home/.cache/browser/Guest/Cache");
    CleanupRule profiles = rule("browser", Selection::profiles, {".cache", "browser"});
    // These names are looked for one level down, inside each profile folder. "Cache" also takes
    // "CACHE" in Profile 1, while Default/Other is not named and stays out.
    profiles.profileChildNames = {"Cache", "Code Cache", "cache-old"};
    // Protection wins over the list of names: cache-old is asked for above but matches this
    // pattern, so it is not found.
    profiles.protectedDescendantPatterns = {"*-old"};
    profiles.excludedNames = {"code cache"};
    // Fails the opening of one profile by the end of its path. The other profiles must still be
    // searched.
    operations.beforeOpenat2 = [](const std::string& path) -> std::optional<int> {
        return path.ends_with("/Guest") ? std::optional<int>(EACCES) : std::nullopt;
    };
    auto results = detector().detect({profiles});
    EXPECT_EQ(found(results[0]),
              (std::vector<std::string>{".cache/browser/Default/Cache", ".cache/browser/Profile 1/CACHE"}));
    EXPECT_TRUE(results[0].notes.empty()); // a profile that cannot be listed is passed over
}

TEST_F(DetectorTest, ProjectArtifactsNeedTheirMarkerBesideThem) {
    CleanupRule node = artifactRule("node", "node_modules", "package.json");
    CleanupRule cargo = artifactRule("cargo", "target", "Cargo.toml");
    tree.writeFile("home/Projects/web/package.json");
    tree.writeFile("home/Projects/web/node_modules/dep/package.json");
    // Lies inside an artifact that is already found, with no marker beside it. The outer
    // node_modules stands for all of it.
    tree.makeDirectory("home/Projects/web/node_modules/dep/node_modules");
    // The outer node_modules has no package.json beside it, so it is an ordinary folder and is
    // searched; the one in "inner" has its marker and is found.
    tree.makeDirectory("home/Projects/bare/node_modules/inner/node_modules");
    tree.writeFile("home/Projects/bare/node_modules/inner/package.json");
    // A folder that bears the marker's name does not count as the marker file.
    tree.makeDirectory("home/Projects/dir-marker/package.json");
    tree.makeDirectory("home/Projects/dir-marker/node_modules");
    tree.writeFile("home/Projects/rust/Cargo.toml");
    tree.makeDirectory("home/Projects/rust/target/debug");
    // Never searched: the Library and Applications folders, packages, hidden folders.
    for (const char* place : {"Library/p", "Applications/p", "Tool.app/p", ".hidden/p", "Lib.bundle/p"}) {
        tree.writeFile(std::string("home/") + place + "/package.json");
        tree.makeDirectory(std::string("home/") + place + "/node_modules");
    }
    tree.writeFile("home/Projects/Library/package.json"); // only the top level is skipped
    tree.makeDirectory("home/Projects/Library/node_modules");

    auto results = detector().detect({node, cargo});
    EXPECT_EQ(found(results[0]), (std::vector<std::string>{"Projects/Library/node_modules",
                                                           "Projects/bare/node_modules/inner/node_modules",
                                                           "Projects/web/node_modules"}));
    EXPECT_EQ(found(results[1]), std::vector<std::string>{"Projects/rust/target"});
    // The places passed over by rule do not make the result partial; that is kept for a search
    // that was cut short.
    EXPECT_FALSE(results[0].isPartial);
    EXPECT_TRUE(results[0].notes.empty());
}

TEST_F(DetectorTest, TheProjectSearchStopsAtItsLimits) {
    CleanupRule node = artifactRule("node", "node_modules", "package.json");
    CleanupRule cargo = artifactRule("cargo", "target", "Cargo.toml");
    // Folder d1 lies at level 1, d12 at level 12.
    std::string deep = "home";
    for (int level = 1; level <= 12; ++level)
        deep += "/d" + std::to_string(level);
    // The marker and the artifact lie in d12, the deepest folder that is still searched, so this
    // project is just within reach.
    tree.writeFile(deep + "/package.json");
    tree.makeDirectory(deep + "/node_modules");

    auto results = detector().detect({node, cargo});
    EXPECT_EQ(results[0].findings.size(), 1u); // its parent lies 12 levels down
    EXPECT_FALSE(results[0].isPartial);

    // This one empty folder is enough to cut the search. What was found before stays, and both
    // rules get the flag and the note, cargo too although it found nothing.
    tree.makeDirectory(deep + "/d13"); // would have to be entered at level 13
    results = detector().detect({node, cargo});
    EXPECT_EQ(results[0].findings.size(), 1u);
    const std::string cut = "The search stopped early (very many folders); more may exist.";
    for (const auto& result : results) {
        EXPECT_TRUE(result.isPartial);
        EXPECT_EQ(result.notes, std::vector<std::string>{cut});
    }

    CleanupDetector none = detector();
    // With no folder allowed, the search ends before it finds the project. The flag and the note
    // tell this empty result from that of a home without projects.
    none.maxSearchedFolders = 0;
    results = none.detect({node, cargo});
    for (const auto& result : results) {
        EXPECT_TRUE(result.findings.empty());
        EXPECT_TRUE(result.isPartial);
        EXPECT_EQ(result.notes, std::vector<std::string>{cut});
    }

    CleanupDetector noHome = detector();
    // A home that can't be opened must be told in a note, or the empty result would look as if no
    // projects were there.
    noHome.home = RawPath(tree.path("no-home"));
    results = noHome.detect({node});
    EXPECT_EQ(results[0].notes, std::vector<std::string>{"The home folder could not be opened."});
}

TEST_F(DetectorTest, CandidatesPassThePolicyAndTheTreeCheck) {
    tree.makeDirectory("home/.cache/plain");
    // The folder's own name is harmless; the keychain file inside it is what keeps the folder from
    // being offered. This takes a look into the tree below the candidate, not just at its path.
    tree.writeFile("home/.cache/secrets/login.keychain-db");
    tree.makeDirectory("home/.cache/.Trash-1000");
    tree.makeDirectory("home/.ssh/keys");
    // What is already in the trash is not offered for cleanup again, even when a rule points
    // straight at it.
    tree.makeDirectory("home/.local/share/Trash/files/x");
    auto results = detector().detect(
        {rule("cache", Selection::children, {".cache"}), rule("ssh", Selection::children, {".ssh"}),
         rule("trash", Selection::children, {".local", "share", "Trash", "files"})});
    EXPECT_EQ(found(results[0]), std::vector<std::string>{".cache/plain"});
    EXPECT_TRUE(results[1].findings.empty());
    EXPECT_TRUE(results[2].findings.empty());
}

// The mounts the run finds not answering are never entered: a rule's location on one, a
// folder of one listed for a rule, a browser's profile and the home itself are each said
// so in a note, and nothing on them is walked, listed or measured.
TEST_F(DetectorTest, WhatLiesOnAMountThatDoesNotAnswerIsReportedAndNotEntered) {
    tree.makeDirectory("home/.cache/plain");
    tree.makeDirectory("home/.cache/remote/inside");
    tree.makeDirectory("home/.cache/browser/ghost/Cache");
    tree.makeDirectory("home/.cache/browser/real/Cache");
    tree.makeDirectory("home/.gradle/caches/old");
    // Three ways to meet a silent mount: as a child listed by the cache rule, as a browser
    // profile, and as a parent of the gradle rule's location. On disk these are ordinary folders
    // that would open at once, so the test has to record the openings to notice one.
    const std::set<RawPath> silent{RawPath(at(".cache/remote")), RawPath(at(".cache/browser/ghost")),
                                   RawPath(at(".gradle"))};
    std::vector<RawPath> asked;
    CleanupDetector d = detector();
    d.silentMounts = [&](const std::vector<RawPath>& paths) {
        asked = paths;
        return silent;
    };
    std::vector<RawPath> opened;
    // Records the path and lets the real call run. This hook sees whole paths, so they can be
    // compared with the mounts by prefix further down.
    operations.beforeOpenat2 = [&](const std::string& path) -> std::optional<int> {
        opened.emplace_back(path);
        return std::nullopt;
    };
    std::set<std::string> openedNames;
    // This hook gets bare names without their folder. The check below therefore uses names that
    // exist in this tree just on the silent mounts; "Cache" would not do, as the answering profile
    // has one too.
    operations.beforeOpenat = [&](const std::string& name) -> std::optional<int> {
        openedNames.insert(name);
        return std::nullopt;
    };
    CleanupRule profiles = rule("browser", Selection::profiles, {".cache", "browser"});
    profiles.profileChildNames = {"Cache"};
    auto results = d.detect({profiles, rule("cache", Selection::children, {".cache"}),
                             rule("gradle", Selection::children, {".gradle", "caches"})});
    ASSERT_EQ(results.size(), 3u);

    auto unanswered = [this](const char* relative) {
        return at(relative) +
               " did not answer in time (its network or FUSE file system is not responding), so it could "
               "not be read.";
    };
    EXPECT_EQ(found(results[0]), std::vector<std::string>{".cache/browser/real/Cache"});
    EXPECT_EQ(results[0].notes, std::vector<std::string>{unanswered(".cache/browser/ghost")});
    // .cache/browser is missing here because it holds a finding of the first rule. The silent
    // profile inside it is not noted a second time either.
    EXPECT_EQ(found(results[1]), std::vector<std::string>{".cache/plain"});
    EXPECT_EQ(results[1].notes, std::vector<std::string>{unanswered(".cache/remote")});
    EXPECT_TRUE(results[2].findings.empty());
    // The note names the location the rule asks for, not the mount .gradle above it.
    EXPECT_EQ(results[2].notes, std::vector<std::string>{unanswered(".gradle/caches")});
    for (const RawPath& path : opened)
        for (const RawPath& mount : silent)
            EXPECT_FALSE(mount.isPrefix(path)) << path.bytes() << " was opened";
    for (const char* name : {"inside", "caches", "old"})
        EXPECT_FALSE(openedNames.contains(name)) << name << " was opened";
    for (const auto& batch : measured)
        for (const RawPath& path : batch)
            for (const RawPath& mount : silent)
                EXPECT_FALSE(mount.isPrefix(path)) << path.bytes() << " was measured";

    // Asked about, before anything else: the home and each rule's location.
    ASSERT_GE(asked.size(), 4u);
    // Later entries are left open on purpose: the size is checked with "at least", as the detector
    // may ask about further paths after these.
    EXPECT_EQ(asked[0], home);
    EXPECT_EQ(asked[1], RawPath(at(".cache/browser")));
    EXPECT_EQ(asked[2], RawPath(at(".cache")));
    EXPECT_EQ(asked[3], RawPath(at(".gradle/caches")));

    // A home that does not answer is not searched for projects.
    CleanupDetector away = detector();
    // Names the home as silent whatever paths are asked about. The home exists and could be
    // opened, so the note below can come just from this answer.
    away.silentMounts = [this](const std::vector<RawPath>&) { return std::set<RawPath>{home}; };
    results = away.detect({artifactRule("node", "node_modules", "package.json")});
    EXPECT_EQ(results[0].notes,
              std::vector<std::string>{home.displayString() +
                                       " did not answer in time (its network or FUSE file system is not "
                                       "responding), so it could not be read."});
}

// A real FUSE file system that stopped answering, mounted in the cache folder of a home,
// once silent altogether and once still answering for its figures (statfs) while every
// lookup and attribute read waits: the detection ends, with the mount reported
// unreadable and the folder beside it found, and none of this process's threads is left
// waiting in the kernel for it.
TEST(CleanupDetectorOnAStalledMount, EndsWithTheMountReportedUnreadable) {
    if (!test::inOwnMountNamespace())
        return;
    // The second round matters because a mount that still answers statfs looks alive to a check
    // that asks for nothing else.
    for (bool answersStatfs : {false, true}) {
        SCOPED_TRACE(answersStatfs ? "answering for its figures" : "silent");
        test::TempTree tree;
        const std::string home = tree.makeDirectory("home");
        // Measuring is not replaced in this test, so the neighbouring folder gets real content for
        // the detector to size up.
        tree.writeFile("home/.cache/thumbnails/a.png", std::string(20'000, 'p'));
        const std::string remote = tree.makeDirectory("home/.cache/x");
        // Declared after the tree, so it is destroyed before it at the end of each round, and the
        // next round starts with a fresh home.
        test::StallingMount mount(BREVANTO_STALLING_FUSE, remote, "fuse.sshfs", true, answersStatfs);
        if (!mount.mounted())
            GTEST_SKIP() << "no FUSE file system may be mounted here: " << mount.failure();
        // The same condition as in the fixture's SetUp, repeated because this test does not use
        // the fixture.
        if (!ProtectedPathPolicy()
                 .evaluate(ScopedLocation{RawPath(home), {"x"}}, AuthorizedRoot::Kind::home)
                 .isAllowed())
            GTEST_SKIP() << "the temporary folder lies in a system area";

        CleanupDetector detector(RawPath(home), AuthorizedRoot::Kind::home, ProtectedPathPolicy(),
                                 Date::fromSecondsSince1970(now));
        // An empty set says that no application is running. The check for silent mounts is left as
        // the detector sets it up, since that is what is tested here.
        detector.runningApps = [] { return std::optional<std::set<std::string>>(std::set<std::string>{}); };
        std::vector<CleanupRuleResult> results =
            detector.detect({rule("cache", Selection::children, {".cache"}),
                             rule("remote", Selection::children, {".cache", "x", "models"})});
        ASSERT_EQ(results.size(), 2u);
        ASSERT_EQ(results[0].findings.size(), 1u);
        EXPECT_EQ(results[0].findings[0].path, RawPath(tree.path("home/.cache/thumbnails")));
        auto unanswered = [](const std::string& path) {
            return path +
                   " did not answer in time (its network or FUSE file system is not responding), so it "
                   "could not be read.";
        };
        // The rule's own location, .cache, answers, so the note names just the mount inside it and
        // the thumbnails folder is still found.
        EXPECT_EQ(results[0].notes, std::vector<std::string>{unanswered(remote)});
        // A rule's location below the mount point is not looked for either.
        EXPECT_TRUE(results[1].findings.empty());
        EXPECT_EQ(results[1].notes, std::vector<std::string>{unanswered(remote + "/models")});
        // Looked at after detect() has returned: a thread blocked in the kernel on this mount
        // would outlast the detection, even if the results were right.
        EXPECT_EQ(test::threadsWaitingOnFuse(), 0);
    }
}
