/*
 * Checks how a path is matched to a row in a catalogue of known storage locations, and how that
 * row leads to a cleanup disposition. `location` finds the row, `facts` joins it with what is
 * known about access and use, and `disposition` decides from those facts alone. Tests on the macOS
 * catalogue refer to rows by position, so inserting or moving a row there means renumbering them;
 * Linux rows are found by title or path. The last test covers the path groups, category hints and
 * firmlink handling.
 */
#include "StorageAccounting/SystemDataClassifier.h"

#include <gtest/gtest.h>
#include <set>

namespace brevanto {

namespace {

namespace Classifier = SystemDataClassifier;
using D = CleanupDisposition;

/// The 1-based row number of a location in a catalogue, 0 for none.
std::size_t rowNumber(const SystemDataLocation* row, std::span<const SystemDataLocation> rows) {
    // The pointer has to point into `rows` itself, since subtracting pointers is defined only
    // within one array. A `location` that returned a copy would break this. Counting from 1 leaves
    // 0 free for no match.
    return row ? static_cast<std::size_t>(row - rows.data()) + 1 : 0;
}

const SystemDataLocation& rowAt(std::span<const SystemDataLocation> rows, std::string_view path) {
    for (const SystemDataLocation& row : rows)
        if (row.path == path)
            return row;
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the first row stands in to let the test go on. That needs a catalogue that is
    // not empty.
    ADD_FAILURE() << "no row " << path;
    return rows.front();
}

} // namespace

TEST(SystemDataClassifier, DeepestLocationHoldsThePath) {
    auto darwin = Classifier::darwinCatalog();
    // DerivedData/App-abc/Build lies under both row 47 and row 48, and the deeper row 48 wins. A
    // path on the data volume is matched as its short form too, so both spellings of
    // .Spotlight-V100 give row 2. Folders above a row, such as /Library, match nothing, and
    // neither does another user's home, because home rows are resolved against /Users/me.
    const std::pair<const char*, std::size_t> darwinExamples[] = {
        {"/Users/me/Library/Developer/Xcode/DerivedData/App-abc/Build", 48},
        {"/Users/me/Library/Developer/Other", 47},
        {"/System/Volumes/Data/.Spotlight-V100/Store-V2", 2},
        {"/.Spotlight-V100", 2},
        {"/System/Volumes/Data/Users/me/Library/Caches/x", 25},
        {"/Users/me/Library/Caches/pip/wheels", 27},
        {"/Library/Caches/x", 15},
        {"/private/var/db/diagnostics/Persist", 7},
        {"/Users/me", 0},
        {"/Library", 0},
        {"/Users/other/Library/Caches", 0},
    };
    for (const auto& [path, row] : darwinExamples)
        EXPECT_EQ(rowNumber(Classifier::location(RawPath(path), RawPath("/Users/me"), darwin), darwin), row)
            << path;

    auto linuxRows = Classifier::linuxCatalog();
    // Titles are compared instead of positions, so these rows may be reordered freely.
    const std::pair<const char*, std::string_view> linuxExamples[] = {
        {"/var/log/journal/abc/system.journal", "System journal"},
        {"/var/log/syslog", "System logs"},
        {"/var/cache/apt/archives/x.deb", "Downloaded packages"},
        {"/home/me/.cache/fontconfig", "App caches"},
        {"/home/me/.cache/huggingface/hub/models--x", "Hugging Face models"},
        {"/home/me/.gradle/caches", "Gradle caches"},
        {"/home/me/.local/share/containers/storage", "Podman"},
        {"/home/me/.local/share/Trash/files/a", "Trash"},
        {"/home/me/.local/share/gnome-shell", "Application data"},
        {"/home/me/.npm/_cacache/index", "npm cache"},
    };
    for (const auto& [path, title] : linuxExamples) {
        const SystemDataLocation* row = Classifier::location(RawPath(path), RawPath("/home/me"), linuxRows);
        // Fatal on purpose, because the next line dereferences the row.
        ASSERT_TRUE(row) << path;
        EXPECT_EQ(row->title, title) << path;
    }
    EXPECT_FALSE(Classifier::location(RawPath("/home/me"), RawPath("/home/me"), linuxRows));
    // Compares storage, not contents: the default catalogue has to be the Linux one itself, which
    // ties the test to a Linux host.
    EXPECT_EQ(Classifier::catalog().data(), linuxRows.data());
}

TEST(SystemDataClassifier, EveryRowResolvesToADistinctPathAndIsExplained) {
    struct Catalogue {
        const char* name;
        std::span<const SystemDataLocation> rows;
        const char* home;
    } catalogues[] = {
        {"darwin", Classifier::darwinCatalog(), "/Users/me"},
        {"linux", Classifier::linuxCatalog(), "/home/me"},
    };
    // Pinned because the fixed row numbers in these tests depend on the catalogue's layout.
    EXPECT_EQ(Classifier::darwinCatalog().size(), 97u);
    for (const auto& c : catalogues) {
        SCOPED_TRACE(c.name);
        std::set<RawPath> paths;
        for (const SystemDataLocation& row : c.rows) {
            SCOPED_TRACE(row.path);
            RawPath resolved = row.resolved(RawPath(c.home));
            // `second` is false when the path is already in the set. Two rows with the same
            // resolved path would leave no single deepest match.
            EXPECT_TRUE(paths.insert(resolved).second);
            EXPECT_TRUE(resolved.isAbsolute());
            EXPECT_FALSE(row.explanation.empty());
            EXPECT_FALSE(row.title.empty());
            // Holds in both directions: a row based on a cleanup rule has an identifier, and a row
            // with another basis has none.
            EXPECT_EQ(row.cleanupRuleID().has_value(),
                      row.basis.kind == SystemDataLocation::Basis::Kind::cleanupRule);
            if (std::string_view(c.name) == "linux") {
                EXPECT_FALSE(row.dataRoot);
            }
        }
    }

    auto darwin = Classifier::darwinCatalog();
    // Indexes here start at 0, so `darwin[24]` is row 25 of the numbering used above. Row 1 shows
    // a data root location resolving below /System/Volumes/Data, while row 25 resolves below the
    // home folder.
    EXPECT_EQ(darwin[0].resolved(RawPath("/Users/me")),
              RawPath("/System/Volumes/Data/.DocumentRevisions-V100"));
    EXPECT_EQ(darwin[24].resolved(RawPath("/Users/me")), RawPath("/Users/me/Library/Caches"));
    EXPECT_EQ(darwin[24].cleanupRuleID(), "user-app-caches");
    EXPECT_EQ(darwin[72].action, "Review in Cleanup.");
    EXPECT_EQ(rowAt(Classifier::linuxCatalog(), "~/.cache").resolved(RawPath("/home/me")),
              RawPath("/home/me/.cache"));
    EXPECT_EQ(rowAt(Classifier::linuxCatalog(), "~/.cache").cleanupRuleID(), "user-cache");
}

TEST(SystemDataClassifier, DispositionsOfCatalogueRows) {
    auto darwin = Classifier::darwinCatalog();
    // Expected results for one row in three situations. Rows 1 and 2 keep theirs throughout, so
    // protected and system-managed locations are settled before access is considered. Row 48 is
    // rebuildable when readable, blocked when not, and drops to review while in use; app-managed
    // row 19 ignores use.
    struct Example {
        std::size_t row;
        D accessible, inaccessible, inUse;
    } examples[] = {
        {1, D::protected_, D::protected_, D::protected_},                    // protected
        {2, D::systemManaged, D::systemManaged, D::systemManaged},           // system managed
        {19, D::appManaged, D::blockedByPermissions, D::appManaged},         // app managed, shared
        {21, D::reviewRequired, D::blockedByPermissions, D::reviewRequired}, // personal
        {47, D::reviewRequired, D::blockedByPermissions, D::reviewRequired}, // review
        {48, D::rebuildable, D::blockedByPermissions, D::reviewRequired},    // rule, rebuildable
        {29, D::rebuildable, D::blockedByPermissions, D::reviewRequired},    // rule, low risk
        {73, D::reviewRequired, D::blockedByPermissions, D::reviewRequired}, // rule, review required
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.row);
        const SystemDataLocation& row = darwin[e.row - 1];
        // An unknown in-use state (`nullopt`) has to give the same result as a known "not in use".
        EXPECT_EQ(Classifier::disposition(Classifier::facts(row, false, std::nullopt)), e.accessible);
        EXPECT_EQ(Classifier::disposition(Classifier::facts(row, false, false)), e.accessible);
        EXPECT_EQ(Classifier::disposition(Classifier::facts(row, true, std::nullopt)), e.inaccessible);
        EXPECT_EQ(Classifier::disposition(Classifier::facts(row, false, true)), e.inUse);
    }
    // Row 48 without obstacles, which is rebuildable. The cases below start from it, so a
    // different result comes from the one fact they change.
    DispositionFacts rule = Classifier::facts(darwin[47], false, false);
    EXPECT_EQ(rule.cleanupRuleID, "xcode-derived-data");
    EXPECT_EQ(rule.cleanupRuleRisk, RiskLevel::rebuildable);
    EXPECT_FALSE(rule.containsPersonalData);
    EXPECT_TRUE(Classifier::facts(darwin[72], false, false).containsPersonalData);

    // The rules that no catalogue row reaches.
    auto with = [&](auto change) {
        // Works on a copy, so a change made for one case does not leak into the next.
        DispositionFacts f = rule;
        change(f);
        return Classifier::disposition(f);
    };
    EXPECT_EQ(with([](DispositionFacts& f) { f.hasPath = false; }), D::unknown);
    EXPECT_EQ(with([](DispositionFacts& f) { f.isResidual = true; }), D::unknown);
    // A missing owner or a missing risk level falls back to review instead of keeping the
    // rebuildable result.
    EXPECT_EQ(with([](DispositionFacts& f) { f.hasResolvedOwner = false; }), D::reviewRequired);
    EXPECT_EQ(with([](DispositionFacts& f) { f.cleanupRuleRisk.reset(); }), D::reviewRequired);
    // A policy denial overrides even a rebuildable rule. A rule whose own risk is `protected_`
    // does not have that effect and ends in review.
    EXPECT_EQ(with([](DispositionFacts& f) { f.policyDenies = true; }), D::protected_);
    EXPECT_EQ(with([](DispositionFacts& f) { f.cleanupRuleRisk = RiskLevel::protected_; }),
              D::reviewRequired);
}

TEST(SystemDataClassifier, GroupsCategoriesAndFirmlinks) {
    // `group` gets no home folder, so it has to recognise /home/u/.cache and /home/u/Documents
    // from the path alone.
    const std::pair<const char*, SystemDataCategory> groups[] = {
        {"/home/u/.cache/x", SystemDataCategory::caches},
        {"/var/log/syslog", SystemDataCategory::logs},
        {"/home/u/Documents/a.odt", SystemDataCategory::userContent},
        {"/var/lib/docker/overlay2", SystemDataCategory::virtualMachines},
        {"/usr/bin/ls", SystemDataCategory::systemManaged},
    };
    for (const auto& [path, category] : groups)
        EXPECT_EQ(Classifier::group(RawPath(path)), category) << path;

    // The last three categories share the `systemData` hint, including `other`.
    const std::pair<SpaceCategory, AppleCategoryHint> apple[] = {
        {SpaceCategory::macOS, AppleCategoryHint::macOS},
        {SpaceCategory::deviceBackups, AppleCategoryHint::iOSFiles},
        {SpaceCategory::homeOther, AppleCategoryHint::documents},
        {SpaceCategory::media, AppleCategoryHint::photosAndMedia},
        {SpaceCategory::cloudStorage, AppleCategoryHint::iCloudDrive},
        {SpaceCategory::trash, AppleCategoryHint::trash},
        {SpaceCategory::userCaches, AppleCategoryHint::systemData},
        {SpaceCategory::libraryOther, AppleCategoryHint::systemData},
        {SpaceCategory::other, AppleCategoryHint::systemData},
    };
    for (const auto& [category, hint] : apple)
        EXPECT_EQ(Classifier::appleCategory(category), hint) << rawValue(category);

    // The prefix is removed only as whole components, so /System/Volumes/DataX/a stays as it is.
    // The volume root is also kept, since nothing would remain after the prefix.
    const std::pair<const char*, const char*> firmlinks[] = {
        {"/System/Volumes/Data/Users/me", "/Users/me"},
        {"/System/Volumes/Data", "/System/Volumes/Data"},
        {"/System/Volumes/DataX/a", "/System/Volumes/DataX/a"},
        {"/Users/me", "/Users/me"},
    };
    for (const auto& [path, expected] : firmlinks)
        EXPECT_EQ(Classifier::firmlinked(RawPath(path)), RawPath(expected)) << path;
}

} // namespace brevanto
