/*
 * Gives content types and confidence levels their display titles, and builds, writes and reads the
 * attribution of a single path. One constant table holds a title and a personal data mark for each
 * content type, and both lookups go through the same row search. The constructor asks that table
 * for the mark when its caller gives none, while reading from JSON bypasses the constructor and
 * takes every field as stored.
 */
#include "StorageDomain/StorageAttribution.h"

#include "StorageDomain/SystemDataTitles.h"

namespace brevanto {

namespace {

// Title and personal data mark sit in one row, so a new content type gets both in a single place.
struct ContentTypeRow {
    StorageContentType type;
    std::string_view title;
    bool containsPersonalData;
};

// The size must equal the number of rows: a larger one would add blank rows at the end, and
// `rowOf` falls back on the last row. For the same reason `unknown` has to stay last.
constexpr std::array<ContentTypeRow, 18> contentTypeRows{{
    {StorageContentType::browserCache, "Browser cache", false},
    {StorageContentType::applicationCache, "Application cache", false},
    {StorageContentType::generatedCode, "Generated code cache", false},
    {StorageContentType::shaderCache, "Shader cache", false},
    {StorageContentType::buildArtifact, "Build artifact", false},
    {StorageContentType::downloadedDependency, "Downloaded dependency", false},
    {StorageContentType::temporaryFile, "Temporary file", false},
    {StorageContentType::diagnosticLog, "Diagnostic log", false},
    {StorageContentType::applicationDatabase, "Application database", true},
    {StorageContentType::applicationPreferences, "Application preferences", true},
    {StorageContentType::personalDocument, "Personal document", true},
    {StorageContentType::offlineMedia, "Offline media", true},
    {StorageContentType::localModel, "Local model", false},
    {StorageContentType::backup, "Backup", true},
    {StorageContentType::credential, "Credential", true},
    {StorageContentType::sharedContainer, "Shared container", false},
    {StorageContentType::systemManaged, "System-managed", false},
    {StorageContentType::unknown, "Unknown", false},
}};

// Searches by value rather than by index, so the order of the rows need not follow the enum, apart
// from the last one.
const ContentTypeRow& rowOf(StorageContentType type) {
    for (const auto& row : contentTypeRows)
        if (row.type == type)
            return row;
    // Reached for a value that has no row; it then reads as "Unknown" with no personal data.
    return contentTypeRows.back();
}

constexpr std::array<TitleRow<AttributionConfidence>, 4> attributionConfidenceTitles{{
    {AttributionConfidence::strong, "Strong"},
    {AttributionConfidence::moderate, "Moderate"},
    {AttributionConfidence::weak, "Weak"},
    {AttributionConfidence::unknown, "Unknown"},
}};

} // namespace

std::string_view title(StorageContentType type) {
    return rowOf(type).title;
}
// Judges the kind alone, not the files at a location: `credential` gives true, while
// `sharedContainer` and `unknown` give false.
bool containsPersonalData(StorageContentType type) {
    return rowOf(type).containsPersonalData;
}
std::string_view title(AttributionConfidence confidence) {
    return platformTitle(attributionConfidenceTitles, confidence);
}

// The parameters hide both the members and the free function of the same name, so the default mark
// needs the `brevanto::` qualifier to reach the function. With `backup` and no mark given the
// result is true; with `backup` and an explicit false it stays false.
StorageAttribution::StorageAttribution(RawPath path, std::optional<std::string> ownerBundleIdentifier,
                                       std::optional<std::string> ownerDisplayName,
                                       StorageContentType storageType,
                                       AttributionConfidence ownershipConfidence,
                                       std::optional<std::string> cleanupRuleID, bool isShared,
                                       std::optional<bool> isInUse, std::optional<bool> containsPersonalData,
                                       std::string explanation,
                                       std::optional<std::string> removalConsequences)
    : path(std::move(path))
    , ownerBundleIdentifier(std::move(ownerBundleIdentifier))
    , ownerDisplayName(std::move(ownerDisplayName))
    , storageType(storageType)
    , ownershipConfidence(ownershipConfidence)
    , cleanupRuleID(std::move(cleanupRuleID))
    , isShared(isShared)
    , isInUse(isInUse)
    , containsPersonalData(containsPersonalData.value_or(brevanto::containsPersonalData(storageType)))
    , explanation(std::move(explanation))
    , removalConsequences(std::move(removalConsequences)) {}

// The keys are the stored form and must match those in `from_json` letter for letter.
void to_json(Json& j, const StorageAttribution& a) {
    j = Json::object();
    json::put(j, "path", a.path);
    json::put(j, "ownerBundleIdentifier", a.ownerBundleIdentifier);
    json::put(j, "ownerDisplayName", a.ownerDisplayName);
    json::put(j, "storageType", a.storageType);
    json::put(j, "ownershipConfidence", a.ownershipConfidence);
    json::put(j, "cleanupRuleID", a.cleanupRuleID);
    json::put(j, "isShared", a.isShared);
    json::put(j, "isInUse", a.isInUse);
    json::put(j, "containsPersonalData", a.containsPersonalData);
    json::put(j, "explanation", a.explanation);
    json::put(j, "removalConsequences", a.removalConsequences);
}

// The stored mark is read as it stands; it is never derived again from the type.
void from_json(const Json& j, StorageAttribution& a) {
    // Members declared `std::optional` are read with `json::optional`, the others with
    // `json::require`; a new field should follow the same split. Fields are filled one by one, so
    // a read that throws halfway leaves the earlier ones already replaced.
    json::require(j, "path", a.path);
    json::optional(j, "ownerBundleIdentifier", a.ownerBundleIdentifier);
    json::optional(j, "ownerDisplayName", a.ownerDisplayName);
    json::require(j, "storageType", a.storageType);
    json::require(j, "ownershipConfidence", a.ownershipConfidence);
    json::optional(j, "cleanupRuleID", a.cleanupRuleID);
    json::require(j, "isShared", a.isShared);
    json::optional(j, "isInUse", a.isInUse);
    json::require(j, "containsPersonalData", a.containsPersonalData);
    json::require(j, "explanation", a.explanation);
    json::optional(j, "removalConsequences", a.removalConsequences);
}

} // namespace brevanto
