/*
 * Runs tables of example paths through `R::attribute` and compares the owner, content type,
 * confidence, cleanup rule, personal flag and sentence that come back. `check` does the comparing
 * with the shared `rules`, while each table test hands over its own home folder, claims and
 * platform tables. The Darwin and Linux tables are passed explicitly instead of being picked from
 * the host. The later tests cover name folding, cache folder names and rule types on their own,
 * then the marking of names inside the sentence.
 */
#include "StorageAccounting/StorageAttributionResolver.h"
#include "StorageDomain/Sentence.h"

#include <gtest/gtest.h>

namespace brevanto {

namespace {

namespace R = StorageAttributionResolver;
using Type = StorageContentType;
using Confidence = AttributionConfidence;
using Selection = CleanupRule::Selection;

// Components are separate folder names below the home folder, not a joined path. Leaving out
// `selection` builds a `children` rule. The texts have placeholders because just a few cases read
// them; the title and summary end up in the explanation and the impact in the removal
// consequences.
CleanupRule rule(const char* id, std::vector<std::string> components,
                 Selection selection = Selection::children, const char* title = "Rule",
                 const char* summary = "Summary.", const char* impact = "Impact.") {
    CleanupRule r;
    r.id = id;
    r.relativeComponents = std::move(components);
    r.selection = selection;
    r.title = title;
    r.summary = summary;
    r.impact = impact;
    return r;
}

// The bundle identifier is built from the owner, so "Xcode" becomes "com.example.Xcode". An
// expected identifier with that prefix therefore shows that the claim decided the owner, while one
// such as "com.google.Chrome" shows that a built-in table or the folder name did.
OwnedStorageClaim claim(std::string path, const char* owner, const char* evidence, bool isCache = false,
                        bool isRunning = false) {
    OwnedStorageClaim c;
    // The path may hold bytes that are not valid UTF-8, as the claim ending in 0xFE does, so it
    // goes into `RawPath` without any conversion.
    c.path = RawPath(std::move(path));
    c.ownerBundleIdentifier = std::string("com.example.") + owner;
    c.ownerDisplayName = owner;
    c.evidence = evidence;
    c.isCache = isCache;
    c.isRunning = isRunning;
    return c;
}

// Rules given to the resolver in both table tests. Identifiers such as "poetry-cache", "user-logs"
// or "vscode-caches" are expected below but absent here, which shows that the resolver can name a
// rule it was not handed. The two `profiles` rules and the `projectArtifact` rule are here to test
// when such a selection may cover a path.
const std::vector<CleanupRule> rules{
    rule("xcode-derived-data", {"Library", "Developer", "Xcode", "DerivedData"}, Selection::children,
         "Xcode DerivedData", "Build products Xcode recreates.", "Projects build from scratch once."),
    rule("google-cache-profiles", {"Library", "Caches", "Google"}, Selection::profiles),
    rule("foo-profiles", {"Library", "Application Support", "Foo"}, Selection::profiles),
    rule("bar-targets", {"Library", "Application Support", "Bar"}, Selection::projectArtifact),
    rule("pip-cache", {".cache", "pip"}),
};

// One row of a table. Rows are filled by position, so a new field has to go at the end with a
// default, or the existing rows shift.
struct Expected {
    const char* path;
    // Independent of `owner`: the pypoetry cache has a name and no identifier, while the
    // com.apple.Safari cache has an identifier and no name.
    std::optional<std::string> bundle;
    std::optional<std::string> owner;
    Type type;
    Confidence confidence;
    std::optional<std::string> rule;
    bool personal;
    const char* explanation = nullptr; // checked when given
};

// The checks are non-fatal, so one wrong row does not hide the results of the rows after it.
void check(const std::vector<Expected>& cases, const char* home, const std::vector<OwnedStorageClaim>& claims,
           const R::Tables& tables) {
    for (const Expected& e : cases) {
        // The expectations share the same source lines for every row, so the path is what tells a
        // reader which row failed.
        SCOPED_TRACE(e.path);
        StorageAttribution a = R::attribute(RawPath(e.path), RawPath(home), claims, rules, tables);
        EXPECT_EQ(a.path, RawPath(e.path));
        EXPECT_EQ(a.ownerBundleIdentifier, e.bundle);
        EXPECT_EQ(a.ownerDisplayName, e.owner);
        EXPECT_EQ(a.storageType, e.type);
        EXPECT_EQ(a.ownershipConfidence, e.confidence);
        EXPECT_EQ(a.cleanupRuleID, e.rule);
        EXPECT_EQ(a.containsPersonalData, e.personal);
        // As read: the names from the machine it carries are marked as values.
        if (e.explanation) {
            // Rows can hold unmarked text because `plain` drops the marking; the marking itself is
            // asserted in the last test of this suite.
            EXPECT_EQ(Sentence::plain(a.explanation), e.explanation);
        }
    }
}

// Spelled as the built-in tables give it. The row for Library/Caches/com.google.Chrome expects
// "com.google.chrome" instead, because there the identifier comes from the folded folder name.
const std::string chrome = "com.google.Chrome";
const std::string vscode = "com.microsoft.VSCode";

} // namespace

// Fixes which source wins when several know a path. The browser table beats a claim on a parent
// folder, and a rule can set the type and sentence while a claim still supplies the owner, as for
// DerivedData. Confidence drops to weak when a path is judged by a personal-looking name or
// location, and to unknown when nothing matches.
TEST(StorageAttributionResolver, DarwinTable) {
    // A claim covers its folder and what lies below it. Its evidence text affects confidence:
    // Acme, matched by bundle identifier, is strong, while Odd, named after the app, is moderate.
    // `isCache` decides the type: AcmeCache/blob is an application cache without personal data,
    // but Acme/db.sqlite is an application database with it.
    const std::vector<OwnedStorageClaim> claims{
        // Covers the browser's folder too; the browser table wins there.
        claim("/Users/me/Library/Application Support/Google", "Updater", "Matched by bundle identifier"),
        claim("/Users/me/Library/Developer/Xcode", "Xcode", "Matched by name", false, true),
        claim("/Users/me/Library/Application Support/Acme", "Acme", "Matched by Bundle Identifier com.acme"),
        claim("/Users/me/Library/Application Support/AcmeCache", "AcmeCache", "Named after the app", true),
        claim("/Users/me/Library/Application Support/\xfe", "Odd", "Named after the app"),
    };
    // Depth matters inside a browser folder. Chrome itself is not personal, Default is, and below
    // that a known cache name such as Code Cache turns the result into a cleanup candidate,
    // whereas Extensions stays personal with no rule. Matching ignores letter case, so
    // CODE/cachedextensions is found, and the sentence shows the table's spelling,
    // "CachedExtensions".
    check(
        {
            {"/Users/me/Library/Application Support/Google/Chrome/Default/Code Cache", chrome,
             "Google Chrome", Type::generatedCode, Confidence::strong, "chrome-browser-caches", false,
             "Google Chrome generated Code Cache folder inside its profile. The browser rebuilds it; profile "
             "data "
             "such as bookmarks, history and passwords is not included."},
            {"/Users/me/Library/Application Support/Google/Chrome/Default/Login Data", chrome,
             "Google Chrome", Type::personalDocument, Confidence::strong, std::nullopt, true,
             "Google Chrome profile data, not a cache: bookmarks, history, passwords, cookies or site "
             "storage."},
            {"/Users/me/Library/Application Support/Google/Chrome/Default/Extensions", chrome,
             "Google Chrome", Type::personalDocument, Confidence::strong, std::nullopt, true,
             "Google Chrome profile storage. Only its named cache folders are verified candidates."},
            {"/Users/me/Library/Application Support/Google/Chrome/Default", chrome, "Google Chrome",
             Type::applicationDatabase, Confidence::strong, std::nullopt, true},
            {"/Users/me/Library/Application Support/Google/Chrome", chrome, "Google Chrome",
             Type::applicationDatabase, Confidence::strong, std::nullopt, false,
             "Google Chrome profile root. Its named cache folders are verified candidates; the rest is "
             "profile "
             "data."},
            {"/Users/me/Library/Application Support/Arc/Default/GPUCache", "company.thebrowser.Browser",
             "Arc", Type::shaderCache, Confidence::strong, std::nullopt, false},
            {"/Users/me/library/application support/CODE/cachedextensions", vscode, "Visual Studio Code",
             Type::downloadedDependency, Confidence::strong, "vscode-caches", false,
             "Visual Studio Code generated CachedExtensions folder."},
            {"/Users/me/Library/Application Support/Code/User/settings.json", vscode, "Visual Studio Code",
             Type::personalDocument, Confidence::strong, std::nullopt, true},
            {"/Users/me/Library/Application Support/Slack/logs", "com.tinyspeck.slackmacgap", "Slack",
             Type::applicationDatabase, Confidence::strong, std::nullopt, true, "Slack application data."},
            {"/Users/me/Library/Caches/pypoetry/x", std::nullopt, "pypoetry", Type::applicationCache,
             Confidence::moderate, "poetry-cache", false,
             "Cache written by pypoetry. Apps rebuild caches when needed."},
            {"/Users/me/Library/Caches/CocoaPods", std::nullopt, "cocoapods", Type::applicationCache,
             Confidence::moderate, "cocoapods-cache", false},
            {"/Users/me/Library/Caches/com.apple.Safari", "com.apple.safari", std::nullopt,
             Type::applicationCache, Confidence::strong, std::nullopt, false},
            {"/Users/me/Library/Caches/com.google.Chrome", "com.google.chrome", "Google Chrome",
             Type::applicationCache, Confidence::moderate, "user-app-caches", false},
            // A rule of any selection covers a cache folder.
            {"/Users/me/Library/Caches/Google/x", std::nullopt, "google", Type::applicationCache,
             Confidence::moderate, "google-cache-profiles", false},
            {"/Users/me/Library/Caches", std::nullopt, std::nullopt, Type::unknown, Confidence::unknown,
             std::nullopt, false, "No verified owner or cleanup rule names this location."},
            // Whole components: neither is the caches or the logs folder.
            {"/Users/me/Library/Caches-old/x", std::nullopt, std::nullopt, Type::unknown, Confidence::unknown,
             std::nullopt, false},
            {"/Users/me/Library/LogsArchive/x", std::nullopt, std::nullopt, Type::unknown,
             Confidence::unknown, std::nullopt, false},
            {"/Users/me/Library/Logs/app.log", std::nullopt, std::nullopt, Type::diagnosticLog,
             Confidence::moderate, "user-logs", false, "Diagnostic log written by an app or service."},
            {"/Library/Logs/DiagnosticReports/x.ips", std::nullopt, std::nullopt, Type::diagnosticLog,
             Confidence::moderate, "user-logs", false},
            {"/Users/me/Library/Developer/Xcode/DerivedData/App-abc", "com.example.Xcode", "Xcode",
             Type::applicationCache, Confidence::strong, "xcode-derived-data", false,
             "Reviewed by the verified rule “Xcode DerivedData”. Build products Xcode recreates."},
            // Rules that select inside profiles or projects say nothing of their location.
            {"/Users/me/Library/Application Support/Foo/x", std::nullopt, std::nullopt, Type::unknown,
             Confidence::unknown, std::nullopt, false},
            {"/Users/me/Library/Application Support/Bar/x", std::nullopt, std::nullopt, Type::unknown,
             Confidence::unknown, std::nullopt, false},
            {"/Users/me/Library/Application Support/Acme/db.sqlite", "com.example.Acme", "Acme",
             Type::applicationDatabase, Confidence::strong, std::nullopt, true,
             "Acme data. Matched by Bundle Identifier com.acme"},
            {"/Users/me/Library/Application Support/AcmeCache/blob", "com.example.AcmeCache", "AcmeCache",
             Type::applicationCache, Confidence::moderate, std::nullopt, false},
            // 0xFF and 0xFE both fold to "?", so the claim on one covers the other.
            {"/Users/me/Library/Application Support/\xff/x", "com.example.Odd", "Odd",
             Type::applicationDatabase, Confidence::moderate, std::nullopt, true},
            {"/Users/me/Documents", std::nullopt, std::nullopt, Type::unknown, Confidence::unknown,
             std::nullopt, false},
            {"/Users/me/Documents/report.pdf", std::nullopt, std::nullopt, Type::personalDocument,
             Confidence::weak, std::nullopt, true,
             "Looks like personal data from its name or location; nothing is selected "
             "automatically."},
            {"/Users/me/Library/Application Support/Other/Cookies", std::nullopt, std::nullopt,
             Type::personalDocument, Confidence::weak, std::nullopt, true},
        },
        "/Users/me", claims, R::darwinTables());

    // Called directly because `Expected` has no columns for the in-use state or the removal
    // consequences.
    StorageAttribution derived =
        R::attribute(RawPath("/Users/me/Library/Developer/Xcode/DerivedData/App-abc"), RawPath("/Users/me"),
                     claims, rules, R::darwinTables());
    // The claim on Developer/Xcode was made with `isRunning` true and covers App-abc two levels
    // down, so the running state reaches the result even though a rule chose the type.
    EXPECT_EQ(derived.isInUse, true);
    // This is the impact text of the "xcode-derived-data" rule, handed over unchanged.
    EXPECT_EQ(derived.removalConsequences, "Projects build from scratch once.");
    StorageAttribution code =
        R::attribute(RawPath("/Users/me/Library/Application Support/Google/Chrome/Default/Code Cache"),
                     RawPath("/Users/me"), claims, rules, R::darwinTables());
    // No entry in `rules` holds this sentence; it is put together for the browser cache and names
    // the product.
    EXPECT_EQ(code.removalConsequences, "Google Chrome may start slower and reload cached scripts once.");
    // The single claim above this path, on the Google folder, is not running.
    EXPECT_FALSE(code.isInUse);
    // With no claims, no rules and a path that nothing recognises, the consequences stay empty
    // instead of carrying a generic sentence.
    EXPECT_FALSE(R::attribute(RawPath("/Users/me/x"), RawPath("/Users/me"), {}, {}, R::darwinTables())
                     .removalConsequences);
}

// No claims are passed, so owners come from the built-in tables or from folder names. The same
// browser maps to different rules by location: a profile cache under .config gives
// "chrome-browser-caches", one under .cache gives "chrome-cache". Being a known browser is not
// enough for a rule, as the Vivaldi row shows.
TEST(StorageAttributionResolver, LinuxTable) {
    // Under .cache the first folder names the owner, so pip/wheels belongs to pip, and .cache
    // itself has no owner. A specific rule goes before the general one: pip gets "pip-cache",
    // while thumbnails falls back to "user-cache". CocoaPods falls back as well, although the
    // Darwin tables give it a rule of its own.
    check(
        {
            {"/home/me/.config/google-chrome/Default/GPUCache", chrome, "Google Chrome", Type::shaderCache,
             Confidence::strong, "chrome-browser-caches", false},
            {"/home/me/.cache/google-chrome/Default/Cache", chrome, "Google Chrome", Type::applicationCache,
             Confidence::strong, "chrome-cache", false,
             "Google Chrome generated Cache folder inside its profile. The browser rebuilds it; profile data "
             "such as "
             "bookmarks, history and passwords is not included."},
            {"/home/me/.config/google-chrome/Default/History", chrome, "Google Chrome",
             Type::personalDocument, Confidence::strong, std::nullopt, true},
            {"/home/me/.cache/vivaldi/Default/Cache", "com.vivaldi.Vivaldi", "Vivaldi",
             Type::applicationCache, Confidence::strong, std::nullopt, false},
            {"/home/me/.config/Code/User", vscode, "Visual Studio Code", Type::personalDocument,
             Confidence::strong, std::nullopt, true},
            {"/home/me/.config/Code/CachedData/abc", vscode, "Visual Studio Code", Type::generatedCode,
             Confidence::strong, "vscode-caches", false},
            {"/home/me/.config/obsidian/GPUCache", "md.obsidian", "Obsidian", Type::shaderCache,
             Confidence::strong, std::nullopt, false},
            {"/home/me/.cache/pip/wheels", std::nullopt, "pip", Type::applicationCache, Confidence::moderate,
             "pip-cache", false},
            {"/home/me/.cache/thumbnails", std::nullopt, "thumbnails", Type::applicationCache,
             Confidence::moderate, "user-cache", false},
            {"/home/me/.cache/spotify/Data", std::nullopt, "Spotify", Type::applicationCache,
             Confidence::moderate, "user-cache", false},
            {"/home/me/.cache/pypoetry/artifacts", std::nullopt, "pypoetry", Type::applicationCache,
             Confidence::moderate, "poetry-cache", false},
            {"/home/me/.cache/CocoaPods", std::nullopt, "cocoapods", Type::applicationCache,
             Confidence::moderate, "user-cache", false},
            {"/home/me/.cache", std::nullopt, std::nullopt, Type::unknown, Confidence::unknown, std::nullopt,
             false},
            // There is no user logs folder here.
            {"/home/me/Library/Logs/x", std::nullopt, std::nullopt, Type::unknown, Confidence::unknown,
             std::nullopt, false},
            {"/home/me/Documents/a.odt", std::nullopt, std::nullopt, Type::personalDocument, Confidence::weak,
             std::nullopt, true},
        },
        "/home/me", {}, R::linuxTables());
    // Addresses are compared, so `platformTables` has to return a reference to the same object and
    // not an equal copy. It also ties this test to a host whose tables are the Linux ones.
    EXPECT_EQ(&R::platformTables(), &R::linuxTables());
}

TEST(StorageAttributionResolver, FoldingAndRuleTypes) {
    // The literal with 0xFF is split in two because B is a hexadecimal digit: written together,
    // the escape would take it in and become one value too large for a char.
    const std::pair<std::string, std::string> folds[] = {
        {"Code Cache", "code cache"},
        {"\xC3\x89t\xC3\xA9", "e\xCC\x81te\xCC\x81"},  // composed É and é, decomposed and lower-cased
        {"E\xCC\x81t\xC3\xA9", "e\xCC\x81te\xCC\x81"}, // already decomposed
        {"A\xff"
         "B",
         "a?b"},
        {"\xC3\x89\xff", "???"}, // not UTF-8 as a whole: every byte above 0x7F is "?"
    };
    for (const auto& [raw, folded] : folds)
        EXPECT_EQ(R::canonicalFold(raw), folded) << raw;

    // Letter case is ignored but the name has to match as a whole, so "Caches" is no match for
    // "Cache".
    EXPECT_EQ(R::matchesCacheFolder("gpucache"), Type::shaderCache);
    EXPECT_EQ(R::matchesCacheFolder("CACHE_DATA"), Type::applicationCache);
    EXPECT_EQ(R::matchesCacheFolder("Caches"), std::nullopt);
    // Returns the table's own spelling of a known cache name, not a lower-cased one, and hands an
    // unknown name back unchanged.
    EXPECT_EQ(R::foldCacheName("code cache"), "Code Cache");
    EXPECT_EQ(R::foldCacheName("Other"), "Other");
    // The three sizes are pinned, so adding or dropping a table entry has to be matched by a
    // change here.
    EXPECT_EQ(R::electronCacheTypes().size(), 14u);
    EXPECT_EQ(R::personalFileNames().size(), 22u);
    EXPECT_EQ(R::browserProfileProtectedNames().size(), 21u);

    // Pairs that separate the two inputs of `ruleType`. "x-cache" on .ollama/models is a local
    // model, so the location outweighs the ending of the identifier, and "m" shows that the
    // location is enough. With the meaningless component "x", as for "node-modules" and
    // "rust-target", the identifier alone decides.
    const std::pair<CleanupRule, Type> types[] = {
        {rule("models", {".cache", "huggingface"}), Type::localModel},
        {rule("x-cache", {".ollama", "models"}), Type::localModel},
        {rule("m", {".lmstudio"}), Type::localModel},
        {rule("user-logs", {"Library", "Logs"}), Type::diagnosticLog},
        {rule("npm-cache", {".npm"}), Type::applicationCache},
        {rule("xcode-derived-data", {"x"}), Type::applicationCache},
        {rule("xcode-device-support", {"x"}), Type::applicationCache},
        {rule("node-modules", {"x"}), Type::buildArtifact},
        {rule("rust-target", {"x"}), Type::buildArtifact},
        {rule("old-installers", {"Downloads"}), Type::downloadedDependency},
        {rule("trash", {".Trash"}), Type::applicationCache},
    };
    for (const auto& [r, type] : types)
        EXPECT_EQ(R::ruleType(r), type) << r.id;
}

// Compares the explanation with its marking still in place, unlike `check`. The names hold full
// stops, brackets and spaces that would otherwise read as part of the sentence's own punctuation.
TEST(StorageAttributionResolver, NamesFromTheMachineAreValuesOfTheSentence) {
    const RawPath home("/home/me");
    // The owner is the first folder below .cache, here "a.b (x)", and the deeper "y" does not
    // appear. No tables are passed, so this relies on defaults that know the Linux layout.
    EXPECT_EQ(R::attribute(RawPath("/home/me/.cache/a.b (x)/y"), home, {}, {}).explanation,
              "Cache written by " + Sentence::value("a.b (x)") + ". Apps rebuild caches when needed.");
    // Just the owner's name is marked as a value; the evidence "Named." follows it as ordinary
    // text.
    const std::vector<OwnedStorageClaim> claims{claim("/home/me/.local/share/tool", "Tool.) (x", "Named.")};
    EXPECT_EQ(R::attribute(RawPath("/home/me/.local/share/tool/db"), home, claims, {}).explanation,
              Sentence::value("Tool.) (x") + " data. Named.");
}

} // namespace brevanto
