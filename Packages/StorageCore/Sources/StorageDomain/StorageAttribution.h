#pragma once
// Who owns a location on disk and what it holds: the kind of content, how sure the
// ownership is, an application's claim on a path, and the attribution of one path.

#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brevanto {

/// The kind of data a location holds.
enum class StorageContentType {
    browserCache,
    applicationCache,
    generatedCode,
    shaderCache,
    buildArtifact,
    downloadedDependency,
    temporaryFile,
    diagnosticLog,
    applicationDatabase,
    applicationPreferences,
    personalDocument,
    offlineMedia,
    localModel,
    backup,
    credential,
    sharedContainer,
    systemManaged,
    unknown,
};

template <>
struct EnumNames<StorageContentType> {
    static constexpr std::array<std::pair<StorageContentType, std::string_view>, 18> values{{
        {StorageContentType::browserCache, "browserCache"},
        {StorageContentType::applicationCache, "applicationCache"},
        {StorageContentType::generatedCode, "generatedCode"},
        {StorageContentType::shaderCache, "shaderCache"},
        {StorageContentType::buildArtifact, "buildArtifact"},
        {StorageContentType::downloadedDependency, "downloadedDependency"},
        {StorageContentType::temporaryFile, "temporaryFile"},
        {StorageContentType::diagnosticLog, "diagnosticLog"},
        {StorageContentType::applicationDatabase, "applicationDatabase"},
        {StorageContentType::applicationPreferences, "applicationPreferences"},
        {StorageContentType::personalDocument, "personalDocument"},
        {StorageContentType::offlineMedia, "offlineMedia"},
        {StorageContentType::localModel, "localModel"},
        {StorageContentType::backup, "backup"},
        {StorageContentType::credential, "credential"},
        {StorageContentType::sharedContainer, "sharedContainer"},
        {StorageContentType::systemManaged, "systemManaged"},
        {StorageContentType::unknown, "unknown"},
    }};
};

std::string_view title(StorageContentType type);
/// True for the kinds that may hold the user's own data.
bool containsPersonalData(StorageContentType type);

/// How sure an ownership is.
enum class AttributionConfidence {
    strong,
    moderate,
    weak,
    unknown,
};

template <>
struct EnumNames<AttributionConfidence> {
    static constexpr std::array<std::pair<AttributionConfidence, std::string_view>, 4> values{{
        {AttributionConfidence::strong, "strong"},
        {AttributionConfidence::moderate, "moderate"},
        {AttributionConfidence::weak, "weak"},
        {AttributionConfidence::unknown, "unknown"},
    }};
};

std::string_view title(AttributionConfidence confidence);

/// One application's claim that it owns a path. No JSON form.
struct OwnedStorageClaim {
    RawPath path{};
    std::optional<std::string> ownerBundleIdentifier{};
    std::string ownerDisplayName{};
    bool isShared = false;
    bool isRunning = false;
    std::string evidence{};
    bool isCache = false;

    bool operator==(const OwnedStorageClaim&) const = default;
};

/// What is known of one location: who owns it and what it holds.
struct StorageAttribution {
    RawPath path{};
    std::optional<std::string> ownerBundleIdentifier{};
    std::optional<std::string> ownerDisplayName{};
    StorageContentType storageType = StorageContentType::unknown;
    AttributionConfidence ownershipConfidence = AttributionConfidence::unknown;
    std::optional<std::string> cleanupRuleID{};
    bool isShared = false;
    std::optional<bool> isInUse{};
    bool containsPersonalData = false;
    std::string explanation{};
    std::optional<std::string> removalConsequences{};

    StorageAttribution() = default;
    /// Without a `containsPersonalData` argument the mark follows `storageType`; a given
    /// mark is kept as it is. Changing `storageType` later does not recompute it.
    StorageAttribution(RawPath path, std::optional<std::string> ownerBundleIdentifier,
                       std::optional<std::string> ownerDisplayName, StorageContentType storageType,
                       AttributionConfidence ownershipConfidence, std::optional<std::string> cleanupRuleID,
                       bool isShared, std::optional<bool> isInUse, std::optional<bool> containsPersonalData,
                       std::string explanation, std::optional<std::string> removalConsequences);

    bool operator==(const StorageAttribution&) const = default;
};

void to_json(Json& j, const StorageAttribution& attribution);
void from_json(const Json& j, StorageAttribution& attribution);

} // namespace brevanto

template <>
struct std::hash<brevanto::OwnedStorageClaim> {
    size_t operator()(const brevanto::OwnedStorageClaim& c) const noexcept {
        return brevanto::hashValues(c.path, c.ownerBundleIdentifier, c.ownerDisplayName, c.isShared,
                                    c.isRunning, c.evidence, c.isCache);
    }
};
template <>
struct std::hash<brevanto::StorageAttribution> {
    size_t operator()(const brevanto::StorageAttribution& a) const noexcept {
        return brevanto::hashValues(a.path, a.ownerBundleIdentifier, a.ownerDisplayName, a.storageType,
                                    a.ownershipConfidence, a.cleanupRuleID, a.isShared, a.isInUse,
                                    a.containsPersonalData, a.explanation, a.removalConsequences);
    }
};
