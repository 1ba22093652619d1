#pragma once
// The ownership rules: a curated, versioned list that names, for known applications, the
// items they keep in the Library folders (on Linux the XDG folders) and in the home
// folder, says whether an item is shared with other software, and marks applications
// whose removal must go through the vendor's own procedure. The rows are a JSON file
// compiled into the library, one for each platform's layout; the program holds the
// schema, the loader and a strict validator. Rules are read in file order.

#include "AppInventory/LibraryLocations.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brevanto {

struct AppOwnershipRule {
    /// The base folder of an item.
    enum class Root {
        userApplicationSupport,
        userCaches,
        userPreferences,
        userLogs,
        userContainers,
        userGroupContainers,
        userLibrary,
        userHome,
        systemApplicationSupport,
        systemLibrary,
    };

    enum class Category {
        browser,
        communication,
        creative,
        developer,
        productivity,
        utility,
        security,
    };

    /// Whether a rule applies to an installed application.
    enum class Match {
        none,         // the rule does not name the application
        strong,       // it does, and the signature agrees
        teamMismatch, // it names its identifier, but none of the rule's teams signed it
    };

    /// One file or folder the application owns.
    struct Item {
        Root root = Root::userApplicationSupport;
        std::vector<std::string> components{}; // below the base folder, in order
        AssociatedItemKind kind = AssociatedItemKind::applicationSupport;
        std::optional<bool> shared{}; // other software uses it too; absent means false

        bool isShared() const { return shared.value_or(false); }
        /// The base folder of `root` in that layout, then each component as one component.
        ///
        /// | root | Library layout | XDG layout |
        /// |---|---|---|
        /// | userApplicationSupport | userLibrary/Application Support | $XDG_DATA_HOME |
        /// | userCaches | userLibrary/Caches | $XDG_CACHE_HOME |
        /// | userPreferences | userLibrary/Preferences | $XDG_CONFIG_HOME |
        /// | userLogs | userLibrary/Logs | $XDG_STATE_HOME |
        /// | userContainers | userLibrary/Containers | ~/.var/app |
        /// | userGroupContainers | userLibrary/Group Containers | ~/.var/app (no shared groups) |
        /// | userLibrary, userHome | userLibrary, home | the home, the home |
        /// | systemApplicationSupport | systemLibrary/Application Support | /var/lib |
        /// | systemLibrary | systemLibrary | /etc |
        RawPath path(const LibraryLocations& locations) const;

        bool operator==(const Item&) const = default;
    };

    std::string id{};
    std::int64_t version = 1;
    std::string name{};
    Category category = Category::utility;
    std::vector<std::string> bundleIdentifiers{}; // the first names the application in leftovers
    std::vector<std::string> teamIdentifiers{};   // empty: any signature
    /// Other names a desktop knows the application by, where applications carry no bundle
    /// identifier: desktop-file ids without ".desktop", window classes (StartupWMClass),
    /// package names and program names ("firefox-esr", "code"). Compared without regard
    /// to letter case; empty for most rules of the Library layout.
    std::vector<std::string> names{};
    std::vector<Item> items{};
    std::optional<std::string> vendorWorkflow{}; // what to do instead of moving it
    std::string evidence{};

    /// `none` unless the application's identifier is among the rule's or one of its
    /// `desktopNames` is among the rule's `names`; then `strong` when the rule names no team
    /// or a certificate vouches for one of them; else `teamMismatch`.
    Match match(const InstalledApplication& application) const;
    /// Whether one of `names` is one of the rule's, letter case aside (`names` lower-cased).
    bool isNamedBy(const std::set<std::string, std::less<>>& names) const;

    /// The names a desktop knows an application by, lower-cased: the desktop-file ids of
    /// its entries without ".desktop", their window classes, its package (without the
    /// architecture) and its program's file name.
    static std::set<std::string, std::less<>> desktopNames(const InstalledApplication& application);
    /// A package identifier's name, lower-cased and without its architecture ("libc6:amd64"
    /// is "libc6").
    static std::string packageName(std::string_view packageIdentifier);

    bool operator==(const AppOwnershipRule&) const = default;
};

struct AppOwnershipRuleSet {
    static constexpr std::int64_t supportedSchemaVersion = 1;

    /// The Library folders an item of the user's or the system's Library may not name
    /// first: personal data, and the folders that have roots of their own.
    static constexpr std::array<std::string_view, 20> forbiddenLibraryFolders{
        "Keychains",           "Mail",         "Messages",    "Safari",
        "Mobile Documents",    "CloudStorage", "Photos",      "Calendars",
        "Application Support", "Caches",       "Preferences", "Containers",
        "Group Containers",    "Logs",         "Accounts",    "Cookies",
        "IdentityServices",    "Passes",       "Reminders",   "Notes"};
    /// The same for the XDG layout, where the user's Library is the home: the base
    /// folders themselves, the keys and the sandboxes' folders.
    static constexpr std::array<std::string_view, 7> forbiddenHomeFolders{
        ".config", ".local", ".cache", ".var", ".ssh", ".gnupg", "snap"};

    /// Why a rule set is refused; `description()` is the text the user sees.
    struct ValidationError {
        struct UnsupportedSchema {
            std::int64_t schemaVersion;
            bool operator==(const UnsupportedSchema&) const = default;
        };
        struct DuplicateID {
            std::string id;
            bool operator==(const DuplicateID&) const = default;
        };
        struct Invalid {
            std::string rule;
            std::string reason;
            bool operator==(const Invalid&) const = default;
        };

        std::variant<UnsupportedSchema, DuplicateID, Invalid> value;

        static ValidationError unsupportedSchema(std::int64_t version) {
            return {UnsupportedSchema{version}};
        }
        static ValidationError duplicateID(std::string id) { return {DuplicateID{std::move(id)}}; }
        static ValidationError invalid(std::string rule, std::string reason) {
            return {Invalid{std::move(rule), std::move(reason)}};
        }
        std::string description() const;
        bool operator==(const ValidationError&) const = default;
    };

    /// Why the shipped rules could not be had: a file that does not decode, or one that
    /// fails validation.
    struct LoadError {
        std::variant<JsonError, ValidationError> value;
        std::string description() const;
        bool operator==(const LoadError&) const = default;
    };

    std::int64_t schemaVersion = supportedSchemaVersion;
    std::vector<AppOwnershipRule> rules{};

    /// The first problem of the set, rules and items in file order, for rules written for
    /// `layout`; nothing when it is valid. The set is not changed.
    std::expected<void, ValidationError>
    validate(LibraryLocations::Layout layout = LibraryLocations::Layout::library) const;

    /// Decodes and validates a rule file written for `layout`.
    static std::expected<AppOwnershipRuleSet, LoadError> load(std::string_view json,
                                                              LibraryLocations::Layout layout);
    /// The rules compiled in for the running platform's layout.
    static std::expected<AppOwnershipRuleSet, LoadError> bundled();
    /// The rules of the Library layout ("app-ownership-rules.json").
    static std::expected<AppOwnershipRuleSet, LoadError> bundledLibrary();
    /// The rules of the XDG layout ("app-ownership-rules-linux.json").
    static std::expected<AppOwnershipRuleSet, LoadError> bundledXdg();
    /// What `bundled*` load a resource's bytes with; empty bytes are a missing file.
    static std::expected<AppOwnershipRuleSet, LoadError> loadResource(std::string_view bytes,
                                                                      LibraryLocations::Layout layout);

    bool operator==(const AppOwnershipRuleSet&) const = default;
};

template <>
struct EnumNames<AppOwnershipRule::Root> {
    using R = AppOwnershipRule::Root;
    static constexpr std::array<std::pair<R, std::string_view>, 10> values{{
        {R::userApplicationSupport, "userApplicationSupport"},
        {R::userCaches, "userCaches"},
        {R::userPreferences, "userPreferences"},
        {R::userLogs, "userLogs"},
        {R::userContainers, "userContainers"},
        {R::userGroupContainers, "userGroupContainers"},
        {R::userLibrary, "userLibrary"},
        {R::userHome, "userHome"},
        {R::systemApplicationSupport, "systemApplicationSupport"},
        {R::systemLibrary, "systemLibrary"},
    }};
};

template <>
struct EnumNames<AppOwnershipRule::Category> {
    using C = AppOwnershipRule::Category;
    static constexpr std::array<std::pair<C, std::string_view>, 7> values{{
        {C::browser, "browser"},
        {C::communication, "communication"},
        {C::creative, "creative"},
        {C::developer, "developer"},
        {C::productivity, "productivity"},
        {C::utility, "utility"},
        {C::security, "security"},
    }};
};

// JSON forms: the members are the field names; "vendorWorkflow" and "shared" may be
// missing and are left out when absent; every other member is required.
void to_json(Json& j, const AppOwnershipRule::Item& value);
void from_json(const Json& j, AppOwnershipRule::Item& value);
void to_json(Json& j, const AppOwnershipRule& value);
void from_json(const Json& j, AppOwnershipRule& value);
void to_json(Json& j, const AppOwnershipRuleSet& value);
void from_json(const Json& j, AppOwnershipRuleSet& value);

} // namespace brevanto

template <>
struct std::hash<brevanto::AppOwnershipRule::Item> {
    size_t operator()(const brevanto::AppOwnershipRule::Item& i) const noexcept {
        return brevanto::hashValues(i.root, i.components, i.kind, i.shared);
    }
};
template <>
struct std::hash<brevanto::AppOwnershipRule> {
    size_t operator()(const brevanto::AppOwnershipRule& r) const noexcept {
        return brevanto::hashValues(r.id, r.version, r.name, r.category, r.bundleIdentifiers,
                                    r.teamIdentifiers, r.names, r.items, r.vendorWorkflow, r.evidence);
    }
};
template <>
struct std::hash<brevanto::AppOwnershipRuleSet> {
    size_t operator()(const brevanto::AppOwnershipRuleSet& s) const noexcept {
        return brevanto::hashValues(s.schemaVersion, s.rules);
    }
};
