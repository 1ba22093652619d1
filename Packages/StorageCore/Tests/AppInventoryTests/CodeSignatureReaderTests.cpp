/*
 * Checks how a bundle's signing information and a table of requirements are turned into one
 * CodeSigningInfo, with the platform replaced by fakes. A fake service maps paths to what a
 * signature reports and to the requirement texts it satisfies, and hands out signatures that log
 * each requirement they are asked about. The log lets the tests check the order of the questions
 * and that they stop at the first match, besides the result. The last test uses the default reader
 * instead, which on Linux finds no signature.
 */
#include "AppInventory/CodeSignatureReader.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace brevanto;

namespace {

// Property list values are built by these three helpers, so that the tables below can nest them in
// one expression.
PropertyList text(std::string value) {
    return PropertyList(PropertyList::Value(std::move(value)));
}

PropertyList texts(std::vector<std::string> values) {
    PropertyList::Array array;
    for (auto& value : values)
        array.push_back(text(std::move(value)));
    return PropertyList(PropertyList::Value(std::move(array)));
}

// Entries are a sequence of pairs, not a map: nothing here removes a key given twice.
PropertyList dictionary(PropertyList::Dictionary entries) {
    return PropertyList(PropertyList::Value(std::move(entries)));
}

// A signature made of what a test says the platform reports.
class FakeSignature final : public StaticCodeSignature {
public:
    // The log is borrowed, not owned, and must outlive the signature.
    FakeSignature(std::optional<PropertyList> information, std::set<std::string> satisfied,
                  std::vector<std::string>* asked)
        : information_(std::move(information))
        , satisfied_(std::move(satisfied))
        , asked_(asked) {}
    std::optional<PropertyList> signingInformation() const override { return information_; }
    bool satisfies(std::string_view requirement) const override {
        // Logged before the answer is known, so refused requirements count as well.
        asked_->emplace_back(requirement);
        // Requirements are compared as text, character for character; nothing is evaluated.
        return satisfied_.contains(std::string(requirement));
    }

private:
    std::optional<PropertyList> information_;
    std::set<std::string> satisfied_;
    std::vector<std::string>* asked_;
};

class FakeService final : public CodeSigningService {
public:
    // Absence has two levels here: a path without an entry has no static code at all, while an
    // entry whose first half is empty has static code that reports no information.
    std::map<RawPath, std::pair<std::optional<PropertyList>, std::set<std::string>>> bundles;
    // Mutable because staticCode is const yet passes on the log's address for writing.
    mutable std::vector<std::string> asked;

    std::unique_ptr<StaticCodeSignature> staticCode(const RawPath& path) const override {
        auto found = bundles.find(path);
        if (found == bundles.end())
            return nullptr;
        // The signature gets copies of the table's values but a pointer to this service's log, so
        // it must not be used after the service is gone.
        return std::make_unique<FakeSignature>(found->second.first, found->second.second, &asked);
    }
};

// Takes the text from the reader's own table, so the tests keep working when a requirement is
// reworded. A signer without a row gives empty text.
std::string requirementOf(CodeSigner signer) {
    for (const auto& [s, requirement] : CodeSignatureReader::requirements)
        if (s == signer)
            return std::string(requirement);
    return {};
}

// The signing information of a signed bundle, with the entries a case replaces (or,
// given as absent, takes out).
PropertyList
signedInformation(std::vector<std::pair<std::string, std::optional<PropertyList>>> changes = {}) {
    // The groups are out of order and include an empty one on purpose: the expected a.group,
    // b.group shows that the reader sorts them and drops the empty text.
    PropertyList::Dictionary entries{
        {"identifier", text("com.example.tool")},
        {"teamid", text("TEAM1")},
        {"flags", PropertyList(PropertyList::Value(std::int64_t{0x10000}))},
        {"entitlements-dict",
         dictionary({{"com.apple.security.application-groups", texts({"b.group", "", "a.group"})},
                     {"com.apple.security.app-sandbox", PropertyList(PropertyList::Value(true))}})},
    };
    for (auto& [key, value] : changes) {
        // The old entry goes first, so that a replaced key does not stand in the sequence twice. A
        // change without a value stops here, and the key is gone.
        std::erase_if(entries, [&](const auto& entry) { return entry.first == key; });
        if (value)
            entries.emplace_back(key, std::move(*value));
    }
    return dictionary(std::move(entries));
}

} // namespace

TEST(CodeSignatureReader, ClassifiesWhatThePlatformReports) {
    // What the unsorted groups of signedInformation must become; most signed cases share it.
    const std::vector<std::string> groups{"a.group", "b.group"};
    const auto none = std::nullopt;
    const struct {
        const char* name;
        // The inner optional is what the static code reports, and may be empty too. Both kinds of
        // absence must give a default CodeSigningInfo.
        std::optional<std::optional<PropertyList>> information; // outer absent: no static code
        std::set<std::string> satisfied;
        CodeSigningInfo expected;
        // Equals the place of the first satisfied row, counted from 1: the store is 2, developer
        // ID 3, another certificate 4. It is also 4 if no row fits, and 0 where the information
        // decides alone, as for ad hoc or unsigned code, even though the fake would satisfy a row.
        size_t requirementsChecked;
    } cases[] = {
        {"no static code", std::nullopt, {}, CodeSigningInfo{}, 0},
        {"no information", std::optional<PropertyList>(), {}, CodeSigningInfo{}, 0},
        {"information that is no dictionary",
         std::optional<PropertyList>(text("x")),
         {},
         CodeSigningInfo{},
         0},
        {"the platform's own, though every row would accept it",
         signedInformation(),
         {requirementOf(CodeSigner::applePlatform), requirementOf(CodeSigner::developerID),
          requirementOf(CodeSigner::otherCertificate)},
         {CodeSigner::applePlatform, "TEAM1", "com.example.tool", groups, true},
         1},
        {"store",
         signedInformation(),
         {requirementOf(CodeSigner::macAppStore)},
         {CodeSigner::macAppStore, "TEAM1", "com.example.tool", groups, true},
         2},
        {"developer ID beside the general row",
         signedInformation(),
         {requirementOf(CodeSigner::developerID), requirementOf(CodeSigner::otherCertificate)},
         {CodeSigner::developerID, "TEAM1", "com.example.tool", groups, true},
         3},
        {"another certificate",
         signedInformation(),
         {requirementOf(CodeSigner::otherCertificate)},
         {CodeSigner::otherCertificate, "TEAM1", "com.example.tool", groups, true},
         4},
        {"no row satisfied keeps what was read",
         signedInformation(),
         {},
         {CodeSigner::invalidOrUnreadable, "TEAM1", "com.example.tool", groups, true},
         4},
        {"ad hoc drops the team",
         signedInformation({{"flags", PropertyList(PropertyList::Value(std::int64_t{0x20002}))}}),
         {requirementOf(CodeSigner::applePlatform)},
         {CodeSigner::adHoc, none, "com.example.tool", groups, true},
         0},
        {"no identifier is unsigned",
         signedInformation({{"identifier", std::nullopt}}),
         {requirementOf(CodeSigner::applePlatform)},
         {CodeSigner::unsigned_, "TEAM1", none, groups, true},
         0},
        {"an identifier that is no text is still signed",
         signedInformation({{"identifier", PropertyList(PropertyList::Value(std::int64_t{5}))}}),
         {requirementOf(CodeSigner::developerID)},
         {CodeSigner::developerID, "TEAM1", none, groups, true},
         3},
        {"a sandbox value in text is absent",
         signedInformation(
             {{"entitlements-dict", dictionary({{"com.apple.security.app-sandbox", text("true")}})}}),
         {requirementOf(CodeSigner::otherCertificate)},
         {CodeSigner::otherCertificate, "TEAM1", "com.example.tool", {}, none},
         4},
        {"groups that are not all texts are none",
         signedInformation(
             {{"entitlements-dict",
               dictionary({{"com.apple.security.application-groups",
                            PropertyList(PropertyList::Value(
                                PropertyList::Array{text("a"), PropertyList(PropertyList::Value(true))}))},
                           {"com.apple.security.app-sandbox", PropertyList(PropertyList::Value(false))}})}}),
         {requirementOf(CodeSigner::otherCertificate)},
         {CodeSigner::otherCertificate, "TEAM1", "com.example.tool", {}, false},
         4},
        {"entitlements that are no dictionary",
         signedInformation({{"entitlements-dict", texts({"x"})}}),
         {requirementOf(CodeSigner::otherCertificate)},
         {CodeSigner::otherCertificate, "TEAM1", "com.example.tool", {}, none},
         4},
        {"a team that is no text",
         signedInformation({{"teamid", PropertyList(PropertyList::Value(true))}}),
         {requirementOf(CodeSigner::otherCertificate)},
         {CodeSigner::otherCertificate, none, "com.example.tool", groups, true},
         4},
    };
    for (const auto& c : cases) {
        // A new service per case, so the log starts empty and its size is the number of
        // requirements this case checked.
        auto service = std::make_shared<FakeService>();
        const RawPath bundle("/Applications/Tool.app");
        // Without information the table stays empty, and staticCode returns null for the bundle.
        if (c.information)
            service->bundles[bundle] = {*c.information, c.satisfied};
        CodeSignatureReader reader(service);
        // Compares the whole result, so a case also fails if a field it is not about changes, such
        // as the team or the sandbox value.
        EXPECT_EQ(reader.signingInfo(bundle), c.expected) << c.name;
        EXPECT_EQ(service->asked.size(), c.requirementsChecked) << c.name;
        // The questions must be the first rows of the table in their order. This matters because a
        // signature can satisfy several rows: one that fits both developer ID and the general row
        // gets the signer that comes first.
        for (size_t i = 0; i < service->asked.size(); ++i)
            EXPECT_EQ(service->asked[i], CodeSignatureReader::requirements[i].second)
                << c.name << " in order";
    }
}

TEST(CodeSignatureReader, TheDeveloperTeamIsVerified) {
    auto service = std::make_shared<FakeService>();
    const RawPath bundle("/Applications/Tool.app");
    // Only the developer ID row is satisfied, so the team is reported by a signature that passed a
    // check, not merely read from its information.
    service->bundles[bundle] = {signedInformation(), {requirementOf(CodeSigner::developerID)}};
    EXPECT_EQ(CodeSignatureReader(service).signingInfo(bundle).verifiedTeamIdentifier(), "TEAM1");
}

TEST(CodeSignatureReader, LinuxHasNoSignatures) {
    // The live reader trusts no signer, for any path.
    for (const char* path : {"/usr/bin/env", "/nonexistent/Tool.app", ""})
        EXPECT_EQ(CodeSignatureReader().signingInfo(RawPath(path)), CodeSigningInfo{}) << path;
}
