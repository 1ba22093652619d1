/*
 * Checks how Discovery::build turns scanned folders and files into a report: which folders are
 * listed, which are only counted as covered by the catalogue, and which files are named as
 * largest. Small builders make candidates with made-up sizes and fresh ids, and the tests pass
 * them to build along with a home, an optional second path for that home, catalogue roots, claims,
 * rules and a limit. The path helpers that build's results depend on, the root folder tables and
 * the rewriting to home form, are tested first. Candidate order matters throughout, because limits
 * and parents depend on what came earlier.
 */
#include "StorageAccounting/StorageAttributionResolver.h"
#include "StorageAccounting/SystemDataClassifier.h"
#include "SystemDataInspector/DynamicStorageDiscovery.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace brevanto;
namespace Discovery = DynamicStorageDiscovery;
using Discovery::Candidate;

namespace {

// Starts well above 1, the parent id that folder() hands out, so no candidate can be mistaken for
// that parent. The counter runs on across tests, so expectations must read a candidate's own
// node.id instead of a literal.
std::int64_t nextID = 100;

// The paired measurements differ by one on purpose: with bytes 4'000 the logical size is 4'001 and
// the allocated size 4'000, so a swapped field fails a check. hasParent = false leaves parentID
// empty, which is how a scan root looks.
Candidate folder(std::string path, std::int64_t bytes = 1'000, std::int64_t files = 1, NodeFlags flags = {},
                 bool hasParent = true) {
    Candidate c;
    c.node.id = nextID++;
    c.node.parentID = hasParent ? std::optional<std::int64_t>(1) : std::nullopt;
    c.node.kind = NodeKind::directory;
    c.node.flags = flags;
    c.node.measurement = StorageMeasurement{bytes + 1, bytes, files + 1, files};
    c.node.modificationTime = Date::fromSecondsSince1970(1'000);
    c.path = RawPath(std::move(path));
    return c;
}

// Built through folder(), so it has the same off-by-one sizes, a parent and a fresh id; only the
// kind is replaced. Passing NodeKind::symlink gives a link that is otherwise like a file.
Candidate file(std::string path, std::int64_t bytes = 500, NodeKind kind = NodeKind::file) {
    Candidate c = folder(std::move(path), bytes, 1);
    c.node.kind = kind;
    return c;
}

// Keeps the report's order, so comparing the result checks the sequence as well as the members.
std::vector<std::string> paths(const DynamicDiscoveryReport& report) {
    std::vector<std::string> out;
    for (const DiscoveredDirectory& d : report.directories)
        out.push_back(d.path.bytes());
    return out;
}

// Rows are resolved against the home under test, so rows relative to the home move with it. A test
// with another home must build its own list.
std::vector<RawPath> linuxCatalogueFor(const RawPath& home) {
    std::vector<RawPath> roots;
    for (const SystemDataLocation& row : SystemDataClassifier::linuxCatalog())
        roots.push_back(row.resolved(home));
    return roots;
}

TEST(DynamicStorageDiscovery, RootFolderTables) {
    // begin() and end() come from separate calls, which form a valid range only while both calls
    // view the same storage.
    const std::vector<std::string_view> darwin(Discovery::darwinRootFolders().begin(),
                                               Discovery::darwinRootFolders().end());
    EXPECT_EQ(darwin, (std::vector<std::string_view>{
                          "Library", "Library/Application Support", "Library/Caches", "Library/Developer",
                          "Library/Containers", "Library/Group Containers", ".cache", ".local", ".config",
                          ".vscode", ".gradle", ".m2", ".cargo", ".rustup", ".npm", ".ollama", ".lmstudio"}));
    const std::vector<std::string_view> linux(Discovery::linuxRootFolders().begin(),
                                              Discovery::linuxRootFolders().end());
    EXPECT_EQ(linux, (std::vector<std::string_view>{
                         ".cache", ".local", ".config", ".vscode", ".gradle", ".m2", ".cargo", ".rustup",
                         ".npm", ".ollama", ".lmstudio", ".var/app", "snap", ".mozilla", "go", "Android"}));
    // Compares addresses, not contents: the default must be the Linux table itself, and an equal
    // copy would fail.
    EXPECT_EQ(Discovery::rootFolders().data(), Discovery::linuxRootFolders().data());

    const std::vector<RawPath> roots =
        Discovery::discoveryRoots(RawPath("/Users/me"), Discovery::darwinRootFolders());
    // One root per table entry, in table order, so index 16 is the last of 17. Adding or moving an
    // entry shifts the indexes used here.
    ASSERT_EQ(roots.size(), 17u);
    EXPECT_EQ(roots[1], RawPath("/Users/me/Library/Application Support"));
    EXPECT_EQ(roots[16], RawPath("/Users/me/.lmstudio"));
    // The home ends in a slash, yet the joined root equals the path with a single one. With no
    // table given the default applies, where index 11 is ".var/app".
    EXPECT_EQ(Discovery::discoveryRoots(RawPath("/home/me/")).at(11), RawPath("/home/me/.var/app"));
}

TEST(DynamicStorageDiscovery, HomeForm) {
    const RawPath home("/home/me");
    const RawPath twin("/data/me");
    EXPECT_EQ(Discovery::homeForm(RawPath("/data/me/.cache/x"), home, twin), RawPath("/home/me/.cache/x"));
    EXPECT_EQ(Discovery::homeForm(RawPath("/data/me"), home, twin), RawPath("/home/me"));
    // "/data/mercury" begins with the characters of "/data/me" but is a different folder, so the
    // match must end at a path component.
    EXPECT_EQ(Discovery::homeForm(RawPath("/data/mercury/x"), home, twin), RawPath("/data/mercury/x"));
    // A path already under the home is still tidied: the doubled slash and the trailing one go.
    EXPECT_EQ(Discovery::homeForm(RawPath("/home/me//.cache/"), home, twin), RawPath("/home/me/.cache"));
    // The data volume prefix is removed even with no twin passed, unlike "/data/me/x" below, which
    // needs one.
    EXPECT_EQ(Discovery::homeForm(RawPath("/System/Volumes/Data/Users/me/Library"), RawPath("/Users/me")),
              RawPath("/Users/me/Library"));
    EXPECT_EQ(Discovery::homeForm(RawPath("/data/me/x"), home), RawPath("/data/me/x")) << "no twin";
}

// Each row runs build once and checks both the listed paths and the covered count. A dropped
// folder need not be counted, so the two are stated separately.
TEST(DynamicStorageDiscovery, WhichFoldersAreListed) {
    struct Case {
        const char* name;
        std::span<const std::string_view> folders;
        std::string home;
        // A second path for the same home; candidates recorded below it are reported below home.
        std::optional<RawPath> twin;
        std::vector<RawPath> catalogue;
        std::vector<Candidate> candidates;
        std::int64_t limit;
        std::vector<std::string> listed;
        std::int64_t covered;
    };
    const auto darwin = Discovery::darwinRootFolders();
    const auto linux = Discovery::linuxRootFolders();

    // Entry 80 is swapped for a folder inside the catalogue root used by the limit case. Sixty
    // folders are already listed before it is reached, so the count stays 0; a build that kept
    // scanning after the limit would report 1.
    std::vector<Candidate> hundred;
    std::vector<std::string> firstSixty;
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/Users/me/Library/f%02d", i);
        hundred.push_back(folder(i == 80 ? "/Users/me/Library/Cat/inner" : name));
        if (i < 60)
            firstSixty.push_back(name);
    }

    // In the first row, "Empty" still has a logical size of 1, so emptiness is judged by allocated
    // bytes and the file count, and either one being non-zero is enough. Library/Developer is a
    // root but lies below Library, so it is listed, while Library and .cache lie below no other
    // root. In the Linux row .cache/big, .cargo/registry and .local/share/app make the 3 covered;
    // .var/app, proj and Library/Caches/x are dropped without being counted.
    const std::vector<Case> cases = {
        {"not folders, scan roots and folders holding nothing",
         darwin,
         "/Users/me",
         std::nullopt,
         {},
         {file("/Users/me/Library/f"), folder("/Users/me/Library/Root", 10, 1, {}, false),
          folder("/Users/me/Library/Empty", 0, 0), folder("/Users/me/Library/Bytes", 10, 0),
          folder("/Users/me/Library/Files", 0, 3)},
         60,
         {"/Users/me/Library/Bytes", "/Users/me/Library/Files"},
         0},
        {"recorded on the data volume, and in both forms once",
         darwin,
         "/Users/me",
         std::nullopt,
         {},
         {folder("/System/Volumes/Data/Users/me/Library/Foo"), folder("/Users/me/Library/Foo")},
         60,
         {"/Users/me/Library/Foo"},
         0},
        {"a catalogue root dropped uncounted, one inside counted, one above listed",
         darwin,
         "/Users/me",
         std::nullopt,
         {RawPath("/System/Volumes/Data/Users/me/Library/Big/Cat")},
         {folder("/Users/me/Library/Big"), folder("/Users/me/Library/Big/Cat"),
          folder("/Users/me/Library/Big/Cat/x")},
         60,
         {"/Users/me/Library/Big"},
         1},
        {"below Library the other roots can be listed; a root itself or a folder outside never",
         darwin,
         "/Users/me",
         std::nullopt,
         {},
         {folder("/Users/me/Library"), folder("/Users/me/Library/Developer"), folder("/Users/me/.cache"),
          folder("/Users/me/.cache/x"), folder("/Users/me/Documents/big"), folder("/Users/mex/Library/y"),
          folder("/")},
         60,
         {"/Users/me/Library/Developer", "/Users/me/.cache/x"},
         0},
        {"Linux: the catalogue's tool folders covered, the rest listed, through a linked home",
         linux,
         "/home/me",
         RawPath("/data/me"),
         linuxCatalogueFor(RawPath("/home/me")),
         {folder("/data/me/.cache/big"), folder("/home/me/.cargo/registry"), folder("/data/me/.local/lib"),
          folder("/home/me/.local/share/app"), folder("/home/me/.var/app"),
          folder("/home/me/.var/app/org.x.App"), folder("/home/me/proj"),
          folder("/home/me/Library/Caches/x")},
         60,
         {"/home/me/.local/lib", "/home/me/.var/app/org.x.App"},
         3},
        {"the first 60 of 100; the rest is not looked at",
         darwin,
         "/Users/me",
         std::nullopt,
         {RawPath("/Users/me/Library/Cat")},
         hundred,
         60,
         firstSixty,
         0},
        {"a limit below 1 lists one",
         darwin,
         "/Users/me",
         std::nullopt,
         {},
         hundred,
         0,
         {"/Users/me/Library/f00"},
         0},
    };
    for (const Case& c : cases) {
        // The empty arguments are, in order, the files, the ownership claims and the cleanup
        // rules; none of them is needed to choose folders.
        const DynamicDiscoveryReport report = Discovery::build(c.candidates, {}, c.catalogue, RawPath(c.home),
                                                               {}, {}, c.limit, c.twin, c.folders);
        EXPECT_EQ(paths(report), c.listed) << c.name;
        EXPECT_EQ(report.catalogCoveredCount, c.covered) << c.name;
    }
}

// parentNodeID is worked out from paths among the folders already listed, not copied from
// node.parentID, which is 1 for every candidate here.
TEST(DynamicStorageDiscovery, NearestEarlierAncestorIsTheParent) {
    const std::vector<Candidate> candidates{
        folder("/home/me/.cache/a/b/c"), // its ancestors come later: no parent
        folder("/home/me/.cache/a"),     folder("/home/me/.cache/a/b"),
        folder("/home/me/.cache/a/b/d"), folder("/home/me/.cache/ab"),
    };
    const auto report = Discovery::build(candidates, {}, {}, RawPath("/home/me"), {}, {}, 60);
    ASSERT_EQ(report.directories.size(), 5u);
    // b gets a, and d gets b, not the more distant a. The folder "ab" only shares leading
    // characters with "a", so it has no parent.
    const std::vector<std::optional<std::int64_t>> parents{std::nullopt, std::nullopt, candidates[1].node.id,
                                                           candidates[2].node.id, std::nullopt};
    for (size_t i = 0; i < parents.size(); ++i)
        EXPECT_EQ(report.directories[i].parentNodeID, parents[i]) << report.directories[i].path.bytes();
}

TEST(DynamicStorageDiscovery, RecordFields) {
    const RawPath home("/home/me");
    const std::vector<CleanupRule> rules; // attribution from the tables alone
    const std::vector<OwnedStorageClaim> owned{
        OwnedStorageClaim{RawPath("/home/me/.config/tool"), "org.tool", "Tool", false, false, "test", false}};
    // The byte 0xFF is never valid in UTF-8. The path must keep it raw, while the title shows it
    // as the visible text \xFF. It ends the literal because a hex escape would swallow any hex
    // digits after it.
    const Candidate odd = folder("/home/me/.config/tool/bad\xff", 4'000, 7, NodeFlags::coveredElsewhere);
    const Candidate plain = folder("/home/me/.cache/thing", 3'000, 2);
    Candidate unreadable = folder("/home/me/.cache/locked", 2'000, 1, NodeFlags::unreadable);
    unreadable.node.modificationTime = std::nullopt;
    const auto report = Discovery::build({odd, plain, unreadable}, {}, {}, home, owned, rules, 60);
    ASSERT_EQ(report.directories.size(), 3u);

    const DiscoveredDirectory& d = report.directories[0];
    EXPECT_EQ(d.nodeID, odd.node.id);
    EXPECT_EQ(d.path, odd.path);
    EXPECT_EQ(d.title, "bad\\xFF");
    // Category and attribution are compared with what the classifier and resolver return for the
    // same path, so the record must agree with them. The literal owner name "Tool" then proves
    // that the claim was really used.
    EXPECT_EQ(d.category, SystemDataClassifier::group(odd.path));
    EXPECT_EQ(d.allocatedBytes, 4'000);
    EXPECT_EQ(d.logicalBytes, 4'001);
    EXPECT_EQ(d.fileCount, 7);
    EXPECT_TRUE(d.isPartial) << "covered elsewhere alone makes it partial";
    EXPECT_EQ(d.modifiedAt, Date::fromSecondsSince1970(1'000));
    EXPECT_EQ(d.attribution, StorageAttributionResolver::attribute(odd.path, home, owned, rules));
    EXPECT_EQ(d.attribution.ownerDisplayName, "Tool");
    EXPECT_FALSE(report.directories[1].isPartial);
    EXPECT_TRUE(report.directories[2].isPartial);
    EXPECT_EQ(report.directories[2].modifiedAt, std::nullopt);
}

TEST(DynamicStorageDiscovery, LargestFiles) {
    const RawPath home("/home/me");
    const std::vector<RawPath> catalogue{RawPath("/home/me/.cache"), RawPath("/var/log/big.log")};
    // Eight files go in with a limit of 5. The link and "/" are skipped without using up a place,
    // so the fifth place goes to .cache/z and the /srv file falls off. A file that is itself a
    // catalogue entry is listed and flagged, whereas a folder that is one is dropped.
    const auto report = Discovery::build(
        {},
        {file("/var/log/big.log", 9'000), file("/home/me/.cache/x/y.bin", 8'000),
         file("/home/me/video.mkv", 7'000), file("/home/me/link", 6'000, NodeKind::symlink),
         file("/home/me/video.mkv", 7'000), file("/", 5),
         file("/System/Volumes/Data/home/me/.cache/z", 4'000), file("/srv/beyond-the-limit", 3'000)},
        catalogue, home, {}, {}, 5);
    std::vector<std::pair<std::string, bool>> listed;
    for (const DiscoveredFile& f : report.largestFiles)
        listed.emplace_back(f.path.bytes(), f.isInCatalog);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{{"/var/log/big.log", true},
                                                                 {"/home/me/.cache/x/y.bin", true},
                                                                 {"/home/me/video.mkv", false},
                                                                 {"/home/me/video.mkv", false},
                                                                 {"/home/me/.cache/z", true}}))
        << "anywhere, not de-duplicated, at most the limit; links and the root left out";
    // The comparison above does not stop the test when it fails, so this guards the indexing
    // below.
    ASSERT_FALSE(report.largestFiles.empty());
    EXPECT_EQ(report.largestFiles[0].allocatedBytes, 9'000);
    EXPECT_EQ(report.largestFiles[0].logicalBytes, 9'001);
    EXPECT_EQ(report.largestFiles[0].category, SystemDataClassifier::group(RawPath("/var/log/big.log")));
}

// A guest's home in /tmp, a service's in /var/lib, a home behind a link: the same
// folders are found as for a home at /srv/u, and only the home's own locations cover any.
TEST(DynamicStorageDiscovery, AHomeBelowACataloguedPlaceOrBehindALinkKeepsItsFinds) {
    struct Case {
        const char* home;
        const char* recordedHome; // where the scan saw it
        std::optional<std::string> twin;
    };
    const Case cases[] = {
        {"/srv/u", "/srv/u", std::nullopt},
        {"/tmp/guest-x", "/tmp/guest-x", std::nullopt},
        {"/var/tmp/guest-x", "/var/tmp/guest-x", std::nullopt},
        {"/var/cache/svc", "/var/cache/svc", std::nullopt},
        {"/var/log/svc", "/var/log/svc", std::nullopt},
        {"/var/lib/svc", "/var/lib/svc", std::nullopt},
        {"/var/lib/docker/svc", "/var/lib/docker/svc", std::nullopt},
        {"/home/u", "/var/home/u", "/var/home/u"},
        {"/tmp/link-home", "/var/tmp/real-home", "/var/tmp/real-home"},
    };
    for (const Case& c : cases) {
        // Names the home in each failure message. A failed ASSERT leaves the whole test, so the
        // homes after it are not tried.
        SCOPED_TRACE(c.home);
        const RawPath home(c.home);
        // Candidates are placed where the scan saw them, and the expectations below use the home's
        // own path, so the last two rows also check the rewriting through twin.
        const std::string at = c.recordedHome;
        const std::optional<RawPath> twin = c.twin ? std::optional(RawPath(*c.twin)) : std::nullopt;
        const auto report = Discovery::build(
            {folder(at + "/.mozilla/firefox", 9'000), folder(at + "/.local/lib", 8'500),
             folder(at + "/.cache/pip", 8'000), folder(at + "/.cache/thumbnails", 7'000),
             folder(at + "/.config/Code", 6'000), folder(at + "/.mozilla/firefox/abc.default", 5'500)},
            {file(at + "/.mozilla/firefox/abc.default/places.sqlite", 5'000),
             file(at + "/.cache/big.bin", 4'000)},
            linuxCatalogueFor(home), home, {}, {}, 60, twin);
        const std::string h = c.home;
        EXPECT_EQ(paths(report), (std::vector<std::string>{h + "/.mozilla/firefox", h + "/.local/lib",
                                                           h + "/.mozilla/firefox/abc.default"}))
            << "the home's own catalogued folders (~/.cache, ~/.config) cover what lies in them";
        EXPECT_EQ(report.catalogCoveredCount, 2) << "thumbnails and Code; pip is a catalogued row itself";
        ASSERT_EQ(report.directories.size(), 3u);
        // .local/lib sits between the two in the list, so the parent is found by path and not by
        // taking the previous entry.
        EXPECT_EQ(report.directories[2].parentNodeID, report.directories[0].nodeID);
        ASSERT_EQ(report.largestFiles.size(), 2u);
        EXPECT_EQ(report.largestFiles[0].path, RawPath(h + "/.mozilla/firefox/abc.default/places.sqlite"));
        EXPECT_FALSE(report.largestFiles[0].isInCatalog);
        EXPECT_EQ(report.largestFiles[1].path, RawPath(h + "/.cache/big.bin"));
        EXPECT_TRUE(report.largestFiles[1].isInCatalog) << "inside ~/.cache";
    }
    // Without the home's own rows, a place that holds the home covers none of it, while
    // it still covers its other entries.
    const RawPath guest("/tmp/guest-x");
    // The catalogue is /tmp alone, with no row for ~/.cache. That is why a.bin is not flagged
    // here, although big.bin in the same folder was flagged above.
    const auto bare = Discovery::build({folder("/tmp/guest-x/.cache/thumbnails")},
                                       {file("/tmp/guest-x/.cache/a.bin"), file("/tmp/other.bin")},
                                       {RawPath("/tmp")}, guest, {}, {}, 60);
    EXPECT_EQ(paths(bare), (std::vector<std::string>{"/tmp/guest-x/.cache/thumbnails"}));
    EXPECT_EQ(bare.catalogCoveredCount, 0);
    ASSERT_EQ(bare.largestFiles.size(), 2u);
    EXPECT_FALSE(bare.largestFiles[0].isInCatalog);
    EXPECT_TRUE(bare.largestFiles[1].isInCatalog);
}

TEST(DynamicStorageDiscovery, EmptyInputs) {
    const Date before = Date::now();
    const auto report = Discovery::build({}, {}, {}, RawPath("/home/me"), {}, {}, 60);
    const Date after = Date::now();
    EXPECT_TRUE(report.directories.empty());
    EXPECT_TRUE(report.largestFiles.empty());
    EXPECT_EQ(report.catalogCoveredCount, 0);
    // The report's time must fall between two clock readings taken around the call. Both bounds
    // allow equality, since a fast call may see the same reading twice.
    EXPECT_GE(report.observedAt.secondsSince(before), 0.0);
    EXPECT_LE(report.observedAt.secondsSince(after), 0.0);
}

} // namespace
