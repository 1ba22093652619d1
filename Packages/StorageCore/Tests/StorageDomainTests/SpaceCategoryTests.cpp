/*
 * Checks the space categories and the two tables that assign paths to them: texts, policies, raw
 * values, the rows themselves and the lists of locations derived from them. The macOS and Linux
 * tables are passed in explicitly, so both are tested on either system; only what depends on the
 * running platform sits behind __linux__. ReferenceMatcher turns a table's patterns into a tree
 * and looks paths up in it, which lets the tests state where a path should land without relying on
 * another lookup. The tables are shared and read-only, and no test depends on another having run.
 */
#include "StorageDomain/SpaceCategory.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

using namespace brevanto;

namespace {

// A plain reading of a pattern table, enough to check that the rows place paths where
// they should: the deepest pattern end on the path decides, an exact name wins over
// "*", and a path under the data root is matched as if that prefix were "/".
class ReferenceMatcher {
public:
    explicit ReferenceMatcher(const SpaceCategoryTable& table)
        : table_(table) {
        for (const auto& row : SpaceCategoryRules::patterns(table)) {
            Node* node = &root_;
            RawPath pattern(row.path);
            for (auto piece : pattern.components()) {
                // This must be a reference to the slot inside the parent: the node made below is
                // then owned by the tree. The star gets a slot of its own, so the lookup can tell
                // it from a folder's literal name.
                auto& next = piece == "*" ? node->wildcard : node->children[std::string(piece)];
                if (!next)
                    next = std::make_unique<Node>();
                node = next.get();
            }
            // Nodes that are merely passed through keep an empty category, so a lookup ending
            // there falls back to the nearest marked ancestor.
            node->category = row.category;
        }
    }

    // Walks down the tree and remembers the last category met. For /Users/anna/Library/Keychains
    // no node exists below Library, so the answer is Library's own, userLibraryOther.
    SpaceCategory category(std::string_view path) const {
        std::string_view rest = path;
        auto data = table_.dataRoot;
        // The prefix must end at a component boundary. Without the check for the slash, a sibling
        // folder whose name merely begins like the data root would lose part of its name and be
        // matched as a different path.
        if (!data.empty() && rest.starts_with(data) &&
            (rest.size() == data.size() || rest[data.size()] == '/'))
            rest.remove_prefix(data.size());
        // The result for a path on which no pattern ends, such as "/" or /media/usb/x.
        SpaceCategory current = SpaceCategory::other;
        const Node* node = &root_;
        RawPath remaining(rest);
        for (auto piece : remaining.components()) {
            // Once the path has left the tree, nothing deeper can match, and the category found so
            // far stands.
            if (!node)
                break;
            auto it = node->children.find(std::string(piece));
            // The star is tried only when there is no child of that exact name. The choice is
            // final: if the exact branch leads nowhere, the walk does not come back to try the
            // star.
            node = it != node->children.end() ? it->second.get() : node->wildcard.get();
            if (node && node->category)
                current = *node->category;
        }
        return current;
    }

private:
    struct Node {
        // Empty on nodes that exist only because a longer pattern runs through them.
        std::optional<SpaceCategory> category;
        std::map<std::string, std::unique_ptr<Node>> children;
        std::unique_ptr<Node> wildcard;
    };
    // Held by reference for its data root, so the table has to outlive the matcher. The tests pass
    // the two tables below.
    const SpaceCategoryTable& table_;
    Node root_;
};

// Reduces the paths to their raw bytes, so expected values can be written as plain strings and
// compared byte for byte, in order.
std::vector<std::string> pathStrings(const std::vector<RawPath>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(p.bytes());
    return out;
}

// Bound by reference and not copied, because one test compares the address of the platform's table
// with these.
const SpaceCategoryTable& macTable = SpaceCategoryRules::macOSTable();
const SpaceCategoryTable& linuxTable = SpaceCategoryRules::linuxTable();

} // namespace

namespace brevanto {
// GoogleTest finds this function by argument-dependent lookup, so it has to stand in the enum's
// own namespace and not in the unnamed one. Failures then show "userCaches" and not a number.
void PrintTo(SpaceCategory c, std::ostream* os) {
    *os << rawValue(c);
}
} // namespace brevanto

TEST(SpaceCategory, AllCasesInDeclarationOrder) {
    auto all = allCases<SpaceCategory>();
    ASSERT_EQ(all.size(), 26u);
    EXPECT_EQ(all.front(), SpaceCategory::macOS);
    EXPECT_EQ(all.back(), SpaceCategory::other);
    auto infos = spaceCategoryInfos();
    // The info table needs one entry per enumerator in the same order. The sizes are asserted
    // before the loop indexes both by the same i.
    ASSERT_EQ(infos.size(), 26u);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(infos[i].category, all[i]) << i;
    EXPECT_EQ(allCases<SpaceCategoryPolicy>(),
              (std::vector{SpaceCategoryPolicy::protected_, SpaceCategoryPolicy::reviewRequired,
                           SpaceCategoryPolicy::usuallyRebuildable}));
    // protected is a C++ keyword, hence the underscore in the enumerator. The raw value, which
    // also goes into JSON, is written without it.
    EXPECT_EQ(rawValue(SpaceCategoryPolicy::protected_), "protected");
}

TEST(SpaceCategory, PoliciesFollowTheCategoryGroups) {
    for (auto c : allCases<SpaceCategory>()) {
        SpaceCategoryPolicy expected = SpaceCategoryPolicy::reviewRequired;
        // Relies on declaration order: every category up to and including temporary is protected.
        // A new enumerator placed before it joins that group, one placed after it is expected to
        // need review unless it is named here.
        if (c <= SpaceCategory::temporary)
            expected = SpaceCategoryPolicy::protected_;
        else if (c == SpaceCategory::userCaches || c == SpaceCategory::logs)
            expected = SpaceCategoryPolicy::usuallyRebuildable;
        EXPECT_EQ(policy(c), expected) << rawValue(c);
    }
    // Spelled out by name because the loop takes its expectation from the order of the enum. If
    // temporary were moved, the loop's own boundary would move along with it.
    EXPECT_EQ(policy(SpaceCategory::temporary), SpaceCategoryPolicy::protected_);
    EXPECT_EQ(policy(SpaceCategory::systemIndexes), SpaceCategoryPolicy::protected_);
    EXPECT_EQ(policy(SpaceCategory::trash), SpaceCategoryPolicy::reviewRequired);
    EXPECT_EQ(policy(SpaceCategory::other), SpaceCategoryPolicy::reviewRequired);
}

TEST(SpaceCategory, MacOSTextsAreKept) {
    struct Case {
        SpaceCategory category;
        const char* title;
        const char* explanation;
    };
    // A sample of the macOS wording, compared literally. It is read through info(), which gives
    // these texts on Linux as well, whereas title() and explanation() choose by platform.
    const Case cases[] = {
        {SpaceCategory::macOS, "macOS",
         "The sealed, signed operating system and its built-in apps. Read-only; macOS updates replace it."},
        {SpaceCategory::userCaches, "App caches",
         "Data apps keep to work faster. Apps usually rebuild it, at the cost of time or downloads."},
        {SpaceCategory::developer, "Developer tools and data",
         "Xcode, simulators, package managers and build caches (Homebrew, npm, Cargo, Gradle, Maven\u2026)."},
        {SpaceCategory::deviceBackups, "iPhone and iPad backups",
         "Local backups of iPhone and iPad. Manage them in Finder; they cannot be recreated once removed."},
        {SpaceCategory::trash, "Trash", "Items in the Trash still use space until it is emptied."},
        {SpaceCategory::other, "Other", "Everything else that was scanned."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(info(c.category).title, c.title);
        EXPECT_EQ(info(c.category).explanation, c.explanation);
    }
}

TEST(SpaceCategory, PlatformTextsFallBackToTheMacOSTexts) {
    for (const auto& i : spaceCategoryInfos()) {
        EXPECT_FALSE(title(i.category).empty());
        EXPECT_FALSE(explanation(i.category).empty());
#ifdef __linux__
        // A Linux text is optional in the table. Where it is empty the general one is used, so a
        // category needs its own only if the macOS wording does not fit.
        EXPECT_EQ(title(i.category), i.linuxTitle.empty() ? i.title : i.linuxTitle);
        EXPECT_EQ(explanation(i.category), i.linuxExplanation.empty() ? i.explanation : i.linuxExplanation);
        // Finder does not exist here, so its sentence is left out.
        EXPECT_EQ(explanation(i.category).find("Finder"), std::string_view::npos);
#endif
    }
#ifdef __linux__
    EXPECT_EQ(title(SpaceCategory::userCaches), "App caches");
    // Shows that the Linux text really is preferred: the general title of this category is
    // "macOS".
    EXPECT_EQ(title(SpaceCategory::macOS), "Operating system");
#endif
}

TEST(SpaceCategory, RawValuesAndJson) {
    EXPECT_EQ(enumFromRaw<SpaceCategory>("macOS"), SpaceCategory::macOS);
    // Lookup is case-sensitive, and the enumerator's own spelling, with a small m and a capital
    // OS, is the only one accepted.
    EXPECT_FALSE(enumFromRaw<SpaceCategory>("MacOS"));
    EXPECT_FALSE(enumFromRaw<SpaceCategory>("usercaches"));
    EXPECT_EQ(enumFromRaw<SpaceCategoryPolicy>("protected"), SpaceCategoryPolicy::protected_);
    EXPECT_FALSE(enumFromRaw<SpaceCategoryPolicy>("Protected"));
    for (auto c : allCases<SpaceCategory>()) {
        auto text = encodeJson(c);
        EXPECT_EQ(text, "\"" + std::string(rawValue(c)) + "\"");
        EXPECT_EQ(decodeJson<SpaceCategory>(text), c);
    }
    EXPECT_FALSE(decodeJson<SpaceCategory>("\"MacOS\""));
    // A bare number must not be taken as an enumerator's position, which would change its meaning
    // whenever the enum is reordered.
    EXPECT_FALSE(decodeJson<SpaceCategory>("3"));
    EXPECT_EQ(encodeJson(SpaceCategoryPolicy::usuallyRebuildable), "\"usuallyRebuildable\"");
    EXPECT_EQ(decodeJson<SpaceCategoryPolicy>("\"protected\""), SpaceCategoryPolicy::protected_);
}

TEST(SpaceCategoryRules, MacOSTableHas89DistinctRowsAndNoneForOther) {
    ASSERT_EQ(macTable.rows.size(), 89u);
    // Rows at the start, in the middle and at the end are fixed by index, so a row inserted,
    // removed or moved between them is noticed even where the total stays the same.
    EXPECT_EQ(macTable.rows[0].path, "System");
    EXPECT_EQ(macTable.rows[30].path, "Users/*/Library/Caches");
    EXPECT_EQ(macTable.rows[30].category, SpaceCategory::userCaches);
    EXPECT_EQ(macTable.rows[88].path, "Library");
    EXPECT_EQ(macTable.rows[88].category, SpaceCategory::libraryOther);
    std::set<std::string_view> seen;
    for (const auto& row : macTable.rows) {
        // insert reports false in its second member if the path was already there. Two rows for
        // one path would make the category depend on which one is read last.
        EXPECT_TRUE(seen.insert(row.path).second) << row.path;
        // other means that no row applied, so no row may name it; its locations and paths are
        // therefore empty.
        EXPECT_NE(row.category, SpaceCategory::other);
        EXPECT_FALSE(row.path.starts_with("/"));
    }
    EXPECT_TRUE(locations(SpaceCategory::other, macTable).empty());
    EXPECT_TRUE(paths(SpaceCategory::other, RawPath("/Users/u"), macTable).empty());
    // Compared as sets, so the order of these names is free. They are folders at the root of the
    // data volume, and locations() lists them below /System/Volumes/Data and not below "/".
    EXPECT_EQ(std::set<std::string_view>(macTable.dataRootOnly.begin(), macTable.dataRootOnly.end()),
              (std::set<std::string_view>{".DocumentRevisions-V100", ".Spotlight-V100", ".fseventsd",
                                          ".TemporaryItems"}));
}

TEST(SpaceCategoryRules, BothTablesUseStarOnlyForAHomeFolder) {
    for (const auto* table : {&macTable, &linuxTable}) {
        for (const auto& row : table->rows) {
            RawPath pattern(row.path);
            auto parts = pattern.components();
            ASSERT_FALSE(parts.empty());
            for (size_t i = 0; i < parts.size(); ++i) {
                if (parts[i] == "*") {
                    EXPECT_TRUE(i == 1 && parts[0] == table->homesFolder) << row.path;
                }
            }
        }
    }
}

TEST(SpaceCategoryRules, PlatformTableIsTheRunningPlatforms) {
    const auto& patterns = SpaceCategoryRules::patterns();
#ifdef __linux__
    const auto& expected = linuxTable;
#else
    const auto& expected = macTable;
#endif
    // Compares addresses: the platform's table has to be the very object that macOSTable() or
    // linuxTable() returns, not an equal copy.
    EXPECT_EQ(&SpaceCategoryRules::platformTable(), &expected);
    EXPECT_EQ(patterns, SpaceCategoryRules::patterns(expected));
    // Two calls without arguments must return the same object, so callers can keep the reference
    // and the list is not built anew for each call.
    EXPECT_EQ(&patterns, &SpaceCategoryRules::patterns());
    EXPECT_EQ(SpaceCategoryRules::dataRootOnly().size(), expected.dataRootOnly.size());
}

TEST(SpaceCategoryRules, PatternsRepeatTheHomeRowsBelowTheOtherHomes) {
    using P = SpaceCategoryRules::Pattern;
    auto mac = SpaceCategoryRules::patterns(macTable);
    ASSERT_EQ(mac.size(), macTable.rows.size());
    // On macOS the patterns are the rows themselves, one for one and in order, with no second set
    // of homes.
    for (size_t i = 0; i < mac.size(); ++i)
        EXPECT_EQ(mac[i], (P{std::string(macTable.rows[i].path), macTable.rows[i].category}));

    auto rows = SpaceCategoryRules::patterns(linuxTable);
    size_t next = 0;
    for (const auto& row : linuxTable.rows) {
        ASSERT_LT(next, rows.size());
        EXPECT_EQ(rows[next++], (P{std::string(row.path), row.category}));
        if (row.path.starts_with("home/*/")) {
            ASSERT_LT(next, rows.size());
            EXPECT_EQ(rows[next++], (P{"root/" + std::string(row.path.substr(7)), row.category}));
        }
    }
    // Every pattern must have been consumed; one left over would be a row that neither the table
    // nor the repetition accounts for.
    EXPECT_EQ(next, rows.size());
    // The home rows and the location list agree for the superuser: what the list gives as
    // the user's caches, the table places there.
    ReferenceMatcher matcher(linuxTable);
    for (auto c : allCases<SpaceCategory>()) {
        for (const auto& path : paths(c, RawPath("/root"), linuxTable)) {
            // Leaves out fixed places such as /var/log, which paths() also returns but which do
            // not lie in this home.
            if (path.bytes().starts_with("/root/")) {
                EXPECT_EQ(matcher.category(path.bytes()), c) << path.bytes();
            }
        }
    }
}

// The running account's home may lie anywhere (a guest's under /tmp, a service's under
// /var/lib): the home rows apply below it too, and nothing else changes.
TEST(SpaceCategoryRules, AHomeOutsideTheHomesFolderGetsTheHomeRows) {
    using P = SpaceCategoryRules::Pattern;
    const std::vector<P> base = SpaceCategoryRules::patterns(linuxTable);
    // The trailing slash is deliberate. The added patterns below must be free of it and, like the
    // table's rows, of the leading one.
    const std::vector<P> withHome = SpaceCategoryRules::patterns(linuxTable, RawPath("/tmp/t.1/home/"));
    ASSERT_GT(withHome.size(), base.size());
    EXPECT_TRUE(std::equal(base.begin(), base.end(), withHome.begin()))
        << "the table's rows first, unchanged";
    // The home's own patterns follow the base list, so skipping base.size() entries leaves just
    // those.
    const std::vector<P> added(withHome.begin() + static_cast<std::ptrdiff_t>(base.size()), withHome.end());
    // The home needs a row for itself. Without it, a file directly in /tmp/t.1/home would be
    // claimed by the row for /tmp and count as temporary; as the deeper match, this one wins.
    EXPECT_EQ(added.front(), (P{"tmp/t.1/home", SpaceCategory::homeOther}));
    for (const P& expected :
         {P{"tmp/t.1/home/Documents", SpaceCategory::documents},
          P{"tmp/t.1/home/Videos", SpaceCategory::media}, P{"tmp/t.1/home/.cache", SpaceCategory::userCaches},
          P{"tmp/t.1/home/.local/share/Trash", SpaceCategory::trash}})
        EXPECT_NE(std::ranges::find(added, expected), added.end()) << expected.path;
    // Counts the rows to be repeated for an additional home. The further one expected below is the
    // row for the home folder itself.
    std::size_t homeRows = 0;
    for (const auto& row : linuxTable.rows)
        homeRows += row.path.starts_with("home/*/");
    EXPECT_EQ(added.size(), homeRows + 1);

    // A home the table places already, one that is or holds a location of the table, and
    // a path that is no home add nothing.
    for (const char* home : {"/home/anna", "/home/anna/", "/root", "/", "/var", "/var/lib", "/tmp", "/usr",
                             "", "relative/home", "/srv/../home/x"}) {
        SCOPED_TRACE(home);
        // /tmp and /usr are locations themselves, and /var/lib holds those of Docker and Flatpak;
        // home rows there would take over system folders. Paths that are empty, relative or
        // contain ".." are not accepted as homes.
        EXPECT_EQ(SpaceCategoryRules::patterns(linuxTable, RawPath(home)), base);
    }
    // A home deeper in the homes' folder is one of its own.
    EXPECT_EQ(SpaceCategoryRules::patterns(linuxTable, RawPath("/home/users/anna")).size(),
              base.size() + homeRows + 1);
    // macOS: the data volume's form of a home in /Users is that home.
    EXPECT_EQ(SpaceCategoryRules::patterns(macTable, RawPath("/System/Volumes/Data/Users/anna")),
              SpaceCategoryRules::patterns(macTable));
}

TEST(SpaceCategoryRules, PatternEqualityCoversBothFields) {
    // Same path, different category: equality and the hash set must keep the two apart, while the
    // repeated a is dropped.
    SpaceCategoryRules::Pattern a{"Users/*/Library", SpaceCategory::userLibraryOther};
    SpaceCategoryRules::Pattern b{"Users/*/Library", SpaceCategory::libraryOther};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (SpaceCategoryRules::Pattern{"Users/*/Library", SpaceCategory::userLibraryOther}));
    std::unordered_set<SpaceCategoryRules::Pattern> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
}

TEST(SpaceCategoryRules, MacOSTablePlacesPathsAsDescribed) {
    ReferenceMatcher matcher(macTable);
    // Many cases come in pairs that show the deeper row winning: /usr/bin is macOS but
    // /usr/local/bin is developer, and /Library/Frameworks is libraryOther but /Library/Caches is
    // temporary. The Music folder appears with and without the data volume's prefix and must give
    // media both times. /Volumes has no row and ends as other.
    const std::pair<const char*, SpaceCategory> cases[] = {
        {"/private/var/log", SpaceCategory::logs},
        {"/private/var/log/system.log", SpaceCategory::logs},
        {"/Users/anna/Library/Caches", SpaceCategory::userCaches},
        {"/Users/bob/Library/Caches/com.example/x", SpaceCategory::userCaches},
        {"/Users/anna/Library/Preferences", SpaceCategory::appData},
        {"/Users/anna/Library/Keychains", SpaceCategory::userLibraryOther},
        {"/Users/anna/Library/Containers/com.docker.docker/Data", SpaceCategory::virtualMachines},
        {"/Users/anna/Library/Containers/com.example", SpaceCategory::appContainers},
        {"/Users/anna", SpaceCategory::homeOther},
        {"/Users", SpaceCategory::homeOther},
        {"/System/Volumes/Data/Users/anna/Music", SpaceCategory::media},
        {"/Users/anna/Music", SpaceCategory::media},
        {"/System/Volumes/Preboot", SpaceCategory::macOS},
        {"/System/Library/AssetsV2/x", SpaceCategory::downloadedSystemAssets},
        {"/Library/Caches", SpaceCategory::temporary},
        {"/Library/Frameworks", SpaceCategory::libraryOther},
        {"/private/var/folders/ab", SpaceCategory::temporary},
        {"/private/var/db/Spotlight-V100", SpaceCategory::systemIndexes},
        {"/private/var/db/other", SpaceCategory::osManaged},
        {"/usr/local/bin", SpaceCategory::developer},
        {"/usr/bin", SpaceCategory::macOS},
        {"/Users/anna/.cache/huggingface/hub", SpaceCategory::aiModels},
        {"/Volumes/External/Movies", SpaceCategory::other},
        {"/", SpaceCategory::other},
    };
    for (const auto& [path, category] : cases)
        EXPECT_EQ(matcher.category(path), category) << path;
}

TEST(SpaceCategoryRules, LinuxTablePlacesLinuxLocations) {
    ReferenceMatcher matcher(linuxTable);
    // /rooted/.cache must not profit from the rows for /root, since whole components are compared
    // and not beginnings of names. /home/root is an ordinary home that happens to be called root.
    // The apt archives lie below /var/cache, but their deeper row makes them updateStaging and not
    // temporary. The category macOS also stands for the operating system here, as for /usr/bin.
    const std::pair<const char*, SpaceCategory> cases[] = {
        {"/home/ann/.cache/x", SpaceCategory::userCaches},
        {"/home/ann/.cache", SpaceCategory::userCaches},
        {"/home/ann/.cache/huggingface/hub", SpaceCategory::aiModels},
        {"/var/log/syslog", SpaceCategory::logs},
        {"/var/log/journal/abc/system.journal", SpaceCategory::logs},
        {"/home/ann/Music", SpaceCategory::media},
        {"/home/ann/Pictures/a.jpg", SpaceCategory::media},
        {"/home/ann/Videos", SpaceCategory::media},
        {"/home/ann/Documents/report.pdf", SpaceCategory::documents},
        {"/home/ann/Downloads", SpaceCategory::documents},
        {"/home/ann/Desktop", SpaceCategory::documents},
        {"/home/ann/.local/share/Trash/files/x", SpaceCategory::trash},
        {"/home/ann/.local/share/gnome-shell", SpaceCategory::appData},
        {"/home/ann/.local/bin", SpaceCategory::userLibraryOther},
        {"/home/ann/.config/Code", SpaceCategory::appData},
        {"/home/ann/.ollama/models", SpaceCategory::aiModels},
        {"/home/ann/.var/app/org.gimp.GIMP", SpaceCategory::appContainers},
        {"/home/ann/.cargo/registry", SpaceCategory::developer},
        {"/home/ann/notes.txt", SpaceCategory::homeOther},
        {"/home/ann", SpaceCategory::homeOther},
        {"/home", SpaceCategory::homeOther},
        {"/root/.bashrc", SpaceCategory::homeOther},
        {"/root", SpaceCategory::homeOther},
        {"/root/.cache/pip", SpaceCategory::userCaches},
        {"/root/.cache/huggingface/hub", SpaceCategory::aiModels},
        {"/root/.local/share/Trash/files/x", SpaceCategory::trash},
        {"/root/.local/bin", SpaceCategory::userLibraryOther},
        {"/root/Documents", SpaceCategory::documents},
        {"/root/.cargo", SpaceCategory::developer},
        {"/rooted/.cache", SpaceCategory::other},
        {"/home/root/.cache", SpaceCategory::userCaches},
        {"/var/cache/fontconfig", SpaceCategory::temporary},
        {"/var/cache/apt/archives/x.deb", SpaceCategory::updateStaging},
        {"/var/tmp/x", SpaceCategory::temporary},
        {"/tmp/x", SpaceCategory::temporary},
        {"/usr/bin/ls", SpaceCategory::macOS},
        {"/usr/local/bin/tool", SpaceCategory::developer},
        {"/opt/google/chrome", SpaceCategory::applications},
        {"/var/lib/docker/overlay2", SpaceCategory::virtualMachines},
        {"/var/lib/flatpak/app/org.gimp.GIMP", SpaceCategory::applications},
        {"/var/lib/flatpak/runtime/org.gnome.Platform", SpaceCategory::downloadedSystemAssets},
        {"/var/lib/dpkg/status", SpaceCategory::osManaged},
        {"/etc/fstab", SpaceCategory::osManaged},
        {"/media/usb/x", SpaceCategory::other},
        {"/", SpaceCategory::other},
    };
    for (const auto& [path, category] : cases)
        EXPECT_EQ(matcher.category(path), category) << path;
}

TEST(SpaceCategoryRules, LinuxTableHasDistinctRelativeRows) {
    std::set<std::string_view> seen;
    for (const auto& row : linuxTable.rows) {
        EXPECT_TRUE(seen.insert(row.path).second) << row.path;
        EXPECT_NE(row.category, SpaceCategory::other);
        // Rows are relative to the root and have no slash at either end, because locations and
        // patterns are made by putting a prefix in front of them.
        EXPECT_FALSE(row.path.starts_with("/"));
        EXPECT_FALSE(row.path.ends_with("/"));
    }
    // Linux has no separate data volume. With an empty data root the matcher takes nothing off a
    // path.
    EXPECT_TRUE(linuxTable.dataRootOnly.empty());
    EXPECT_TRUE(linuxTable.dataRoot.empty());
}

TEST(SpaceCategoryLocations, MacOSTable) {
    using V = std::vector<std::string>;
    // Shows two prefixes for one category: rows that exist only on the data volume are listed
    // below it, the others get just a leading slash.
    EXPECT_EQ(locations(SpaceCategory::systemIndexes, macTable),
              (V{"/System/Volumes/Data/.Spotlight-V100", "/System/Volumes/Data/.fseventsd",
                 "/private/var/db/Spotlight-V100"}));
    EXPECT_EQ(locations(SpaceCategory::temporary, macTable),
              (V{"/System/Volumes/Data/.TemporaryItems", "/private/var/folders", "/private/tmp",
                 "/private/var/tmp", "/Library/Caches"}));
    EXPECT_EQ(locations(SpaceCategory::userCaches, macTable), (V{"~/Library/Caches"}));
    EXPECT_EQ(locations(SpaceCategory::homeOther, macTable), (V{"/Users"}));
    EXPECT_EQ(locations(SpaceCategory::libraryOther, macTable), (V{"/Library"}));
    auto developer = locations(SpaceCategory::developer, macTable);
    // Asserted before the iterator arithmetic below, which needs at least four elements. Only the
    // first four are compared by text, the rest by number.
    ASSERT_EQ(developer.size(), 18u);
    EXPECT_EQ(V(developer.begin(), developer.begin() + 4),
              (V{"/Library/Developer", "~/Library/Developer", "/opt/homebrew", "/usr/local"}));
}

TEST(SpaceCategoryPaths, MacOSTable) {
    using V = std::vector<std::string>;
    EXPECT_EQ(pathStrings(paths(SpaceCategory::userCaches, RawPath("/Users/u"), macTable)),
              (V{"/Users/u/Library/Caches"}));
    // A slash at the end of the home folder must not be doubled in the result.
    EXPECT_EQ(pathStrings(paths(SpaceCategory::userCaches, RawPath("/Users/u/"), macTable)),
              (V{"/Users/u/Library/Caches"}));
    EXPECT_EQ(pathStrings(paths(SpaceCategory::homeOther, RawPath("/Users/u"), macTable)), (V{"/Users"}));
    // /Users is a fixed location, so it is returned even when the given home lies elsewhere.
    EXPECT_EQ(pathStrings(paths(SpaceCategory::homeOther, RawPath("/elsewhere"), macTable)), (V{"/Users"}));
    EXPECT_EQ(pathStrings(paths(SpaceCategory::documents, RawPath("/Users/u"), macTable)),
              (V{"/Users/u/Documents", "/Users/u/Desktop", "/Users/u/Downloads"}));
    // An empty home folder is not an error: the part below the home is then placed directly under
    // "/".
    EXPECT_EQ(pathStrings(paths(SpaceCategory::trash, RawPath(""), macTable)), (V{"/.Trash"}));
    EXPECT_EQ(pathStrings(paths(SpaceCategory::systemIndexes, RawPath("/Users/u"), macTable)),
              (V{"/System/Volumes/Data/.Spotlight-V100", "/System/Volumes/Data/.fseventsd",
                 "/private/var/db/Spotlight-V100"}));
    // Raw bytes of the home folder are kept as they are.
    EXPECT_EQ(pathStrings(paths(SpaceCategory::media, RawPath("/Users/\xff"), macTable)),
              (V{"/Users/\xff/Pictures", "/Users/\xff/Music", "/Users/\xff/Movies"}));
    // One path per row: every row of a category appears, none merged.
    for (auto c : allCases<SpaceCategory>())
        EXPECT_EQ(paths(c, RawPath("/Users/u"), macTable).size(), locations(c, macTable).size());
}

TEST(SpaceCategoryPaths, LinuxTable) {
    using V = std::vector<std::string>;
    EXPECT_EQ(locations(SpaceCategory::logs, linuxTable), (V{"/var/log"}));
    EXPECT_EQ(locations(SpaceCategory::trash, linuxTable), (V{"~/.local/share/Trash"}));
    // Both parents of homes have rows of their own. The repeated rows below root do not show up in
    // these lists, however: userCaches and trash each have a single location, because the lists
    // come from the table's rows and not from the extended patterns.
    EXPECT_EQ(locations(SpaceCategory::homeOther, linuxTable), (V{"/home", "/root"}));
    EXPECT_EQ(pathStrings(paths(SpaceCategory::userCaches, RawPath("/home/ann"), linuxTable)),
              (V{"/home/ann/.cache"}));
    EXPECT_EQ(pathStrings(paths(SpaceCategory::media, RawPath("/home/ann/"), linuxTable)),
              (V{"/home/ann/Pictures", "/home/ann/Music", "/home/ann/Videos"}));
    EXPECT_TRUE(locations(SpaceCategory::other, linuxTable).empty());
    // A category may have no place on a platform. The result is then an empty list, as it is for
    // other.
    EXPECT_TRUE(paths(SpaceCategory::deviceBackups, RawPath("/home/ann"), linuxTable).empty());
    // The platform's table is what the table-less forms use.
    EXPECT_EQ(locations(SpaceCategory::logs),
              locations(SpaceCategory::logs, SpaceCategoryRules::platformTable()));
    EXPECT_EQ(paths(SpaceCategory::logs, RawPath("/h")),
              paths(SpaceCategory::logs, RawPath("/h"), SpaceCategoryRules::platformTable()));
}
