// Every cleanup rule that the attribution tables and the System Data catalogue of one
// layout name is a rule that layout ships, at the place the table gives it: a suggested
// cleanup never points at no rule, nor at a rule elsewhere. (The providers' advice names
// its rules in text, checked beside the providers.)

#include "CleanupEngine/CleanupRuleSet.h"
#include "StorageAccounting/StorageAttributionResolver.h"
#include "StorageAccounting/SystemDataClassifier.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace brevanto {
namespace {

namespace Resolver = StorageAttributionResolver;

/// A home-relative place as folded components joined with "/".
std::string foldedKey(std::string_view path) {
    std::string key;
    for (size_t start = 0; start <= path.size();) {
        size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            key += (key.empty() ? "" : "/") + Resolver::canonicalFold(path.substr(start, slash - start));
        start = slash + 1;
    }
    return key;
}

std::string joined(std::span<const std::string_view> components) {
    std::string path;
    for (std::string_view component : components)
        path += (path.empty() ? "" : "/") + std::string(component);
    return path;
}

TEST(NamedRules, EveryRuleTheTablesNameIsShippedWhereTheyNameIt) {
    struct Layout {
        const char* name;
        const Resolver::Tables& tables;
        std::span<const SystemDataLocation> catalogue;
        std::expected<std::vector<CleanupRule>, CleanupRuleSet::LoadError> rules;
    } layouts[] = {
        {"darwin", Resolver::darwinTables(), SystemDataClassifier::darwinCatalog(),
         CleanupRuleSet::bundledDarwin()},
        {"linux", Resolver::linuxTables(), SystemDataClassifier::linuxCatalog(),
         CleanupRuleSet::bundledLinux()},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(layout.rules) << layout.rules.error().description();
        std::map<std::string, const CleanupRule*, std::less<>> shipped;
        for (const CleanupRule& rule : *layout.rules)
            shipped.emplace(rule.id, &rule);
        // The rule exists, and its location is the folder the table names it for.
        auto at = [&](std::string_view id, std::string_view place) -> const CleanupRule* {
            auto found = shipped.find(id);
            EXPECT_NE(found, shipped.end()) << "no rule " << id;
            if (found == shipped.end())
                return nullptr;
            const CleanupRule* rule = found->second;
            std::string location;
            for (const std::string& component : rule->relativeComponents)
                location += (location.empty() ? "" : "/") + component;
            EXPECT_EQ(foldedKey(location), foldedKey(place)) << id;
            return rule;
        };

        const Resolver::Tables& tables = layout.tables;
        for (const Resolver::RootRule& row : tables.browserRuleIDs)
            at(row.ruleID, row.root);
        for (const Resolver::ElectronRuleRow& row : tables.electronRuleFolders)
            if (const CleanupRule* rule = at(row.ruleID, row.root)) {
                EXPECT_EQ(rule->includedNames,
                          std::vector<std::string>(row.folderNames.begin(), row.folderNames.end()))
                    << row.ruleID;
            }
        const std::string caches = joined(tables.userCaches);
        at(tables.userCachesRule, caches);
        for (const Resolver::CacheFallbackRule& row : tables.cacheFallbackRules)
            at(row.ruleID, caches + "/" + std::string(row.name));
        if (!tables.userLogs.empty())
            at(tables.userLogsRule, joined(tables.userLogs));

        for (const SystemDataLocation& row : layout.catalogue) {
            std::optional<std::string> id = row.cleanupRuleID();
            if (!id)
                continue;
            std::string_view place = row.path;
            for (std::string_view home : {"Users/*/", "~/"})
                if (place.starts_with(home))
                    place.remove_prefix(home.size());
            if (const CleanupRule* rule = at(*id, place)) {
                EXPECT_EQ(rule->risk, row.basis.risk) << *id;
            }
        }
    }
}

} // namespace
} // namespace brevanto
