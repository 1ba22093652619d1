/*
 * Checks the question asked again just before an item is moved: does the reason it was offered for
 * still hold? Each test builds a small home, takes the item's present state and passes it with an
 * origin to the detector, which answers with nothing when the item may go or with the sentence
 * explaining the refusal. The fixture's rule, running applications and file operations are the
 * inputs a test varies. It changes one of them and asks again, so a refusal usually stands beside
 * an accepted case that differs in that one point.
 */
#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/DuplicateVerification.h"
#include "FakeFileOperations.h"
#include "TestSupport/TempTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;

namespace {

using Selection = CleanupRule::Selection;

constexpr double hour = 3600;

// The detector's answers are compared with these word for word, so its wording and this list have
// to change together.
const std::string unverified = "The rule or its application owner could not be verified.";
const std::string notScheduled = "This item is no longer eligible for scheduled cleanup.";
const std::string running = "A required application is running. Quit it and review again.";
const std::string noMatch = "The item no longer matches the current cleanup rule.";
const std::string needsRule = "Scheduled cleanup requires an eligible rule.";
const std::string protectedInside = "This folder contains protected or unverified data.";
const std::string duplicateChanged = "The retained copy or duplicate changed or could not be verified.";

/// The immutable attribute on a file for as long as the guard lives, where the system
/// lets this process set it.
class Immutable {
public:
    // Setting the attribute needs a privilege and a file system that supports it. Failure is not
    // an error here: the caller asks isSet() and imitates the attribute through the fake instead.
    explicit Immutable(std::string path)
        : path_(std::move(path)) {
        set_ = change(true);
    }
    // An immutable file cannot be deleted, so the attribute must be gone before the temporary tree
    // is removed. A guard local to a test body ends before the fixture and its tree do.
    ~Immutable() {
        if (set_)
            change(false);
    }
    bool isSet() const { return set_; }

private:
    bool change(bool on) const {
        // Reading is enough for both requests below, and an immutable file could not be opened for
        // writing when the attribute has to come off again.
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Changes one bit of the flags just read, so the file's other attributes are written back
        // as they were.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Skipped when the flags could not be read, since `flags` would then be a made-up zero and
        // would wipe the other attributes.
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string path_;
    bool set_ = false;
};

// Holds one rule that accepts direct children of ".cache" except "keep". A test edits the fields
// and calls refusal(), which builds a new detector from them each time.
class RefusalTest : public ::testing::Test {
protected:
    RefusalTest()
        : home(tree.path("BrevantoFixtures/home"))
        , now(Date::now().secondsSince1970 + 48 * hour) {
        tree.makeDirectory("BrevantoFixtures/home");
        rule.id = "tool-cache";
        rule.version = 2;
        rule.title = rule.impact = "t";
        rule.group = CleanupRule::Group::safeToClear;
        rule.risk = RiskLevel::rebuildable;
        rule.selection = Selection::children;
        rule.relativeComponents = {".cache"};
        rule.excludedNames = {"keep"};
        rule.preselected = rule.scheduleEligible = true;
    }

    // Copies the rule and the time but reads `apps` and `operations` through the fixture. A
    // detector kept in a variable therefore sees later changes to the applications and hooks, not
    // to the rule.
    CleanupDetector detector() const {
        CleanupDetector d(RawPath(home), AuthorizedRoot::Kind::fixture, ProtectedPathPolicy(),
                          Date::fromSecondsSince1970(now));
        d.runningApps = [this] { return apps; };
        d.ruleCatalogue = std::vector<CleanupRule>{rule};
        d.operations = &operations;
        return d;
    }

    std::string at(const std::string& relative) const { return home + "/" + relative; }

    // Splits the relative path into components below the home, the form in which the detector
    // takes a location.
    ScopedLocation location(const std::string& relative) const {
        const RawPath path(relative);
        std::vector<std::string> components;
        for (auto c : path.components())
            components.emplace_back(c);
        return ScopedLocation{RawPath(home), components};
    }

    // Reads the state at the moment of the call, so an edit made just before is already part of
    // it. The fake is not passed in here; its hooks are meant for the detector's own look.
    ObjectState stateOf(const std::string& relative) const {
        auto parent = DirectoryHandle::open(*RawPath(at(relative)).parent());
        EXPECT_TRUE(parent);
        auto state = parent->state(RawPath(at(relative)).lastComponent());
        EXPECT_TRUE(state) << relative;
        // The failure is already recorded; the empty state only lets the test run on to its end.
        return state ? *state : ObjectState{};
    }

    std::optional<std::string> refusal(const std::string& relative, const CleanupOrigin& origin,
                                       bool scheduled = false) const {
        // Asks about the item as it is now, so these tests vary the origin, rule or contents
        // rather than passing an outdated state.
        return detector().refusal(origin, location(relative), stateOf(relative), scheduled);
    }

    // The default equals the version set in the constructor; any other number stands for a rule
    // that has changed since the finding was made.
    CleanupOrigin ruleOrigin(std::int64_t version = 2) const {
        return CleanupOrigin{CleanupOrigin::Rule{rule.id, version}};
    }

    /// Sets the modification time to `age` seconds before `now`.
    void age(const std::string& relative, double age) const {
        // Cuts off the fraction, which makes the item older by less than a second. The ages used
        // lie at least an hour from any limit, so this decides nothing.
        const auto when = static_cast<time_t>(now - age);
        // The first entry leaves the access time as it is; the second sets the modification time.
        struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
    }

    test::TempTree tree;
    std::string home;
    // Setting a modification time also sets the status change time to the real clock, and that
    // cannot be chosen. With `now` 48 hours ahead, a file aged 25 hours has a status change 48
    // hours old, so both lie beyond the one-day limit for scheduled cleanup.
    double now; // two days ahead of the clock, so that every status change lies two days back
    CleanupRule rule;
    // An empty set says the list was read and nothing runs; an absent value says it could not be
    // read. The two lead to different answers.
    std::optional<std::set<std::string>> apps = std::set<std::string>{};
    // Mutable because the const helper detector() hands out a pointer through which calls are
    // counted and hooks run.
    mutable test::FakeFileOperations operations;
};

} // namespace

TEST_F(RefusalTest, ARuleFindingMustStillMatchTheSameRule) {
    tree.writeFile("BrevantoFixtures/home/.cache/tool.bin");
    tree.writeFile("BrevantoFixtures/home/.cache/keep");
    tree.writeFile("BrevantoFixtures/home/.cache/deeper/file");
    tree.writeFile("BrevantoFixtures/home/other/file");
    tree.makeSymlink("BrevantoFixtures/home/.cache/link", "/etc");

    EXPECT_EQ(refusal(".cache/tool.bin", ruleOrigin()), std::nullopt);
    EXPECT_EQ(refusal(".cache/deeper", ruleOrigin()), std::nullopt);
    // The first three cases fail on the rule itself or the type of the item, the last three on
    // where it lies or what it is called, and the two groups give different sentences.
    struct Case {
        const char* what;
        const char* relative;
        CleanupOrigin origin;
        std::string refusal;
    } cases[] = {
        {"rule version changed", ".cache/tool.bin", ruleOrigin(3), unverified},
        {"rule gone", ".cache/tool.bin", CleanupOrigin{CleanupOrigin::Rule{"gone", 2}}, unverified},
        {"a symbolic link", ".cache/link", ruleOrigin(), unverified},
        {"two levels below", ".cache/deeper/file", ruleOrigin(), noMatch},
        {"a name the rule excludes", ".cache/keep", ruleOrigin(), noMatch},
        {"outside the rule's location", "other/file", ruleOrigin(), noMatch},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.relative, c.origin), c.refusal) << c.what;

    // Under an applications root nothing is a rule finding.
    CleanupDetector applications = detector();
    // The same origin and item were accepted above, so the kind of root alone causes the refusal.
    applications.rootKind = AuthorizedRoot::Kind::applications;
    EXPECT_EQ(
        applications.refusal(ruleOrigin(), location(".cache/tool.bin"), stateOf(".cache/tool.bin"), false),
        unverified);
}

TEST_F(RefusalTest, AFindingOfANamedEntryMustStillPassTheRulesSafetyTests) {
    // Found when nothing in it was protected; what it holds now is what would go.
    CleanupRule profiles = rule;
    profiles.id = "browser";
    profiles.selection = Selection::profiles;
    profiles.relativeComponents = {".cache", "browser"};
    profiles.profileChildNames = {"cache2"};
    // Set after `profiles` was copied, so the three-day minimum applies to `rule` alone.
    rule.minimumAgeDays = 3;
    tree.writeFile("BrevantoFixtures/home/.cache/keys/deep/login.keychain-db");
    tree.writeFile("BrevantoFixtures/home/.cache/locked/deep/file");
    tree.writeFile("BrevantoFixtures/home/.cache/young");
    tree.writeFile("BrevantoFixtures/home/.cache/old");
    tree.writeFile("BrevantoFixtures/home/.cache/browser/p1.default/cache2/wallet.keychain");
    age(".cache/young", 24 * hour);
    // Four days old by modification time but only two by status change, and still accepted against
    // a minimum of three: the rule's minimum goes by modification.
    age(".cache/old", 4 * 24 * hour);
    operations.adjustStatx = [](int, const std::string& name, struct statx& out) {
        // Every file named "file" is reported as immutable, which needs no privilege. The mask bit
        // must be set too, because it tells whether the attribute bit means anything.
        if (name == "file") {
            out.stx_attributes_mask |= STATX_ATTR_IMMUTABLE;
            out.stx_attributes |= STATX_ATTR_IMMUTABLE;
        }
    };
    CleanupDetector d = detector();
    // Replaces the single rule given by detector(), so that both can be looked up by id.
    d.ruleCatalogue = std::vector<CleanupRule>{rule, profiles};
    auto check = [&](const CleanupRule& r, const std::string& relative) {
        return d.refusal(CleanupOrigin{CleanupOrigin::Rule{r.id, r.version}}, location(relative),
                         stateOf(relative), false);
    };
    EXPECT_EQ(check(rule, ".cache/old"), std::nullopt);
    EXPECT_EQ(check(rule, ".cache/keys"), noMatch) << "a keychain inside";
    EXPECT_EQ(check(rule, ".cache/locked"), noMatch) << "a locked file inside";
    EXPECT_EQ(check(rule, ".cache/young"), noMatch) << "younger than the rule's minimum age";
    EXPECT_EQ(check(profiles, ".cache/browser/p1.default/cache2"), noMatch) << "a keychain inside";
}

// The other tests supply their own catalogue; here it is taken away, so that the built-in rules
// have to answer.
TEST_F(RefusalTest, TheCatalogueShippedWithTheProgramDecidesByDefault) {
    const auto& shipped = CleanupDetector::currentRules();
    ASSERT_FALSE(shipped.empty());
    auto shippedRule = [&](std::string_view id) {
        auto found =
            std::find_if(shipped.begin(), shipped.end(), [&](const CleanupRule& r) { return r.id == id; });
        EXPECT_NE(found, shipped.end()) << id;
        // An unknown id is already recorded as a failure; the empty rule avoids dereferencing the
        // end iterator.
        return found == shipped.end() ? CleanupRule{} : *found;
    };
    CleanupDetector d = detector();
    d.ruleCatalogue.reset();
    // The version is passed apart from the rule so that a finding from a version the catalogue
    // does not hold can be tried.
    auto check = [&](const CleanupRule& r, std::int64_t version, const std::string& relative) {
        return d.refusal(CleanupOrigin{CleanupOrigin::Rule{r.id, version}}, location(relative),
                         stateOf(relative), false);
    };

    const CleanupRule pip = shippedRule("pip-cache");
    tree.writeFile("BrevantoFixtures/home/.cache/pip/http-v2");
    EXPECT_EQ(check(pip, pip.version, ".cache/pip/http-v2"), std::nullopt);
    EXPECT_EQ(check(pip, pip.version + 1, ".cache/pip/http-v2"), unverified);

    // Debian's Firefox runs as "firefox-esr", from /usr/lib/firefox-esr.
    const CleanupRule firefox = shippedRule("firefox-cache");
    const std::string cache = ".cache/mozilla/firefox/p1.default-esr/cache2";
    tree.writeFile("BrevantoFixtures/home/" + cache + "/entry");
    EXPECT_EQ(check(firefox, firefox.version, cache), std::nullopt);
    for (const char* executable : {"firefox", "firefox-esr"}) {
        // `d` was built earlier but asks the fixture for the applications at each check, so this
        // assignment reaches it.
        apps = std::set<std::string>{executable};
        EXPECT_EQ(check(firefox, firefox.version, cache), running) << executable;
    }
}

TEST_F(RefusalTest, ScheduledCleanupTakesOnlyItemsQuietForADay) {
    tree.writeFile("BrevantoFixtures/home/.cache/young");
    tree.writeFile("BrevantoFixtures/home/.cache/old");
    // One hour on either side of the 24-hour limit.
    age(".cache/young", 23 * hour);
    age(".cache/old", 25 * hour);
    EXPECT_EQ(refusal(".cache/young", ruleOrigin(), true), notScheduled);
    EXPECT_EQ(refusal(".cache/old", ruleOrigin(), true), std::nullopt);
    EXPECT_EQ(refusal(".cache/young", ruleOrigin(), false), std::nullopt); // reviewed by the user

    // A folder's own time moves only when entries come or go: a file rewritten inside it
    // an hour ago makes the whole folder young.
    tree.writeFile("BrevantoFixtures/home/.cache/tool/sub/data");
    // The times are set once everything is written, since creating an entry would bring its
    // parent's modification time back to the present.
    age(".cache/tool/sub/data", 30 * hour);
    age(".cache/tool/sub", 30 * hour);
    age(".cache/tool", 30 * hour);
    EXPECT_EQ(refusal(".cache/tool", ruleOrigin(), true), std::nullopt);
    // Only the file becomes young; its folders keep their 30 hours, so the refusal shows that the
    // look goes down to the files.
    age(".cache/tool/sub/data", 1 * hour);
    EXPECT_EQ(refusal(".cache/tool", ruleOrigin(), true), notScheduled);
    // Makes the whole folder old enough again, leaving the failed open as the only possible reason
    // for the next refusal.
    age(".cache/tool/sub/data", 30 * hour);
    // A folder below that cannot be read leaves its age unknown.
    operations.beforeOpenat2 = [](const std::string& path) {
        return path.ends_with("/tool/sub") ? std::optional<int>(EACCES) : std::nullopt;
    };
    EXPECT_EQ(refusal(".cache/tool", ruleOrigin(), true), notScheduled);
    // Removes the hook, so the checks that follow use the real calls again.
    operations.beforeOpenat2 = nullptr;

    // A rule that may no longer run unattended.
    rule.scheduleEligible = false;
    EXPECT_EQ(refusal(".cache/old", ruleOrigin(), true), notScheduled);
    EXPECT_EQ(refusal(".cache/old", ruleOrigin(), false), std::nullopt);

    // Only rule findings run unattended.
    const CleanupOrigin others[] = {
        CleanupOrigin{CleanupOrigin::ManualSelection{}},
        CleanupOrigin{CleanupOrigin::Duplicate{RawPath(at("a")), {1, 1}, {1, 2}, {}}},
        CleanupOrigin{CleanupOrigin::ApplicationBundle{RawPath("/Applications/A.app")}},
        CleanupOrigin{CleanupOrigin::Leftover{"com.example.app"}},
    };
    // The same item was accepted for scheduled cleanup as a rule finding, so the origin is what
    // decides. The index in the message tells which alternative failed.
    for (const auto& origin : others)
        EXPECT_EQ(refusal(".cache/old", origin, true), needsRule) << origin.value.index();
}

TEST_F(RefusalTest, AnApplicationThatMustBeQuitIsRunningOrCannotBeTold) {
    tree.writeFile("BrevantoFixtures/home/.cache/old");
    age(".cache/old", 25 * hour);
    rule.requiresInactiveApps = {"com.example.Editor"};

    apps = std::set<std::string>{"com.example.editor"}; // letter case does not matter
    EXPECT_EQ(refusal(".cache/old", ruleOrigin()), running);
    EXPECT_EQ(refusal(".cache/old", ruleOrigin(), true), running);
    // Begins with the required name but is a different one: names must match whole, not by prefix.
    apps = std::set<std::string>{"com.example.editorial"};
    EXPECT_EQ(refusal(".cache/old", ruleOrigin(), true), std::nullopt);

    // The process list cannot be read: not knowing is no permission, for a reviewed job
    // too, whose executor asks the same question just before the move.
    apps.reset();
    EXPECT_EQ(refusal(".cache/old", ruleOrigin(), false), running);
    EXPECT_EQ(refusal(".cache/old", ruleOrigin(), true), running);
    // A rule that requires nothing to be quit does not depend on the process list, so its absence
    // no longer matters.
    rule.requiresInactiveApps.clear();
    EXPECT_EQ(refusal(".cache/old", ruleOrigin(), true), std::nullopt);
}

// The accepted answers come first, on the same folder, so the later refusal can only stem from the
// lock two folders further down.
TEST_F(RefusalTest, AHandPickedFolderHoldingSomethingLockedIsRefused) {
    const CleanupOrigin manual{CleanupOrigin::ManualSelection{}};
    tree.writeFile("BrevantoFixtures/home/picked/a/b/file");
    tree.writeFile("BrevantoFixtures/home/single");
    EXPECT_EQ(refusal("picked", manual), std::nullopt);
    EXPECT_EQ(refusal("single", manual), std::nullopt);

    Immutable locked(at("picked/a/b/file"));
    // Where the attribute could not really be set, the fake reports it, and the test checks the
    // same thing on any system.
    if (!locked.isSet())
        operations.adjustStatx = [](int, const std::string& name, struct statx& out) {
            if (name == "file") {
                out.stx_attributes_mask |= STATX_ATTR_IMMUTABLE;
                out.stx_attributes |= STATX_ATTR_IMMUTABLE;
            }
        };
    EXPECT_EQ(refusal("picked", manual), protectedInside);
    tree.writeFile("BrevantoFixtures/home/keys/deep/login.keychain-db");
    // A separate folder without a locked file, so the keychain is the cause here.
    EXPECT_EQ(refusal("keys", manual), protectedInside);

    // Application items are left to the policy and the executor.
    EXPECT_EQ(refusal("picked", CleanupOrigin{CleanupOrigin::ApplicationBundle{RawPath(at("picked"))}}),
              std::nullopt);
    EXPECT_EQ(refusal("picked", CleanupOrigin{CleanupOrigin::ApplicationData{RawPath(at("picked")),
                                                                             AssociatedItemKind::caches}}),
              std::nullopt);
    // The file inside is still locked at this point, for the guard lives to the end of the test.
    // Acceptance shows that the contents are not examined for these origins.
    EXPECT_EQ(refusal("picked", CleanupOrigin{CleanupOrigin::Leftover{"com.example.app"}}), std::nullopt);
}

TEST_F(RefusalTest, ADuplicateMustStillEqualTheCopyThatStays) {
    const std::string content(100'000, 'd');
    tree.writeFile("BrevantoFixtures/home/kept/photo.jpg", content);
    tree.writeFile("BrevantoFixtures/home/extra/photo.jpg", content);
    // Both identities are taken before any edit and serve as what the review saw.
    const ObjectState kept = stateOf("kept/photo.jpg"), extra = stateOf("extra/photo.jpg");
    auto digest =
        DuplicateVerification::digest(RawPath(at("kept/photo.jpg")), RawPath(home), kept.identity, false);
    ASSERT_TRUE(digest);
    // Builds a duplicate's origin from the kept copy's identity, the duplicate's identity and the
    // kept path, so that each can be wrong by itself. The digest is that of the shared content.
    auto origin = [&](FileIdentity retained, FileIdentity copy, std::string keep = {}) {
        return CleanupOrigin{CleanupOrigin::Duplicate{RawPath(keep.empty() ? at("kept/photo.jpg") : keep),
                                                      retained, copy, *digest}};
    };

    EXPECT_EQ(refusal("extra/photo.jpg", origin(kept.identity, extra.identity)), std::nullopt);
    // The kept path is right but the identity recorded for it is the duplicate's.
    EXPECT_EQ(refusal("extra/photo.jpg", origin(extra.identity, extra.identity)), duplicateChanged);
    EXPECT_EQ(refusal("extra/photo.jpg", origin(kept.identity, kept.identity)), duplicateChanged);
    EXPECT_EQ(refusal("extra/photo.jpg", origin(kept.identity, extra.identity, at("extra/photo.jpg"))),
              duplicateChanged);
    // With the roles swapped consistently the answer is yes: either copy may go as long as the
    // other stays.
    EXPECT_EQ(refusal("kept/photo.jpg", origin(extra.identity, kept.identity, at("extra/photo.jpg"))),
              std::nullopt);
    auto wrongDigest = origin(kept.identity, extra.identity);
    // Flips a single bit, leaving paths and identities correct, so only a comparison with the
    // digest can notice.
    std::get<CleanupOrigin::Duplicate>(wrongDigest.value).digest.back() ^= 1;
    EXPECT_EQ(refusal("extra/photo.jpg", wrongDigest), duplicateChanged);

    // The kept copy edited since the review, the duplicate itself unchanged.
    std::string edited = content;
    // One byte changes and the length stays at 100,000, so comparing sizes would not reveal the
    // edit.
    edited[5] = 'e';
    tree.writeFile("BrevantoFixtures/home/kept/photo.jpg", edited);
    // The new identity is passed on purpose: with the old one the refusal might come from the
    // identity, and here it must come from the content.
    const FileIdentity keptNow = stateOf("kept/photo.jpg").identity;
    EXPECT_EQ(refusal("extra/photo.jpg", origin(keptNow, extra.identity)), duplicateChanged);
}

// Gives three rules to one detector and asks each about a place it covers and one just outside it.
TEST_F(RefusalTest, EachSelectionKindChecksWhereItsItemsLie) {
    // This local hides the fixture's method of the same name, which is why the lambda below calls
    // it through `this`.
    CleanupRule location = rule;
    location.id = "npm";
    location.selection = Selection::location;
    location.relativeComponents = {".npm", "_cacache"};
    CleanupRule profiles = rule;
    profiles.id = "browser";
    profiles.selection = Selection::profiles;
    profiles.relativeComponents = {".cache", "browser"};
    profiles.profileChildNames = {"cache2"};
    profiles.scheduleEligible = false;
    CleanupRule artifact = rule;
    artifact.id = "node";
    artifact.selection = Selection::projectArtifact;
    // No fixed place: what identifies a finding is the folder's name together with a marker file
    // beside it.
    artifact.relativeComponents = {};
    artifact.artifactName = "node_modules";
    artifact.markerFiles = {"package.json"};
    artifact.scheduleEligible = false;
    tree.writeFile("BrevantoFixtures/home/.npm/_cacache/index");
    tree.writeFile("BrevantoFixtures/home/.cache/browser/p1.default/cache2/entry");
    tree.writeFile("BrevantoFixtures/home/.cache/browser/p1.default/cache2/deep/entry");
    tree.writeFile("BrevantoFixtures/home/work/app/package.json");
    tree.writeFile("BrevantoFixtures/home/work/app/node_modules/x/index.js");
    tree.writeFile("BrevantoFixtures/home/work/bare/node_modules/x/index.js");
    tree.writeFile("BrevantoFixtures/home/.hidden/app/package.json");
    tree.writeFile("BrevantoFixtures/home/.hidden/app/node_modules/index.js");

    CleanupDetector d = detector();
    d.ruleCatalogue = std::vector<CleanupRule>{location, profiles, artifact};
    auto check = [&](const CleanupRule& r, const std::string& relative) {
        return d.refusal(CleanupOrigin{CleanupOrigin::Rule{r.id, r.version}}, this->location(relative),
                         stateOf(relative), false);
    };
    EXPECT_EQ(check(location, ".npm/_cacache"), std::nullopt);
    // A location rule covers the folder it names and nothing inside it.
    EXPECT_EQ(check(location, ".npm/_cacache/index"), noMatch);
    EXPECT_EQ(check(profiles, ".cache/browser/p1.default/cache2"), std::nullopt);
    EXPECT_EQ(check(profiles, ".cache/browser/p1.default/cache2/deep"), noMatch);
    EXPECT_EQ(check(artifact, "work/app/node_modules"), std::nullopt);
    // Has the right name, but no "package.json" lies next to it.
    EXPECT_EQ(check(artifact, "work/bare/node_modules"), noMatch);
    // The marker is present here, so what differs from the accepted case is the hidden folder on
    // the way.
    EXPECT_EQ(check(artifact, ".hidden/app/node_modules"), noMatch);
    d.maxSearchDepth = 1;
    // Accepted above with the default depth. The project lies two folders below the home, beyond a
    // limit of one.
    EXPECT_EQ(check(artifact, "work/app/node_modules"), noMatch);
}
