#pragma once
// The 26 categories every measured byte is placed in, with their titles, explanations
// and removal policies, and the tables of path patterns that assign them. There is one
// pattern table for each platform; the running platform's table is the one used.

#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstddef>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

enum class SpaceCategory {
    macOS,
    downloadedSystemAssets,
    osManaged,
    systemIndexes,
    documentVersions,
    systemServiceData,
    updateStaging,
    temporary,
    userCaches,
    logs,
    applications,
    appData,
    appContainers,
    developer,
    virtualMachines,
    aiModels,
    deviceBackups,
    mailMessages,
    documents,
    media,
    cloudStorage,
    trash,
    userLibraryOther,
    homeOther,
    libraryOther,
    other,
};

template <>
struct EnumNames<SpaceCategory> {
    static constexpr std::array<std::pair<SpaceCategory, std::string_view>, 26> values{{
        {SpaceCategory::macOS, "macOS"},
        {SpaceCategory::downloadedSystemAssets, "downloadedSystemAssets"},
        {SpaceCategory::osManaged, "osManaged"},
        {SpaceCategory::systemIndexes, "systemIndexes"},
        {SpaceCategory::documentVersions, "documentVersions"},
        {SpaceCategory::systemServiceData, "systemServiceData"},
        {SpaceCategory::updateStaging, "updateStaging"},
        {SpaceCategory::temporary, "temporary"},
        {SpaceCategory::userCaches, "userCaches"},
        {SpaceCategory::logs, "logs"},
        {SpaceCategory::applications, "applications"},
        {SpaceCategory::appData, "appData"},
        {SpaceCategory::appContainers, "appContainers"},
        {SpaceCategory::developer, "developer"},
        {SpaceCategory::virtualMachines, "virtualMachines"},
        {SpaceCategory::aiModels, "aiModels"},
        {SpaceCategory::deviceBackups, "deviceBackups"},
        {SpaceCategory::mailMessages, "mailMessages"},
        {SpaceCategory::documents, "documents"},
        {SpaceCategory::media, "media"},
        {SpaceCategory::cloudStorage, "cloudStorage"},
        {SpaceCategory::trash, "trash"},
        {SpaceCategory::userLibraryOther, "userLibraryOther"},
        {SpaceCategory::homeOther, "homeOther"},
        {SpaceCategory::libraryOther, "libraryOther"},
        {SpaceCategory::other, "other"},
    }};
};

/// Whether the user may remove a category's space, and with how much care.
enum class SpaceCategoryPolicy {
    protected_,         // space the system manages
    reviewRequired,     // needs the user's review item by item
    usuallyRebuildable, // apps or the system usually rebuild it
};

template <>
struct EnumNames<SpaceCategoryPolicy> {
    static constexpr std::array<std::pair<SpaceCategoryPolicy, std::string_view>, 3> values{{
        {SpaceCategoryPolicy::protected_, "protected"},
        {SpaceCategoryPolicy::reviewRequired, "reviewRequired"},
        {SpaceCategoryPolicy::usuallyRebuildable, "usuallyRebuildable"},
    }};
};

/// The constant texts and policy of one category. The original texts speak of
/// macOS; where one names a place or facility Linux lacks, the Linux
/// text beside it is what this platform shows (empty: the original text stands).
struct SpaceCategoryInfo {
    SpaceCategory category;
    std::string_view title;
    SpaceCategoryPolicy policy;
    std::string_view explanation;
    std::string_view linuxTitle;
    std::string_view linuxExplanation;
};

/// All 26 categories, in declaration order.
std::span<const SpaceCategoryInfo> spaceCategoryInfos();
const SpaceCategoryInfo& info(SpaceCategory category);

/// The texts the running platform shows.
std::string_view title(SpaceCategory category);
std::string_view explanation(SpaceCategory category);
SpaceCategoryPolicy policy(SpaceCategory category);

/// One row of a pattern table as constant data: a path relative to a volume's root,
/// components separated by "/", where "*" (only right after the homes folder) stands
/// for any one user's home folder.
struct SpaceCategoryPatternRow {
    std::string_view path;
    SpaceCategory category;
};

/// A pattern table and what its patterns are relative to.
struct SpaceCategoryTable {
    std::span<const SpaceCategoryPatternRow> rows;
    /// The folder that holds the home folders: "<homesFolder>/*" is any user's home.
    std::string_view homesFolder;
    /// Patterns found only at the root of the data volume, placed under `dataRoot`.
    std::span<const std::string_view> dataRootOnly;
    /// Where the data volume's root is mounted; empty when the platform has none.
    std::string_view dataRoot;
    /// Home folders outside `homesFolder` (Linux: the superuser's "root"): the rows for
    /// any user's home apply below each of them as well.
    std::span<const std::string_view> otherHomes;
};

struct SpaceCategoryRules {
    /// One row of the pattern table as a value.
    struct Pattern {
        std::string path;
        SpaceCategory category = SpaceCategory::other;

        bool operator==(const Pattern&) const = default;
    };

    /// The macOS table of 89 rows, relative to the startup volume group.
    static const SpaceCategoryTable& macOSTable();
    /// The same categories for the locations of a Linux system.
    static const SpaceCategoryTable& linuxTable();
    /// The table of the running platform.
    static const SpaceCategoryTable& platformTable();

    /// The rows of a table as values, in table order; each row for any user's home is
    /// followed by the same row below each of the table's other homes.
    static std::vector<Pattern> patterns(const SpaceCategoryTable& table);
    /// The same with `home` (an account's home folder) among the homes when it lies
    /// outside the homes' folder: the rows for any user's home apply below it, and the
    /// rest of it is its own files (`homeOther`), whatever folder of the system holds it
    /// (a guest's home under /tmp is the user's, not temporary files). A home that is or
    /// holds a location of the table (the root, "/var") adds nothing.
    static std::vector<Pattern> patterns(const SpaceCategoryTable& table, const RawPath& home);
    /// The running platform's patterns; built once.
    static const std::vector<Pattern>& patterns();
    /// The running platform's data-root-only pattern texts; built once.
    static const std::set<std::string, std::less<>>& dataRootOnly();
};

/// One display location per pattern row of the category, in table order: "~/…" for a
/// row below any home folder, else an absolute path. Empty for `other`.
std::vector<std::string> locations(SpaceCategory category, const SpaceCategoryTable& table);
std::vector<std::string> locations(SpaceCategory category);

/// One absolute path per pattern row of the category, in table order, with "any home
/// folder" resolved against `homeFolder`. Nothing is looked up on disk.
std::vector<RawPath> paths(SpaceCategory category, const RawPath& homeFolder,
                           const SpaceCategoryTable& table);
std::vector<RawPath> paths(SpaceCategory category, const RawPath& homeFolder);

} // namespace brevanto

template <>
struct std::hash<brevanto::SpaceCategoryRules::Pattern> {
    size_t operator()(const brevanto::SpaceCategoryRules::Pattern& p) const noexcept {
        return brevanto::hashValues(p.path, p.category);
    }
};
