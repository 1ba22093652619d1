/*
 * Pins the rules and the JSON forms of the records that describe installed applications, the files
 * tied to them and plans to uninstall them. The first group of tests checks derived values such as
 * the verified team, the nature of a kind and the share of a footprint item. The JSON group then
 * sends records through encoding and decoding, checks selected written forms member by member, and
 * checks which malformed texts are refused and with what message. Both groups draw on the builders
 * at the top, whose filled-in records make a field lost in encoding show up as an inequality.
 */
#include "StorageDomain/AppInventoryRecords.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unordered_set>

using namespace brevanto;

namespace {

// Bytes that are not UTF-8: paths keep them exactly.
const RawPath oddPath(std::string("/Applications/Caf\xE9\xFF.app"));

// Only the strength varies; source and explanation are fixed, so differences between items in the
// tests come from strength, owners and the shared flag.
OwnershipEvidence evidence(EvidenceStrength strength) {
    return OwnershipEvidence{OwnershipEvidence::Source::exactBundleIdentifier, strength,
                             "It is named after com.example.tool."};
}

// The defaults describe an item with one strong piece of evidence, no other owner and no declared
// sharing, which share() reports as exclusive. Tests override one argument at a time to move away
// from that.
FootprintItem footprintItem(std::string path,
                            std::vector<OwnershipEvidence> found = {evidence(EvidenceStrength::strong)},
                            std::vector<RawPath> others = {}, bool declaredShared = false) {
    return FootprintItem{RawPath(std::move(path)), AssociatedItemKind::caches,
                         std::move(found),         std::move(others),
                         declaredShared,           {}};
}

// Fills the optional fields except desktop, which the round-trip test covers with records of its
// own. Several tests rely on particular values here, such as the developerID signer and the first
// nested bundle having no identifier.
InstalledApplication fullApplication() {
    InstalledApplication a;
    // The path is not valid UTF-8, so a record built here only survives JSON if paths are written
    // as bytes and not as text.
    a.path = oddPath;
    a.discoveryRoot = RawPath("/Applications");
    a.bundleIdentifier = "com.example.tool";
    a.name = "Tool";
    a.version = "1.2";
    a.build = "120";
    a.executableName = "Tool";
    a.minimumSystemVersion = "14.0";
    a.isMacAppStore = true;
    a.signing =
        CodeSigningInfo{CodeSigner::developerID, "TEAM1", "com.example.tool", {"a.group", "b.group"}, false};
    a.nestedBundles = {
        NestedBundle{oddPath.appending("Contents").appending("Library").appending("LoginItems"), std::nullopt,
                     NestedBundle::Role::loginItem},
        NestedBundle{RawPath("/Applications/Tool.app/Contents/XPCServices/X.xpc"), "com.example.tool.x",
                     NestedBundle::Role::xpcService},
    };
    a.protection = InstalledApplication::Protection::systemVolume;
    a.problems = {"Info.plist: unreadable(13)"};
    return a;
}

// Each blocker is a different alternative, and the two steps differ in proposal and in their flag,
// so a mix-up between alternatives or a dropped field breaks equality after a round trip.
UninstallPlan fullPlan() {
    UninstallPlan plan;
    plan.application = fullApplication();
    // A quarter second is exact in binary floating point, so the time can be compared for equality
    // after passing through JSON.
    plan.createdAt = Date::fromSecondsSince1970(1700000000.25);
    plan.verdict = UninstallPlan::Verdict::vendorWorkflow;
    plan.blockers = {
        UninstallBlocker{UninstallBlocker::ProtectedSystemApp{"It is part of the system."}},
        UninstallBlocker{UninstallBlocker::Running{
            {RunningProcess{41, oddPath.appending("bin")}, RunningProcess{42, RawPath("/opt/Tool/helper")}}}},
        UninstallBlocker{UninstallBlocker::VendorWorkflowRequired{"Remove it with the package manager."}},
        UninstallBlocker{UninstallBlocker::SystemExtensions{{oddPath, RawPath(std::string("/x/\x80", 4))}}},
    };
    plan.steps = {
        UninstallStep{footprintItem("/home/ann/.cache/tool"), UninstallStep::Proposal::moveToTrash, true,
                      "It is a cache the application rebuilds."},
        UninstallStep{footprintItem("/home/ann/.config/tool"), UninstallStep::Proposal::preserveByDefault,
                      false, "It holds your settings."},
    };
    plan.otherInstallations = {RawPath("/opt/Tool2")};
    plan.notes = {"Quit the application first."};
    return plan;
}

// Hides the record type behind a plain function, which lets checks for many different types sit in
// one array and run in one loop.
struct RoundTrip {
    std::string name;
    std::function<void()> check;
};

// Builds a check without running it. Equality after decoding shows that no compared field was
// lost, and the hash comparison shows that equal values also hash alike, as unordered containers
// require.
template <class T>
RoundTrip roundTrip(std::string name, T value) {
    // Name and value are captured by copy because the check runs after this function has returned.
    return {name, [name, value] {
                auto text = tryEncodeJson(value);
                // ASSERT_TRUE returns from the enclosing function, here the lambda, so a failed
                // encoding is not dereferenced below and the remaining records are still checked.
                ASSERT_TRUE(text) << name << ": " << text.error().message;
                auto decoded = decodeJson<T>(*text);
                ASSERT_TRUE(decoded) << name << ": " << decoded.error().message;
                EXPECT_EQ(*decoded, value) << name;
                EXPECT_EQ(std::hash<T>{}(*decoded), std::hash<T>{}(value)) << name;
            }};
}

// Parses the written text again so that tests can look up members and compare values instead of
// matching a whole string.
template <class T>
Json encoded(const T& value) {
    return Json::parse(encodeJson(value));
}

// Why the text does not read as a T; absent when it does.
template <class T>
std::optional<std::string> failure(const std::string& text) {
    auto decoded = decodeJson<T>(text);
    if (decoded)
        return std::nullopt;
    return decoded.error().message;
}

} // namespace

// MARK: Derived values

TEST(CodeSigningInfo, OnlyACertificateVouchesForTheTeam) {
    const struct {
        CodeSigner signer;
        bool verified;
    } cases[] = {
        {CodeSigner::applePlatform, true},
        {CodeSigner::macAppStore, true},
        {CodeSigner::developerID, true},
        {CodeSigner::otherCertificate, true},
        {CodeSigner::adHoc, false},
        {CodeSigner::unsigned_, false},
        {CodeSigner::invalidOrUnreadable, false},
    };
    // Compares the table's length with the number of signers, so adding an enumerator fails the
    // test until someone decides whether it vouches for a team.
    ASSERT_EQ(std::size(cases), allCases<CodeSigner>().size());
    for (const auto& c : cases) {
        // The team is filled in for every signer, including an ad hoc one, so an empty result
        // comes from the signer alone.
        CodeSigningInfo info{c.signer, "TEAM", "com.example.tool"};
        EXPECT_EQ(info.verifiedTeamIdentifier(),
                  c.verified ? std::optional<std::string>("TEAM") : std::nullopt)
            << rawValue(c.signer);
        // The other half of the rule: even a certificate that vouches yields nothing when no team
        // was recorded.
        info.teamIdentifier.reset();
        EXPECT_EQ(info.verifiedTeamIdentifier(), std::nullopt) << rawValue(c.signer);
    }
    // The enumerator ends in an underscore because unsigned is a C++ keyword. The raw value drops
    // it, and the spelling with the underscore is not accepted when reading.
    EXPECT_EQ(rawValue(CodeSigner::unsigned_), "unsigned");
    EXPECT_EQ(enumFromRaw<CodeSigner>("unsigned"), CodeSigner::unsigned_);
    EXPECT_EQ(enumFromRaw<CodeSigner>("unsigned_"), std::nullopt);
    EXPECT_EQ(CodeSigningInfo{}.signer, CodeSigner::invalidOrUnreadable) << "nothing read trusts no one";
}

TEST(InstalledApplication, IdentifiersExtensionsAndProtection) {
    InstalledApplication app;
    // Neither the application nor its helper has an identifier, so the set is empty rather than
    // holding an empty string.
    app.nestedBundles = {
        NestedBundle{RawPath("/A.app/h"), std::nullopt, NestedBundle::Role::helperApplication}};
    EXPECT_TRUE(app.allBundleIdentifiers().empty());
    EXPECT_FALSE(app.isProtected());

    app.bundleIdentifier = "com.example.a";
    const NestedBundle first{RawPath("/A.app/e1"), "com.example.a.e1", NestedBundle::Role::systemExtension};
    const NestedBundle second{RawPath("/A.app/e2"), std::nullopt, NestedBundle::Role::systemExtension};
    // The login item repeats the application's own identifier and the second extension has none,
    // so the application and its three bundles give only two identifiers.
    app.nestedBundles = {
        NestedBundle{RawPath("/A.app/login"), "com.example.a", NestedBundle::Role::loginItem},
        first,
        second,
    };
    EXPECT_EQ(app.allBundleIdentifiers(), (std::set<std::string>{"com.example.a", "com.example.a.e1"}));
    // Filtering keeps the order of nestedBundles and includes an extension without an identifier.
    EXPECT_EQ(app.systemExtensions(), (std::vector<NestedBundle>{first, second}));
    EXPECT_EQ(app.id(), app.path);

    // Either reason protects the application; the check above with no reason set shows that
    // absence means unprotected.
    for (auto protection :
         {InstalledApplication::Protection::systemVolume, InstalledApplication::Protection::applePlatform}) {
        app.protection = protection;
        EXPECT_TRUE(app.isProtected());
    }
}

TEST(RunningProcess, EveryFieldCounts) {
    EXPECT_NE((RunningProcess{7, RawPath("/opt/a")}), (RunningProcess{7, RawPath("/opt/b")}));
    EXPECT_NE((RunningProcess{7, RawPath("/opt/a")}), (RunningProcess{8, RawPath("/opt/a")}));
    // Two equal entries collapse to one only if hash and equality agree.
    std::unordered_set<RunningProcess> set{{7, RawPath("/opt/a")}, {7, RawPath("/opt/a")}};
    EXPECT_EQ(set.size(), 1u);
}

// Fixes what kind of data each kind stands for. Only caches, saved state and logs count as
// rebuildable; HTTP storage, web data and cookies count as user data, and package-installed items
// are unknown.
TEST(AssociatedItemKind, NatureOfEveryKind) {
    using K = AssociatedItemKind;
    using N = DataNature;
    const std::pair<K, N> table[] = {
        {K::bundle, N::application},
        {K::applicationSupport, N::userDataOrSettings},
        {K::caches, N::rebuildable},
        {K::preferences, N::userDataOrSettings},
        {K::container, N::userDataOrSettings},
        {K::groupContainer, N::userDataOrSettings},
        {K::applicationScripts, N::userDataOrSettings},
        {K::savedState, N::rebuildable},
        {K::httpStorage, N::userDataOrSettings},
        {K::webKitData, N::userDataOrSettings},
        {K::cookies, N::userDataOrSettings},
        {K::logs, N::rebuildable},
        {K::launchAgent, N::systemIntegration},
        {K::launchDaemon, N::systemIntegration},
        {K::privilegedHelper, N::systemIntegration},
        {K::installedByPackage, N::unknown},
        {K::toolData, N::userDataOrSettings},
    };
    std::vector<K> order;
    for (const auto& [kind, expected] : table) {
        EXPECT_EQ(nature(kind), expected) << rawValue(kind);
        // Collecting the kinds in table order lets the last check compare them with allCases, so a
        // missing, added or reordered kind fails even if the listed natures are right.
        order.push_back(kind);
    }
    EXPECT_EQ(allCases<K>(), order);
}

// Strength is that of the strongest evidence, and weak when there is none. Share is decided from
// strength first: weak gives uncertain, even in the row that has another owner and is declared
// shared. With strong evidence, either another owner or the declaration gives shared, and neither
// gives exclusive.
TEST(FootprintItem, StrengthAndShare) {
    using S = EvidenceStrength;
    using Share = FootprintItem::Share;
    // The order of the enumerators carries meaning, since the strongest evidence is picked by
    // comparison.
    EXPECT_LT(S::weak, S::strong);
    const RawPath other("/Applications/Other.app");
    const struct {
        const char* name;
        FootprintItem item;
        S strength;
        Share share;
    } cases[] = {
        {"no evidence", footprintItem("/x", {}), S::weak, Share::uncertain},
        {"weak only", footprintItem("/x", {evidence(S::weak)}, {other}, true), S::weak, Share::uncertain},
        {"strong among weak", footprintItem("/x", {evidence(S::weak), evidence(S::strong)}), S::strong,
         Share::exclusive},
        {"strong, another owner", footprintItem("/x", {evidence(S::strong)}, {other}, false), S::strong,
         Share::shared},
        {"strong, declared shared", footprintItem("/x", {evidence(S::strong)}, {}, true), S::strong,
         Share::shared},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.item.strength(), c.strength) << c.name;
        EXPECT_EQ(c.item.share(), c.share) << c.name;
    }
    EXPECT_EQ(allCases<Share>(), (std::vector<Share>{Share::exclusive, Share::shared, Share::uncertain}));

    OwnershipEdge edge{RawPath("/A.app"), RawPath("/x"), AssociatedItemKind::caches, {}};
    // An edge without evidence reports no strength at all, unlike a footprint item, which reports
    // weak.
    EXPECT_EQ(edge.strongestEvidence(), std::nullopt);
    // Strong comes first here and last in the "strong among weak" row, so the result cannot depend
    // on position.
    edge.evidence = {evidence(S::strong), evidence(S::weak)};
    EXPECT_EQ(edge.strongestEvidence(), S::strong);
}

// Identity follows the item's path while equality looks at the whole step, so two proposals for
// one path share an id and still differ.
TEST(UninstallStep, IdentifiedByItsPath) {
    UninstallStep a{footprintItem("/x"), UninstallStep::Proposal::moveToTrash, true, "r"};
    UninstallStep b{footprintItem("/x"), UninstallStep::Proposal::reportOnly, false, "r"};
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

// MARK: JSON forms

TEST(AppInventoryRecordsJson, EveryRecordRoundTrips) {
    // The uncertain share is present with 0 bytes, which must stay distinct from a share that is
    // not listed.
    ApplicationFootprint::Totals totals;
    totals.bytes = {{FootprintItem::Share::exclusive, 700}, {FootprintItem::Share::uncertain, 0}};
    totals.unmeasuredItems = 2;
    totals.isLowerBound = true;
    InstalledApplication bare;
    bare.path = RawPath("/opt/bare");
    bare.name = "bare";
    InstalledApplication listed = bare;
    listed.desktop = InstalledApplication::Desktop{"org.example.Tool.desktop", oddPath, "tool",
                                                   InstalledApplication::Desktop::Manager::flatpakUser,
                                                   "org.example.Tool"};
    // Gives only the entry's name and path, so the remaining desktop fields have to come back
    // absent.
    InstalledApplication listedBare = bare;
    listedBare.desktop = InstalledApplication::Desktop{"tool.desktop", RawPath("/a/tool.desktop")};

    const RoundTrip cases[] = {
        roundTrip("signing, everything", *fullApplication().signing),
        roundTrip("signing, nothing read", CodeSigningInfo{}),
        roundTrip("nested bundle", fullApplication().nestedBundles[0]),
        roundTrip("application, everything", fullApplication()),
        roundTrip("application, bare", bare),
        roundTrip("application of a desktop entry", listed),
        roundTrip("application of a desktop entry without a manager", listedBare),
        roundTrip("process", RunningProcess{-3, oddPath}),
        roundTrip("receipt", PackageReceipt{"com.example.pkg",
                                            "2.0",
                                            Date::fromSecondsSince1970(1700000000.5),
                                            {oddPath, RawPath("/usr/bin/tool")}}),
        roundTrip("receipt, no version or date", PackageReceipt{"p", std::nullopt, std::nullopt, {}}),
        roundTrip("evidence", evidence(EvidenceStrength::weak)),
        roundTrip("edge", OwnershipEdge{oddPath,
                                        RawPath("/home/ann/.cache/x"),
                                        AssociatedItemKind::logs,
                                        {evidence(EvidenceStrength::strong)}}),
        roundTrip("footprint item", FootprintItem{oddPath,
                                                  AssociatedItemKind::groupContainer,
                                                  {evidence(EvidenceStrength::weak)},
                                                  {RawPath("/opt/other")},
                                                  true,
                                                  {"Other software uses it."}}),
        roundTrip("measurement", ItemMeasurement{4096, 10, 1, false, 3}),
        roundTrip("totals", totals),
        roundTrip("totals, empty", ApplicationFootprint::Totals{}),
        roundTrip("footprint", ApplicationFootprint{oddPath, {footprintItem("/a"), footprintItem("/a/b")}}),
        roundTrip("leftover", OrphanCandidate{oddPath,
                                              AssociatedItemKind::preferences,
                                              "com.example.gone",
                                              OrphanCandidate::Confidence::high,
                                              {"No application has it."},
                                              {}}),
        roundTrip("step", fullPlan().steps[1]),
        roundTrip("plan", fullPlan()),
    };
    for (const auto& c : cases) {
        // Names the running case in failure output, since all checks fail from the same lines
        // inside roundTrip.
        SCOPED_TRACE(c.name);
        c.check();
    }
    // Binding the loop directly to a data member of the temporary plan keeps the whole plan alive
    // for the loop. Going through a function that returns a reference would not give that
    // guarantee before C++23.
    for (const UninstallBlocker& blocker : fullPlan().blockers)
        roundTrip("blocker", blocker).check();
}

// Fixes member names and shapes that a round trip cannot see, because a renamed member would still
// decode with the same code.
TEST(AppInventoryRecordsJson, TheFormsAsWritten) {
    InstalledApplication bare;
    bare.path = RawPath("/opt/bare");
    bare.name = "bare";
    // Encoded before desktop is set below; the later checks on app still refer to this bare form.
    const Json app = encoded(bare);
    // Absent optional values are left out of the object altogether, not written as null.
    for (const char* key : {"signing", "bundleIdentifier", "protection", "version", "build", "desktop"})
        EXPECT_FALSE(app.contains(key)) << key;
    bare.desktop = InstalledApplication::Desktop{"vim.desktop", RawPath("/v"), std::nullopt,
                                                 InstalledApplication::Desktop::Manager::dpkg, "vim"};
    // Paths are arrays of byte values, so "/v" becomes [47,118]. The third field was left empty
    // and has no member in the result.
    EXPECT_EQ(
        encoded(bare)["desktop"],
        Json::parse(R"({"desktopID":"vim.desktop","entry":[47,118],"manager":"dpkg","package":"vim"})"));
    // These members are written even when the list is empty or the flag is false, and reading
    // depends on that: the refusal test shows that a missing "problems" is an error.
    for (const char* key : {"path", "discoveryRoot", "name", "isMacAppStore", "nestedBundles", "problems"})
        EXPECT_TRUE(app.contains(key)) << key;
    EXPECT_EQ(encoded(fullApplication())["signing"]["signer"], "developerID");
    EXPECT_EQ(encoded(CodeSigningInfo{CodeSigner::unsigned_})["signer"], "unsigned");

    // A blocker is an object with one member named after its alternative, whose value sits under
    // "_0". Stored data depends on both names.
    EXPECT_EQ(encoded(UninstallBlocker{UninstallBlocker::VendorWorkflowRequired{"t"}}),
              Json::parse(R"({"vendorWorkflowRequired":{"_0":"t"}})"));
    EXPECT_EQ(encoded(UninstallBlocker{UninstallBlocker::Running{{RunningProcess{7, RawPath("/a")}}}}),
              Json::parse(R"({"running":{"_0":[{"pid":7,"executablePath":[47,97]}]}})"));

    ApplicationFootprint::Totals totals;
    totals.bytes = {{FootprintItem::Share::exclusive, 700}, {FootprintItem::Share::shared, 300}};
    // The bytes per share form one flat array of alternating names and numbers, not an object, and
    // a share without an entry is not written.
    EXPECT_EQ(
        encoded(totals),
        Json::parse(R"({"bytes":["exclusive",700,"shared",300],"unmeasuredItems":0,"isLowerBound":false})"));

    // Times are seconds since 1970, whatever the thread's date style.
    JsonDateStyleScope style(JsonDateStyle::iso8601);
    // The scope object lasts to the end of the test, so both the plan and the receipt are encoded
    // with iso8601 selected and still give plain numbers.
    EXPECT_EQ(encoded(fullPlan())["createdAt"], 1700000000.25);
    EXPECT_EQ(
        encoded(PackageReceipt{"p", std::nullopt, Date::fromSecondsSince1970(86400), {}})["installDate"],
        86400.0);
}

// Each case is a text with one fault, or one oddity that must be tolerated. An unknown member is
// ignored, a missing list is refused even though an empty one is fine, and raw values are
// case-sensitive. A blocker needs exactly one known member, so "gone" alone fails while "gone"
// beside protectedSystemApp reads.
TEST(AppInventoryRecordsJson, WhatReadingRefuses) {
    // Left without braces and without "notes", so one case can close it as it is to show the
    // missing member, and another can add the notes to isolate the wrong letter case.
    const std::string item =
        R"("path":[47,120],"kind":"caches","evidence":[],"otherOwners":[],"declaredShared":false)";
    std::string otherCase = item;
    otherCase.replace(otherCase.find("caches"), 6, "Caches");
    // Starting from a valid encoding and removing or altering one member ensures that the reported
    // error can only come from that member.
    Json planWithoutNotes = encoded(fullPlan());
    planWithoutNotes.erase("notes");
    Json appWithoutProblems = encoded(fullApplication());
    appWithoutProblems.erase("problems");
    Json appWithNumberVersion = encoded(fullApplication());
    appWithNumberVersion["version"] = 5;

    // The texts are read while the table is built; the loop below only compares messages. The
    // process id in the last row is 2 to the power of 32, which cut down to 32 bits would become
    // 0, so it has to be refused and not narrowed.
    const struct {
        const char* name;
        std::optional<std::string> error; // what reading says; absent: it reads
        // Part of the message to look for; absent when the text is expected to read.
        std::optional<std::string> expected;
    } cases[] = {
        {"receipt without items", failure<PackageReceipt>(R"({"packageIdentifier":"p"})"),
         R"(missing member "items")"},
        {"receipt with only what it needs",
         failure<PackageReceipt>(R"({"packageIdentifier":"p","items":[],"x":1})"), std::nullopt},
        {"footprint item without notes", failure<FootprintItem>("{" + item + "}"),
         R"(missing member "notes")"},
        {"kind in other letter case", failure<FootprintItem>("{" + otherCase + R"(,"notes":[]})"),
         R"(unknown raw value "Caches")"},
        {"blocker with two members",
         failure<UninstallBlocker>(R"({"running":{"_0":[]},"protectedSystemApp":{"_0":"x"}})"),
         "Invalid number of keys found, expected one."},
        {"blocker with no known member", failure<UninstallBlocker>(R"({"gone":{"_0":"x"}})"),
         "Invalid number of keys found, expected one."},
        {"blocker beside an unknown member",
         failure<UninstallBlocker>(R"({"gone":1,"protectedSystemApp":{"_0":"x"}})"), std::nullopt},
        {"blocker without its value", failure<UninstallBlocker>(R"({"protectedSystemApp":{}})"),
         R"(missing member "_0")"},
        {"plan without notes", failure<UninstallPlan>(planWithoutNotes.dump()), R"(missing member "notes")"},
        {"application without problems", failure<InstalledApplication>(appWithoutProblems.dump()),
         R"(missing member "problems")"},
        {"application with a mistyped version", failure<InstalledApplication>(appWithNumberVersion.dump()),
         R"(member "version")"},
        {"totals with a share but no bytes",
         failure<ApplicationFootprint::Totals>(
             R"({"bytes":["exclusive"],"unmeasuredItems":0,"isLowerBound":false})"),
         "Unkeyed container reached end before value in key-value pair."},
        {"totals naming no share",
         failure<ApplicationFootprint::Totals>(
             R"({"bytes":["mine",1],"unmeasuredItems":0,"isLowerBound":false})"),
         R"(unknown raw value "mine")"},
        {"process id beyond 32 bits", failure<RunningProcess>(R"({"pid":4294967296,"executablePath":[47]})"),
         "number out of range"},
    };
    for (const auto& c : cases) {
        if (!c.expected) {
            EXPECT_EQ(c.error, std::nullopt) << c.name;
            continue;
        }
        // Stops the test if a faulty text was accepted, because the next line dereferences the
        // error.
        ASSERT_TRUE(c.error) << c.name;
        // A substring is enough, so a message may say more around the part that matters.
        EXPECT_NE(c.error->find(*c.expected), std::string::npos) << c.name << ": " << *c.error;
    }
    // Here the entire message is compared, so nothing may be added around it. Two known members
    // are refused even though each would be valid alone.
    EXPECT_EQ(failure<UninstallBlocker>(R"({"running":{"_0":[]},"systemExtensions":{"_0":[]}})"),
              "Invalid number of keys found, expected one.");
    auto minimal = decodeJson<PackageReceipt>(R"({"packageIdentifier":"p","items":[]})");
    ASSERT_TRUE(minimal);
    // Members left out come back as absent, not as an empty version or a date at the epoch.
    EXPECT_EQ(minimal->version, std::nullopt);
    EXPECT_EQ(minimal->installDate, std::nullopt);
}
