/*
 * Checks the rules that say which folders belong to an application: validating one rule and a
 * whole set, reading and writing them as JSON, turning an item into a path under two folder
 * layouts, and matching a rule to an installed application. Most tests start from the valid rule
 * that validRule builds and then change one thing, so an expected message can be traced to that
 * change. firstProblem turns the result of a validation into an optional text that the tables
 * compare directly. The tests share no state and read no fixture from disk.
 */
#include "AppInventory/AppOwnershipRules.h"

#include <gtest/gtest.h>

using namespace brevanto;

namespace {

using Rule = AppOwnershipRule;
using Root = AppOwnershipRule::Root;
using Item = AppOwnershipRule::Item;
using Layout = LibraryLocations::Layout;
using Error = AppOwnershipRuleSet::ValidationError;

// The baseline has to pass validation under the library layout. A field added here that failed
// would hide the problem each table case provokes, because just one problem is reported.
Rule validRule(std::string id = "some-app") {
    Rule rule;
    rule.id = std::move(id);
    rule.version = 1;
    rule.name = "Some App";
    rule.category = Rule::Category::utility;
    rule.bundleIdentifiers = {"com.example.SomeApp"};
    // One path component is enough here because the root already is a folder for application data.
    // With Root::userLibrary the same single component is refused.
    rule.items = {
        Item{Root::userApplicationSupport, {"Some App"}, AssociatedItemKind::applicationSupport, {}}};
    rule.evidence = "It writes there.";
    return rule;
}

// No value means the set is valid. Otherwise it holds the full text with its "Rule <id>: " prefix,
// so callers compare whole messages and not fragments.
std::optional<std::string> firstProblem(const AppOwnershipRuleSet& set, Layout layout = Layout::library) {
    std::expected<void, Error> valid = set.validate(layout);
    return valid ? std::nullopt : std::optional<std::string>(valid.error().description());
}

// Sets two variables to folders outside the home and leaves the rest unset. A path under /cfg or
// /state therefore proves that the variable was used, while one under the home proves the default.
XdgFolders xdgOf(const RawPath& home) {
    return XdgFolders::forHome(
        home,
        [](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_CONFIG_HOME")
                return "/cfg";
            if (name == "XDG_STATE_HOME")
                return "/state";
            return std::nullopt;
        },
        std::nullopt);
}

} // namespace

// Each row changes a fresh valid rule in one respect. The accepted rows matter as much as the
// refused ones: they mark the near side of each limit, such as "app2-x9" beside "some--app".
TEST(AppOwnershipRules, ValidationReportsTheFirstProblemWithItsReason) {
    // "com." is 4 bytes and the letters are 252, which makes 256. The text is well formed
    // otherwise, so its length is the reason it is refused.
    const std::string longIdentifier = "com." + std::string(252, 'a');
    const struct {
        const char* what;
        // A std::function and not a plain function pointer, because the row with the long
        // identifier captures that string by reference.
        std::function<void(Rule&)> change;
        std::optional<std::string> problem; // the reason after "Rule <id>: "
    } cases[] = {
        {"a valid rule", [](Rule&) {}, std::nullopt},
        {"upper case in the id", [](Rule& r) { r.id = "Some-app"; },
         "id must be lowercase words joined by hyphens"},
        {"two hyphens", [](Rule& r) { r.id = "some--app"; }, "id must be lowercase words joined by hyphens"},
        {"a leading hyphen", [](Rule& r) { r.id = "-some"; }, "id must be lowercase words joined by hyphens"},
        {"a trailing hyphen", [](Rule& r) { r.id = "some-"; },
         "id must be lowercase words joined by hyphens"},
        {"an empty id", [](Rule& r) { r.id = ""; }, "id must be lowercase words joined by hyphens"},
        {"digits and single hyphens", [](Rule& r) { r.id = "app2-x9"; }, std::nullopt},
        {"version 0", [](Rule& r) { r.version = 0; }, "version must be at least 1"},
        {"a negative version", [](Rule& r) { r.version = -3; }, "version must be at least 1"},
        {"no name", [](Rule& r) { r.name = ""; }, "name and evidence are required"},
        {"no evidence", [](Rule& r) { r.evidence = ""; }, "name and evidence are required"},
        {"no identifiers", [](Rule& r) { r.bundleIdentifiers = {}; }, "needs valid bundle identifiers"},
        {"two dots", [](Rule& r) { r.bundleIdentifiers = {"com..x"}; }, "needs valid bundle identifiers"},
        {"a leading dot", [](Rule& r) { r.bundleIdentifiers = {".com.x"}; },
         "needs valid bundle identifiers"},
        {"no dot", [](Rule& r) { r.bundleIdentifiers = {"comx"}; }, "needs valid bundle identifiers"},
        {"a space", [](Rule& r) { r.bundleIdentifiers = {"com.x y"}; }, "needs valid bundle identifiers"},
        {"256 bytes", [&](Rule& r) { r.bundleIdentifiers = {longIdentifier}; },
         "needs valid bundle identifiers"},
        {"mixed case, digits, underscores", [](Rule& r) { r.bundleIdentifiers = {"Com.Ex_1.App-2"}; },
         std::nullopt},
        {"a lower-case team letter", [](Rule& r) { r.teamIdentifiers = {"ABCDEFGHIj"}; },
         "team identifiers are 10 uppercase letters or digits"},
        {"nine team characters", [](Rule& r) { r.teamIdentifiers = {"ABCDEFGHI"}; },
         "team identifiers are 10 uppercase letters or digits"},
        {"eleven team characters", [](Rule& r) { r.teamIdentifiers = {"ABCDEFGHIJK"}; },
         "team identifiers are 10 uppercase letters or digits"},
        {"a valid team", [](Rule& r) { r.teamIdentifiers = {"EQHXZ8M8AV"}; }, std::nullopt},
        {"no items, a vendor workflow",
         [](Rule& r) {
             // Empty items are refused by themselves, as a later row shows. It is the workflow
             // that makes this rule acceptable.
             r.items = {};
             r.vendorWorkflow = "Use its uninstaller.";
         },
         std::nullopt},
        {"no items, an empty workflow",
         [](Rule& r) {
             // The workflow is present though its text is empty, and that still passes: what
             // counts is that it is set, not what it says.
             r.items = {};
             r.vendorWorkflow = "";
         },
         std::nullopt},
        {"neither items nor workflow", [](Rule& r) { r.items = {}; }, "needs items or a vendor workflow"},
        {"no components", [](Rule& r) { r.items[0].components = {}; }, "an item needs path components"},
        {"an empty component",
         [](Rule& r) {
             // The fault is in the second component, so a check that looked at the first alone
             // would miss it. The message quotes the faulty component, which is why its quotes
             // enclose nothing.
             r.items[0].components = {"a", ""};
         },
         "invalid path component \u201C\u201D"},
        {"a dot", [](Rule& r) { r.items[0].components = {"."}; }, "invalid path component \u201C.\u201D"},
        {"two dots",
         [](Rule& r) {
             // A path of "a" and then ".." would lead back to the root folder itself, and the item
             // would claim everything in it.
             r.items[0].components = {"a", ".."};
         },
         "invalid path component \u201C..\u201D"},
        {"a slash", [](Rule& r) { r.items[0].components = {"a/b"}; },
         "invalid path component \u201Ca/b\u201D"},
        {"a star", [](Rule& r) { r.items[0].components = {"a*"}; }, "invalid path component \u201Ca*\u201D"},
        {"a question mark", [](Rule& r) { r.items[0].components = {"?"}; },
         "invalid path component \u201C?\u201D"},
        {"a tilde first", [](Rule& r) { r.items[0].components = {"~x"}; },
         "invalid path component \u201C~x\u201D"},
        {"a NUL", [](Rule& r) { r.items[0].components = {std::string("a\0b", 3)}; },
         "invalid path component \u201C" + std::string("a\0b", 3) + "\u201D"},
        {"a bundle", [](Rule& r) { r.items[0].kind = AssociatedItemKind::bundle; },
         "rules cannot claim bundles or package items"},
        {"a package item", [](Rule& r) { r.items[0].kind = AssociatedItemKind::installedByPackage; },
         "rules cannot claim bundles or package items"},
        {"Preferences in the Library",
         [](Rule& r) {
             // Two components are enough below other folders of the Library, as the "Something"
             // row shows, so here it is the name Preferences that is refused.
             r.items[0] = {Root::userLibrary, {"Preferences", "x"}, AssociatedItemKind::preferences, {}};
         },
         "library items must name a specific folder"},
        {"one Library component",
         [](Rule& r) {
             // The name is harmless here, so the count of components is what fails: one component
             // would claim a whole folder directly below the Library.
             r.items[0] = {Root::userLibrary, {"Something"}, AssociatedItemKind::applicationSupport, {}};
         },
         "library items must name a specific folder"},
        {"two components below another folder",
         [](Rule& r) {
             // Passes both conditions that the two rows before it fail: two components, and a
             // first one that is not reserved.
             r.items[0] = {Root::userLibrary, {"Something", "x"}, AssociatedItemKind::applicationSupport, {}};
         },
         std::nullopt},
        {"Keychains in the system Library",
         [](Rule& r) {
             r.items[0] = {
                 Root::systemLibrary, {"Keychains", "x"}, AssociatedItemKind::applicationSupport, {}};
         },
         "library items must name a specific folder"},
        {"one system Library component",
         [](Rule& r) {
             r.items[0] = {Root::systemLibrary, {"Foo"}, AssociatedItemKind::applicationSupport, {}};
         },
         "library items must name a specific folder"},
        {"one Application Support component", [](Rule& r) { r.items[0].components = {"Foo"}; }, std::nullopt},
        {"a home item without a dot",
         [](Rule& r) {
             // Visible folders of the home belong to the user, so an item there has to begin with
             // a dot.
             r.items[0] = {Root::userHome, {"foo"}, AssociatedItemKind::toolData, {}};
         },
         "home items must be dot-folders"},
        {"a dot-folder of the home",
         [](Rule& r) {
             // Unlike a Library item, a home item may have a single component, as long as it
             // begins with a dot.
             r.items[0] = {Root::userHome, {".foo"}, AssociatedItemKind::toolData, true};
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        Rule rule = validRule();
        // The change has to come before the set is built, since the set holds its own copy of the
        // rule.
        c.change(rule);
        const AppOwnershipRuleSet set{1, {rule}};
        // The prefix takes the id after the change. The row that sets "Some-app" thus expects
        // "Rule Some-app: id must be lowercase words joined by hyphens", not the id the rule began
        // with.
        EXPECT_EQ(firstProblem(set), c.problem
                                         ? std::optional<std::string>("Rule " + rule.id + ": " + *c.problem)
                                         : std::nullopt)
            << c.what;
    }
}

// In this layout Root::userLibrary is the home itself, so other first components are refused:
// those that hold the data of many programs or keys. The need for two components stays.
TEST(AppOwnershipRules, TheHomeIsTheUsersLibraryOfTheXdgLayout) {
    const struct {
        std::vector<std::string> components;
        bool valid;
    } cases[] = {
        {{".config", "app"}, false},  {{".local", "share"}, false},
        {{".cache", "x"}, false},     {{".var", "app"}, false},
        {{".ssh", "keys"}, false},    {{".gnupg", "x"}, false},
        {{"snap", "app"}, false},     {{".mozilla", "firefox"}, true},
        {{"Preferences", "x"}, true}, // the other layout's folder names nothing here
        {{".thing"}, false},          // still a specific folder: two components
    };
    for (const auto& c : cases) {
        Rule rule = validRule();
        // Replaces the whole item, because the root has to change together with the components.
        rule.items[0] = {Root::userLibrary, c.components, AssociatedItemKind::applicationSupport, {}};
        EXPECT_EQ(AppOwnershipRuleSet({1, {rule}}).validate(Layout::xdg).has_value(), c.valid)
            << c.components[0];
    }
    // The library layout refuses this very item in the table above. Here it has to pass, so the
    // reserved names depend on the layout given to validate.
    Rule system = validRule();
    system.items[0] = {Root::systemLibrary, {"Keychains", "x"}, AssociatedItemKind::applicationSupport, {}};
    EXPECT_TRUE(AppOwnershipRuleSet({1, {system}}).validate(Layout::xdg))
        << "/etc has no Keychains folder to guard";
}

// Fixes the order in which problems are found: the schema version, then repeated ids, then the
// content of the rules in the order they are listed.
TEST(AppOwnershipRules, TheSetIsCheckedAsAWhole) {
    // The rule itself is valid, so the version of the schema is the one thing left to refuse.
    EXPECT_EQ(firstProblem({2, {validRule()}}), "Unsupported rule schema version 2.");
    EXPECT_EQ(firstProblem({1, {}}), std::nullopt);
    Rule second = validRule("twice");
    Rule malformedTwin = validRule("twice");
    // Gives the third rule two faults at once, a repeated id and version 0. The expected message
    // names the id, so uniqueness is checked before that rule's own fields.
    malformedTwin.version = 0;
    EXPECT_EQ(firstProblem({1, {validRule(), second, malformedTwin}}), "Two rules have the id twice.");
    Rule bad = validRule("bad");
    bad.name = "";
    // Both rules are faulty, the second by its upper-case id. The first in the list is the one
    // reported.
    EXPECT_EQ(firstProblem({1, {bad, validRule("Bad-Too")}}), "Rule bad: name and evidence are required");

    // The dash takes the place of the rule's id, since no rule has been read at this point.
    EXPECT_EQ(AppOwnershipRuleSet::loadResource("", Layout::library).error().description(),
              "Rule -: the bundled rule file is missing");
    // Everything but the root "desktop" is well formed. The error has to be a JsonError, which
    // shows that an unknown root stops the decoding and never gets as far as validation.
    std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError> unknownRoot =
        AppOwnershipRuleSet::load(
            R"({"schemaVersion":1,"rules":[{"id":"a","version":1,"name":"A","category":"utility",
            "bundleIdentifiers":["a.b"],"teamIdentifiers":[],"items":[{"root":"desktop","components":["x"],
            "kind":"caches"}],"evidence":"e"}]})",
            Layout::library);
    ASSERT_FALSE(unknownRoot);
    EXPECT_TRUE(std::holds_alternative<JsonError>(unknownRoot.error().value));
    EXPECT_FALSE(AppOwnershipRuleSet::load("{", Layout::library));
    // The version has no default: a text without it fails to load even when its list of rules is
    // empty.
    EXPECT_FALSE(AppOwnershipRuleSet::load(R"({"rules":[]})", Layout::library)) << "no schema version";
}

TEST(AppOwnershipRules, BothShippedFilesAreValidAndNameRulesOfTheirOwn) {
    // Pairs each loader with the layout its file is written for. Validating a file against the
    // other layout would apply the wrong list of reserved folders.
    for (auto [load, layout] : {std::pair{&AppOwnershipRuleSet::bundledLibrary, Layout::library},
                                std::pair{&AppOwnershipRuleSet::bundledXdg, Layout::xdg}}) {
        std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError> set = load();
        ASSERT_TRUE(set) << set.error().description();
        EXPECT_FALSE(set->rules.empty());
        EXPECT_TRUE(set->validate(layout));
    }
    // The default set is expected to be the XDG one, so this line holds for a build whose own
    // layout is XDG.
    EXPECT_EQ(AppOwnershipRuleSet::bundled(), AppOwnershipRuleSet::bundledXdg());
    // Linux names applications by their Flatpak or reverse-DNS ids, without signatures.
    const AppOwnershipRuleSet linuxRules = *AppOwnershipRuleSet::bundledXdg();
    for (const Rule& rule : linuxRules.rules)
        EXPECT_TRUE(rule.teamIdentifiers.empty()) << rule.id;
}

TEST(AppOwnershipRules, JsonLeavesOutWhatIsAbsentAndReadsBack) {
    Rule rule = validRule();
    // The first item leaves the last field unset and this one sets it, so a single document shows
    // both the absent and the written form.
    rule.items.push_back(Item{Root::userHome, {".some"}, AssociatedItemKind::toolData, true});
    const AppOwnershipRuleSet set{1, {rule}};
    const Json j = json::write(set);
    // An unset field has to be missing from the object, not written as null; contains would be
    // true for a null.
    EXPECT_FALSE(j["rules"][0].contains("vendorWorkflow"));
    EXPECT_FALSE(j["rules"][0]["items"][0].contains("shared"));
    EXPECT_EQ(j["rules"][0]["items"][1]["shared"], true);
    EXPECT_EQ(j["rules"][0]["category"], "utility");
    EXPECT_EQ(j["rules"][0]["items"][1]["root"], "userHome");
    EXPECT_EQ(decodeJson<AppOwnershipRuleSet>(j.dump()), set);
    // Equal sets must have equal hashes or lookups in hashed containers fail. The decoded set is a
    // separate object, so a hash built on addresses would show up here.
    EXPECT_EQ(std::hash<AppOwnershipRuleSet>{}(*decodeJson<AppOwnershipRuleSet>(j.dump())),
              std::hash<AppOwnershipRuleSet>{}(set));
}

// Resolves the same item in both layouts, row by row. The layout follows from how the locations
// were built and is not passed to path.
TEST(AppOwnershipRules, ItemsLieBelowTheirLayoutsFolders) {
    const LibraryLocations mac(RawPath("/Users/u"), std::nullopt, RawPath("/Library"));
    EXPECT_EQ(mac.userLibrary, RawPath("/Users/u/Library"));
    const LibraryLocations xdg = LibraryLocations::forXdg(RawPath("/home/u"), xdgOf(RawPath("/home/u")));
    EXPECT_EQ(xdg.userLibrary, RawPath("/home/u"));
    EXPECT_EQ(xdg.systemLibrary, RawPath("/etc"));
    EXPECT_EQ(xdg.layout(), Layout::xdg);
    EXPECT_EQ(mac.layout(), Layout::library);

    // Of the XDG results, /cfg and /state come from variables and the others from defaults.
    // Containers and group containers both lead to ~/.var/app, so two roots can give the same
    // path.
    const struct {
        Root root;
        const char* mac;
        const char* xdg;
    } cases[] = {
        {Root::userApplicationSupport, "/Users/u/Library/Application Support/a b/c",
         "/home/u/.local/share/a b/c"},
        {Root::userCaches, "/Users/u/Library/Caches/a b/c", "/home/u/.cache/a b/c"},
        {Root::userPreferences, "/Users/u/Library/Preferences/a b/c", "/cfg/a b/c"},
        {Root::userLogs, "/Users/u/Library/Logs/a b/c", "/state/a b/c"},
        {Root::userContainers, "/Users/u/Library/Containers/a b/c", "/home/u/.var/app/a b/c"},
        {Root::userGroupContainers, "/Users/u/Library/Group Containers/a b/c", "/home/u/.var/app/a b/c"},
        {Root::userLibrary, "/Users/u/Library/a b/c", "/home/u/a b/c"},
        {Root::userHome, "/Users/u/a b/c", "/home/u/a b/c"},
        {Root::systemApplicationSupport, "/Library/Application Support/a b/c", "/var/lib/a b/c"},
        {Root::systemLibrary, "/Library/a b/c", "/etc/a b/c"},
    };
    for (const auto& c : cases) {
        // The space checks that a component is taken as it stands, without quoting. The item is
        // not validated first: "a b" directly in the home has no leading dot, yet it still
        // resolves.
        const Item item{c.root, {"a b", "c"}, AssociatedItemKind::applicationSupport, {}};
        EXPECT_EQ(item.path(mac), RawPath(c.mac)) << rawValue(c.root);
        EXPECT_EQ(item.path(xdg), RawPath(c.xdg)) << rawValue(c.root);
    }
    EXPECT_EQ(xdgOf(RawPath("/home/u")).stateHome, RawPath("/state"));
    // With no lookup of variables the state folder falls back to its place below the home, in
    // contrast to /state one line above.
    EXPECT_EQ(XdgFolders::forHome(RawPath("/home/u"), {}, std::nullopt).stateHome,
              RawPath("/home/u/.local/state"));
}

// Walks one application through the outcomes by changing a single field at a time, so each step
// relies on the state the previous ones left.
TEST(AppOwnershipRules, AMatchNeedsTheIdentifierAndOneOfTheTeams) {
    Rule rule = validRule();
    InstalledApplication app;
    app.bundleIdentifier = "com.example.SomeApp";
    EXPECT_EQ(rule.match(app), Rule::Match::strong) << "no team asked for";

    rule.teamIdentifiers = {"ABCDE12345"};
    EXPECT_EQ(rule.match(app), Rule::Match::teamMismatch) << "no signature at all";
    // The team's text equals the rule's, so the kind of signer alone causes the mismatch. The next
    // step changes just the signer and the match becomes strong.
    app.signing = CodeSigningInfo{CodeSigner::adHoc, "ABCDE12345", {}, {}, {}};
    EXPECT_EQ(rule.match(app), Rule::Match::teamMismatch) << "an ad hoc signature vouches for no team";
    app.signing->signer = CodeSigner::developerID;
    EXPECT_EQ(rule.match(app), Rule::Match::strong);
    app.signing->teamIdentifier = "ZZZZZ12345";
    EXPECT_EQ(rule.match(app), Rule::Match::teamMismatch);

    // The team is still the wrong one from the step before. The result is none and not
    // teamMismatch, so the identifier is compared first and the team counts only once it agrees.
    app.bundleIdentifier = "com.example.someapp";
    EXPECT_EQ(rule.match(app), Rule::Match::none) << "identifiers compare exactly";
    app.bundleIdentifier.reset();
    EXPECT_EQ(rule.match(app), Rule::Match::none);
}
