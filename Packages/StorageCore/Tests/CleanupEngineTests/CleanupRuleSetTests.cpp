/*
 * Checks how cleanup rules are judged, loaded and held against the path policy. One valid rule is
 * the base: the first test bends a fresh copy of it per table row and compares the message, and
 * the second wraps encoded copies in a small JSON file to read them back or provoke load errors.
 * The last test turns the shipped darwin and linux rules into sample paths under a home folder and
 * puts them to the policy table of the same platform.
 */
#include "CleanupEngine/CleanupRuleSet.h"
#include "CleanupEngine/ProtectedPathPolicy.h"

#include <functional>
#include <gtest/gtest.h>

using namespace brevanto;

namespace {

// Must pass problem() unchanged, since the table rows count on their own edit being the cause of
// the message. Group and risk are the ones a pre-ticked rule needs, so a row can set preselected
// without a second objection.
CleanupRule validRule() {
    CleanupRule rule;
    rule.id = "user-cache";
    rule.version = 1;
    rule.provider = "Apps";
    rule.title = "Caches";
    rule.summary = "Caches of applications.";
    rule.group = CleanupRule::Group::safeToClear;
    rule.risk = RiskLevel::rebuildable;
    rule.relativeComponents = {".cache"};
    rule.selection = CleanupRule::Selection::children;
    rule.impact = "Rebuilt when needed.";
    return rule;
}

// Both arguments go into the text as they are, so the caller picks the JSON type of the schema: 2
// gives a number, while "1" with its quotes gives a string. An empty rules argument yields an
// empty array.
std::string fileWith(const std::string& rules, const std::string& schema = "1") {
    return R"({"schema":)" + schema + R"(,"rules":[)" + rules + "]}";
}

std::string ruleJson(const CleanupRule& rule) {
    return encodeJson(rule);
}

} // namespace

// problem() gives one message, not a list, so a row that breaks two checks also pins their order.
// Moving a check can therefore change the text expected here.
TEST(CleanupRuleSet, ProblemsInTheirOrder) {
    using S = CleanupRule::Selection;
    struct Case {
        const char* what;
        std::function<void(CleanupRule&)> change;
        const char* problem; // nullptr: valid
    } cases[] = {
        {"valid", [](CleanupRule&) {}, nullptr},
        {"upper-case id", [](CleanupRule& r) { r.id = "User-cache"; },
         "identifier must be lowercase letters, digits and dashes"},
        {"underscore id", [](CleanupRule& r) { r.id = "user_cache"; },
         "identifier must be lowercase letters, digits and dashes"},
        {"empty id, empty title",
         [](CleanupRule& r) {
             // Both fields are wrong, yet the identifier message is expected: that check comes
             // before the one for title and impact.
             r.id = "";
             r.title = "";
         },
         "identifier must be lowercase letters, digits and dashes"},
        {"version 0", [](CleanupRule& r) { r.version = 0; }, "version must be at least 1"},
        {"no title", [](CleanupRule& r) { r.title = ""; }, "title and impact are required"},
        {"no impact", [](CleanupRule& r) { r.impact = ""; }, "title and impact are required"},
        {"protected", [](CleanupRule& r) { r.risk = RiskLevel::protected_; },
         "protected data is never a cleanup candidate"},
        {"slash", [](CleanupRule& r) { r.relativeComponents = {"a/b"}; },
         "location components must be plain names"},
        {"dot dot", [](CleanupRule& r) { r.relativeComponents = {".."}; },
         "location components must be plain names"},
        {"artifact without markers",
         [](CleanupRule& r) {
             r.selection = S::projectArtifact;
             r.relativeComponents = {};
             r.artifactName = "node_modules";
         },
         "project artifacts need a plain folder name and marker files"},
        {"artifact without name",
         [](CleanupRule& r) {
             r.selection = S::projectArtifact;
             r.markerFiles = {"package.json"};
         },
         "project artifacts need a plain folder name and marker files"},
        {"artifact",
         [](CleanupRule& r) {
             // With a name and markers an empty location is accepted, whereas the profile and
             // location rows below are refused for the same empty list.
             r.selection = S::projectArtifact;
             r.relativeComponents = {};
             r.artifactName = "node_modules";
             r.markerFiles = {"package.json"};
         },
         nullptr},
        {"profiles at home",
         [](CleanupRule& r) {
             r.selection = S::profiles;
             r.relativeComponents = {};
             r.profileChildNames = {"cache2"};
         },
         "the home folder itself cannot be a location"},
        {"profiles without names", [](CleanupRule& r) { r.selection = S::profiles; },
         "profile rules need profile child names"},
        {"profile name with slash",
         [](CleanupRule& r) {
             r.selection = S::profiles;
             r.profileChildNames = {"a/b"};
         },
         "profile child names must be plain names"},
        {"hidden profile name",
         [](CleanupRule& r) {
             // The name .cache is fine as a location component, as in the base rule, but a profile
             // child name may not start with a dot.
             r.selection = S::profiles;
             r.profileChildNames = {".cache"};
         },
         "profile child names cannot be hidden or relative"},
        {"location at home",
         [](CleanupRule& r) {
             r.selection = S::location;
             r.relativeComponents = {};
         },
         "the home folder itself cannot be a location"},
        {"files without extensions", [](CleanupRule& r) { r.selection = S::files; },
         "file rules need extensions"},
        {"pre-ticked worth a look",
         [](CleanupRule& r) {
             r.preselected = true;
             r.group = CleanupRule::Group::worthALook;
         },
         "only low-risk rebuildable rules in Safe to clear may be pre-ticked"},
        {"pre-ticked review",
         [](CleanupRule& r) {
             r.preselected = true;
             r.risk = RiskLevel::reviewRequired;
         },
         "only low-risk rebuildable rules in Safe to clear may be pre-ticked"},
        {"scheduled profiles",
         [](CleanupRule& r) {
             // preselected is set too, because a scheduled rule that is not pre-ticked has its own
             // message, as the next row shows. That leaves the selection kind as the reason.
             r.selection = S::profiles;
             r.profileChildNames = {"Cache"};
             r.preselected = true;
             r.scheduleEligible = true;
         },
         "project artifacts and profile caches are never scheduled"},
        {"scheduled, not pre-ticked", [](CleanupRule& r) { r.scheduleEligible = true; },
         "scheduled rules must be pre-ticked"},
        {"age 0", [](CleanupRule& r) { r.minimumAgeDays = 0; }, nullptr},
        {"age -1", [](CleanupRule& r) { r.minimumAgeDays = -1; }, "minimum age cannot be negative"},
        {"owner with space", [](CleanupRule& r) { r.ownerBundleIdentifiers = {"com.example app"}; },
         "owner bundle identifiers must be plain identifiers"},
        {"empty owner", [](CleanupRule& r) { r.ownerBundleIdentifiers = {""}; },
         "owner bundle identifiers must be plain identifiers"},
        {"empty pattern", [](CleanupRule& r) { r.protectedDescendantPatterns = {""}; },
         "protected descendant patterns cannot be empty"},
        {"included name with slash", [](CleanupRule& r) { r.includedNames = {"a/b"}; },
         "included names must be plain names"},
        {"included names elsewhere",
         [](CleanupRule& r) {
             r.selection = S::location;
             r.includedNames = {"x"};
         },
         "included names are only used by child rules"},
        {"profile names elsewhere", [](CleanupRule& r) { r.profileChildNames = {"x"}; },
         "profile child names are only used by profile rules"},
    };
    for (const auto& c : cases) {
        CleanupRule rule = validRule();
        c.change(rule);
        // A null problem becomes nullopt before the comparison, because building a std::string
        // from a null pointer is undefined.
        EXPECT_EQ(CleanupRuleSet::problem(rule),
                  c.problem ? std::optional<std::string>(c.problem) : std::nullopt)
            << c.what;
    }
}

TEST(CleanupRuleSet, LoadingAFile) {
    CleanupRule second = validRule();
    second.id = "second";
    auto loaded = CleanupRuleSet::load(fileWith(ruleJson(validRule()) + "," + ruleJson(second)));
    ASSERT_TRUE(loaded) << loaded.error().description();
    ASSERT_EQ(loaded->size(), 2u);
    // Comparing the whole rule covers the order of the list and the round trip through encodeJson
    // together.
    EXPECT_EQ((*loaded)[1], second);

    // Defaults of the members a rule may leave out.
    auto minimal = CleanupRuleSet::load(
        fileWith(R"({"id":"a","version":1,"provider":"p","title":"t","summary":"s","group":"safeToClear",)"
                 R"("risk":"rebuildable","relativeComponents":["x"],"selection":"children","impact":"i",)"
                 R"("excludedNames":null,"unknownMember":1})"));
    // excludedNames is null and unknownMember belongs to no rule field, yet the file must load:
    // null counts as left out and the unknown member is passed over.
    ASSERT_TRUE(minimal) << minimal.error().description();
    const CleanupRule& rule = minimal->front();
    EXPECT_FALSE(rule.preselected);
    EXPECT_FALSE(rule.scheduleEligible);
    EXPECT_FALSE(rule.requiresOwnerVerification);
    EXPECT_FALSE(rule.minimumAgeDays);
    EXPECT_TRUE(rule.excludedNames.empty());

    using E = CleanupRuleSet::LoadError;
    // For input that load() refuses: error() on a std::expected that holds a value is undefined.
    // The result is a copy, since the expected it comes from is a temporary.
    auto error = [](const std::string& data) { return CleanupRuleSet::load(data).error(); };
    EXPECT_EQ(error(fileWith(ruleJson(validRule()), "2")), E{E::UnsupportedSchema{2}});
    EXPECT_EQ(error(fileWith(ruleJson(validRule()), "2")).description(),
              "The cleanup rules use an unsupported schema (2).");
    // A file without a schema counts as unreadable; the unsupported error is for a number that was
    // read but is not accepted, such as 2 above.
    EXPECT_TRUE(std::holds_alternative<E::Unreadable>(error(R"({"rules":[]})").value));
    EXPECT_TRUE(std::holds_alternative<E::Unreadable>(error(fileWith("", "\"1\"")).value));
    EXPECT_TRUE(std::holds_alternative<E::Unreadable>(error("not json").value));
    std::string badSelection = ruleJson(validRule());
    // The quotes belong to the match, so 8 + 2 = 10 characters are replaced. If encodeJson spelled
    // the value differently, find() would return npos and replace() would throw std::out_of_range.
    badSelection.replace(badSelection.find("\"children\""), 10, "\"everything\"");
    EXPECT_TRUE(std::holds_alternative<E::Unreadable>(error(fileWith(badSelection)).value));
    EXPECT_EQ(error("not json").description().rfind("The cleanup rules could not be read: ", 0), 0u);

    // The repeat comes third, with another rule in between, so comparing neighbours would not find
    // it. The extra parentheses keep the macro from splitting its arguments at the comma inside
    // the braces.
    EXPECT_EQ(error(fileWith(ruleJson(validRule()) + "," + ruleJson(second) + "," + ruleJson(validRule()))),
              (E{E::Invalid{"user-cache", "duplicate identifier"}}));
    CleanupRule invalidDuplicate = validRule();
    // This copy repeats the identifier and has version 0 as well. The version message is expected,
    // so a rule's own problem is reported ahead of the duplicate.
    invalidDuplicate.version = 0;
    E invalid = error(fileWith(ruleJson(validRule()) + "," + ruleJson(invalidDuplicate)));
    EXPECT_EQ(invalid, (E{E::Invalid{"user-cache", "version must be at least 1"}}));
    EXPECT_EQ(invalid.description(), "Cleanup rule user-cache is invalid: version must be at least 1");
    EXPECT_EQ(E{E::MissingResource{}}.description(), "The cleanup rules are missing from the app.");
    EXPECT_EQ(E{E::Unreadable{"cleanup-rules.json"}}.description(),
              "The cleanup rules could not be read: cleanup-rules.json");
}

TEST(CleanupRuleSet, ShippedCataloguesLoadAndEveryLocationPassesThePolicy) {
    struct Catalogue {
        const char* name;
        std::expected<std::vector<CleanupRule>, CleanupRuleSet::LoadError> rules;
        const PolicyTable& table;
    } catalogues[] = {
        {"darwin", CleanupRuleSet::bundledDarwin(), PolicyTable::darwin()},
        {"linux", CleanupRuleSet::bundledLinux(), PolicyTable::linuxTable()},
    };
    const RawPath home("/home/ann");
    for (const auto& catalogue : catalogues) {
        // Ends the test if a catalogue did not load, since the code below dereferences the
        // expected. error() is evaluated on failure alone.
        ASSERT_TRUE(catalogue.rules) << catalogue.name << ": " << catalogue.rules.error().description();
        EXPECT_FALSE(catalogue.rules->empty());
        ProtectedPathPolicy policy({home.appending(".local").appending("share").appending("Brevanto")},
                                   catalogue.table);
        for (const auto& rule : *catalogue.rules) {
            // What the rule would offer: the location itself, an entry in it, a child of a
            // profile, or an artifact in a project.
            std::vector<std::string> offered = rule.relativeComponents;
            switch (rule.selection) {
            case CleanupRule::Selection::location:
                break;
            case CleanupRule::Selection::children:
            case CleanupRule::Selection::files:
                offered.push_back("entry.log");
                break;
            case CleanupRule::Selection::profiles:
                offered.push_back("Default");
                // front() needs a non-empty list, which problem() demands of profile rules. Just
                // the first name is tried; for cache2 the path ends in Default/cache2.
                offered.push_back(rule.profileChildNames.front());
                break;
            case CleanupRule::Selection::projectArtifact:
                // The components are replaced, not extended: for node_modules the path is
                // Projects/app/node_modules. The dereference needs the name that problem() demands
                // of artifact rules.
                offered = {"Projects", "app", *rule.artifactName};
                break;
            }
            PolicyVerdict verdict = policy.evaluate(ScopedLocation{home, offered}, AuthorizedRoot::Kind::home,
                                                    NodeKind::directory);
            EXPECT_TRUE(verdict.isAllowed())
                << catalogue.name << " " << rule.id << ": " << *verdict.deniedReason;
        }
    }
    // Linux rules name applications by executable and carry no owners.
    for (const auto& rule : *catalogues[1].rules) {
        // Index 1 is the linux entry, so this loop depends on the order of the catalogues array.
        EXPECT_TRUE(rule.ownerBundleIdentifiers.empty()) << rule.id;
        EXPECT_FALSE(rule.requiresOwnerVerification) << rule.id;
        for (const auto& app : rule.requiresInactiveApps)
            EXPECT_EQ(ProtectedPathPolicy::fold(app), app) << rule.id;
        std::vector<std::string> names;
        for (const auto& component : rule.relativeComponents)
            names.push_back(ProtectedPathPolicy::fold(component));
        // Refuses .local/share and what lies below it, so {".local", "share", "x"} fails while
        // {".local", "state"} passes. The loop after it refuses its two names at any depth.
        EXPECT_FALSE(names.size() >= 2 && names[0] == ".local" && names[1] == "share") << rule.id;
        for (const auto& name : names)
            EXPECT_TRUE(name != "trash" && name != "keyrings") << rule.id;
    }
    EXPECT_EQ(CleanupRuleSet::bundled(), CleanupRuleSet::bundledLinux());
}
