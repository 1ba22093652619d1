/*
 * Reads the rules that tie files in known folders to applications, checks them and matches them
 * against an installed application. `bundled` picks the platform's rule file, `load` decodes the
 * JSON and then validates the whole set, and one bad rule refuses all of it. `match` then says how
 * well a rule fits an application, and `Item::path` turns an item into a place on disk. Neither of
 * these checks the rule again, so a set should come through `load` or `validate` first.
 */
#include "AppInventory/AppOwnershipRules.h"

#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/EmbeddedResources.h"
#include "AppInventory/PlainText.h"

#include <algorithm>
#include <unordered_set>

namespace brevanto {

namespace {

using Root = AppOwnershipRule::Root;
using Layout = LibraryLocations::Layout;

// Maps a rule's root to a folder, by the XDG folders when the locations have them and by the
// Library folder names otherwise. Both switches go without a default, which lets a compiler warn
// when a new root is not handled.
RawPath baseFolder(Root root, const LibraryLocations& l) {
    if (l.xdg) {
        const XdgFolders& x = *l.xdg;
        switch (root) {
        case Root::userApplicationSupport:
            return x.dataHome;
        case Root::userCaches:
            return x.cacheHome;
        case Root::userPreferences:
            return x.configHome;
        case Root::userLogs:
            return x.stateHome;
        case Root::userContainers:
        case Root::userGroupContainers: // sandboxes share no group folders here
            return l.containers();
        case Root::userLibrary:
            return l.userLibrary;
        case Root::userHome:
            return l.home;
        case Root::systemApplicationSupport:
            return LibraryLocations::systemApplicationSupport();
        case Root::systemLibrary:
            return l.systemLibrary;
        }
    }
    switch (root) {
    case Root::userApplicationSupport:
        return l.userLibrary.appending("Application Support");
    case Root::userCaches:
        return l.userLibrary.appending("Caches");
    case Root::userPreferences:
        return l.userLibrary.appending("Preferences");
    case Root::userLogs:
        return l.userLibrary.appending("Logs");
    case Root::userContainers:
        return l.userLibrary.appending("Containers");
    case Root::userGroupContainers:
        return l.userLibrary.appending("Group Containers");
    case Root::userLibrary:
        return l.userLibrary;
    case Root::userHome:
        return l.home;
    case Root::systemApplicationSupport:
        return l.systemLibrary.appending("Application Support");
    case Root::systemLibrary:
        return l.systemLibrary;
    }
    // Reached only by a value outside the roots listed above.
    return l.userLibrary;
}

// Accepts "foo-2-bar" and refuses "-foo", "foo--bar" and "foo-". Starting as if a hyphen had come
// before refuses a leading one by the same test as a double one; the final return refuses a
// trailing one and the empty id.
bool isLowerCaseWordsWithHyphens(std::string_view id) {
    bool previousHyphen = true; // nothing before the first word
    for (char c : id) {
        const bool hyphen = c == '-';
        if (!hyphen && !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
        if (hyphen && previousHyphen)
            return false;
        previousHyphen = hyphen;
    }
    return !id.empty() && !previousHyphen;
}

bool isTeamIdentifier(std::string_view team) {
    return team.size() == 10 && std::all_of(team.begin(), team.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Keeps an item inside its root: a component cannot climb with "..", hold a separator or wildcard,
// or start with "~". The explicit length 4 makes the NUL part of the searched set; without it the
// view would end before the NUL. Spaces are allowed.
bool isPlainComponent(std::string_view component) {
    return !component.empty() && component != "." && component != ".." && !component.starts_with('~') &&
           component.find_first_of(std::string_view("/*?\0", 4)) == std::string_view::npos;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// Why a rule is refused; nothing when it passes.
std::optional<std::string> problem(const AppOwnershipRule& rule, Layout layout) {
    using Set = AppOwnershipRuleSet;
    // The checks run in a fixed order and the first failure is the one reported, so a rule with
    // several mistakes shows them one at a time.
    if (!isLowerCaseWordsWithHyphens(rule.id))
        return "id must be lowercase words joined by hyphens";
    if (rule.version <= 0)
        return "version must be at least 1";
    if (rule.name.empty() || rule.evidence.empty())
        return "name and evidence are required";
    // An identifier has to come back unchanged from `bundleIdentifier`, because `match` compares
    // it exactly.
    if (rule.bundleIdentifiers.empty() ||
        !std::all_of(rule.bundleIdentifiers.begin(), rule.bundleIdentifiers.end(),
                     [](const std::string& id) { return BundleDiscovery::bundleIdentifier(id) == id; }))
        return "needs valid bundle identifiers";
    // An empty list passes; `match` then asks for no team at all.
    if (!std::all_of(rule.teamIdentifiers.begin(), rule.teamIdentifiers.end(),
                     [](const std::string& team) { return isTeamIdentifier(team); }))
        return "team identifiers are 10 uppercase letters or digits";
    // Upper case is allowed here, since `isNamedBy` lowers the names before it compares. The
    // length 3 again counts the NUL in.
    if (!std::all_of(rule.names.begin(), rule.names.end(), [](const std::string& name) {
            return !name.empty() && name.size() <= 255 &&
                   name.find_first_of(std::string_view("/\0 ", 3)) == std::string::npos;
        }))
        return "names are single words without a folder";
    // A rule may claim no files at all if it names a vendor workflow.
    if (rule.items.empty() && !rule.vendorWorkflow)
        return "needs items or a vendor workflow";
    for (const AppOwnershipRule::Item& item : rule.items) {
        if (item.components.empty())
            return "an item needs path components";
        for (const std::string& component : item.components)
            if (!isPlainComponent(component))
                return "invalid path component \u201C" + component + "\u201D";
        if (item.kind == AssociatedItemKind::bundle || item.kind == AssociatedItemKind::installedByPackage)
            return "rules cannot claim bundles or package items";
        const std::string_view first = item.components.front();
        // Items right under a library root need two components or more: {"Foo"} is refused,
        // {"Foo", "Bar"} passes unless "Foo" is on the forbidden list. A rule can therefore not
        // claim a whole top folder.
        if (item.root == Root::userLibrary || item.root == Root::systemLibrary) {
            // The library layout checks both roots against one list. Under XDG the user root has a
            // list of its own, and the system root is held only to the two components.
            const bool forbidden = layout == Layout::library ? contains(Set::forbiddenLibraryFolders, first)
                                   : item.root == Root::userLibrary
                                       ? contains(Set::forbiddenHomeFolders, first)
                                       : false;
            if (item.components.size() < 2 || forbidden)
                return "library items must name a specific folder";
        }
        // One component is enough here, such as ".foo". "." and ".." also start with a dot but
        // were refused by the component check above.
        if (item.root == Root::userHome && !first.starts_with('.'))
            return "home items must be dot-folders";
    }
    return std::nullopt;
}

} // namespace

// Appends the components in order without looking at them: `userCaches` with {"Foo", "Bar"} gives
// Caches/Foo/Bar under the user library when there are no XDG folders.
RawPath AppOwnershipRule::Item::path(const LibraryLocations& locations) const {
    RawPath path = baseFolder(root, locations);
    for (const std::string& component : components)
        path = path.appending(component);
    return path;
}

// Collects the lowercased names an application can be known by; the set drops duplicates. Without
// a desktop entry only the executable name remains, so such an application can still match by
// name.
std::set<std::string, std::less<>> AppOwnershipRule::desktopNames(const InstalledApplication& app) {
    std::set<std::string, std::less<>> names;
    auto add = [&](std::string_view name) {
        if (!name.empty())
            names.insert(PlainText::lowered(name));
    };
    // Cuts the 8 characters of ".desktop", so "org.foo.Bar.desktop" becomes "org.foo.bar". A file
    // with another ending adds nothing.
    auto addEntry = [&](std::string_view file) {
        if (file.ends_with(".desktop"))
            add(file.substr(0, file.size() - 8));
    };
    if (app.desktop) {
        addEntry(app.desktop->desktopID);
        for (const std::string& windowClass : app.desktop->windowClasses)
            add(windowClass);
        if (app.desktop->package)
            add(packageName(*app.desktop->package));
        // Nested bundles count only for an application with a desktop entry, and only those whose
        // file is itself a desktop entry.
        for (const NestedBundle& nested : app.nestedBundles)
            addEntry(nested.path.lastComponent());
    }
    if (app.executableName)
        add(*app.executableName);
    return names;
}

// Drops what follows the first colon: "libfoo:amd64" becomes "libfoo". Without a colon `find`
// gives npos and the whole identifier stays.
std::string AppOwnershipRule::packageName(std::string_view identifier) {
    return PlainText::lowered(identifier.substr(0, identifier.find(':')));
}

// The set must already be in lower case, as `desktopNames` returns it; only the rule's own names
// are lowered here.
bool AppOwnershipRule::isNamedBy(const std::set<std::string, std::less<>>& lowered) const {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return lowered.contains(PlainText::lowered(name)); });
}

// The application must first fit by identifier or by name; the team then decides between a strong
// match and a mismatch.
AppOwnershipRule::Match AppOwnershipRule::match(const InstalledApplication& application) const {
    const bool byIdentifier =
        application.bundleIdentifier && std::find(bundleIdentifiers.begin(), bundleIdentifiers.end(),
                                                  *application.bundleIdentifier) != bundleIdentifiers.end();
    // Names are gathered only when the identifier did not match and the rule has names to compare.
    if (!byIdentifier && (names.empty() || !isNamedBy(desktopNames(application))))
        return Match::none;
    if (teamIdentifiers.empty())
        return Match::strong;
    // Only a verified team counts. If the rule lists teams, an application without signing data,
    // or without a verified team, ends as `teamMismatch`, even when its identifier fits.
    std::optional<std::string> team =
        application.signing ? application.signing->verifiedTeamIdentifier() : std::nullopt;
    if (team && std::find(teamIdentifiers.begin(), teamIdentifiers.end(), *team) != teamIdentifiers.end())
        return Match::strong;
    return Match::teamMismatch;
}

std::string AppOwnershipRuleSet::ValidationError::description() const {
    if (const auto* e = std::get_if<UnsupportedSchema>(&value))
        return "Unsupported rule schema version " + std::to_string(e->schemaVersion) + ".";
    if (const auto* e = std::get_if<DuplicateID>(&value))
        return "Two rules have the id " + e->id + ".";
    // `Invalid` is taken as the one alternative left; `std::get` throws if the variant holds
    // anything else.
    const auto& e = std::get<Invalid>(value);
    return "Rule " + e.rule + ": " + e.reason;
}

std::string AppOwnershipRuleSet::LoadError::description() const {
    if (const auto* e = std::get_if<JsonError>(&value))
        return e->message;
    return std::get<ValidationError>(value).description();
}

// Stops at the first problem. The schema version comes first, so rules of another schema are not
// judged by these checks, and a repeated id is reported before the second rule's other mistakes.
std::expected<void, AppOwnershipRuleSet::ValidationError> AppOwnershipRuleSet::validate(Layout layout) const {
    if (schemaVersion != supportedSchemaVersion)
        return std::unexpected(ValidationError::unsupportedSchema(schemaVersion));
    std::unordered_set<std::string> seen;
    for (const AppOwnershipRule& rule : rules) {
        if (!seen.insert(rule.id).second)
            return std::unexpected(ValidationError::duplicateID(rule.id));
        if (std::optional<std::string> reason = problem(rule, layout))
            return std::unexpected(ValidationError::invalid(rule.id, std::move(*reason)));
    }
    return {};
}

// Decoding comes before the version check, so a file of another schema whose fields do not decode
// is reported as a JSON error, not as an unsupported version.
std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError>
AppOwnershipRuleSet::load(std::string_view json, Layout layout) {
    std::expected<AppOwnershipRuleSet, JsonError> decoded = decodeJson<AppOwnershipRuleSet>(json);
    if (!decoded)
        return std::unexpected(LoadError{decoded.error()});
    if (std::expected<void, ValidationError> valid = decoded->validate(layout); !valid)
        return std::unexpected(LoadError{valid.error()});
    return std::move(*decoded);
}

std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError>
AppOwnershipRuleSet::loadResource(std::string_view bytes, Layout layout) {
    // Gives empty input a clear message, "Rule -: the bundled rule file is missing", instead of a
    // parse error. The "-" stands where a rule id would.
    if (bytes.empty())
        return std::unexpected(LoadError{ValidationError::invalid("-", "the bundled rule file is missing")});
    return load(bytes, layout);
}

// File and layout are chosen together, because the layout decides which folders a rule may not
// claim. Both loaders are built on every platform, so either file can be checked anywhere.
std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError> AppOwnershipRuleSet::bundled() {
#ifdef __linux__
    return bundledXdg();
#else
    return bundledLibrary();
#endif
}

std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError> AppOwnershipRuleSet::bundledLibrary() {
    return loadResource(appInventoryResource("app-ownership-rules.json"), Layout::library);
}

std::expected<AppOwnershipRuleSet, AppOwnershipRuleSet::LoadError> AppOwnershipRuleSet::bundledXdg() {
    return loadResource(appInventoryResource("app-ownership-rules-linux.json"), Layout::xdg);
}

// MARK: JSON forms

void to_json(Json& j, const AppOwnershipRule::Item& value) {
    j = Json::object();
    json::put(j, "root", value.root);
    json::put(j, "components", value.components);
    json::put(j, "kind", value.kind);
    json::put(j, "shared", value.shared);
}

void from_json(const Json& j, AppOwnershipRule::Item& value) {
    json::require(j, "root", value.root);
    json::require(j, "components", value.components);
    json::require(j, "kind", value.kind);
    json::optional(j, "shared", value.shared);
}

void to_json(Json& j, const AppOwnershipRule& value) {
    j = Json::object();
    json::put(j, "id", value.id);
    json::put(j, "version", value.version);
    json::put(j, "name", value.name);
    json::put(j, "category", value.category);
    json::put(j, "bundleIdentifiers", value.bundleIdentifiers);
    json::put(j, "teamIdentifiers", value.teamIdentifiers);
    // An empty list is left out of the JSON, and reading accepts the missing key, so a rule
    // without names survives a round trip.
    if (!value.names.empty())
        json::put(j, "names", value.names);
    json::put(j, "items", value.items);
    json::put(j, "vendorWorkflow", value.vendorWorkflow);
    json::put(j, "evidence", value.evidence);
}

void from_json(const Json& j, AppOwnershipRule& value) {
    json::require(j, "id", value.id);
    json::require(j, "version", value.version);
    json::require(j, "name", value.name);
    json::require(j, "category", value.category);
    json::require(j, "bundleIdentifiers", value.bundleIdentifiers);
    json::require(j, "teamIdentifiers", value.teamIdentifiers);
    // Without the key the list keeps what it held, so the rule read into should be a fresh one.
    if (j.contains("names"))
        json::require(j, "names", value.names);
    json::require(j, "items", value.items);
    json::optional(j, "vendorWorkflow", value.vendorWorkflow);
    json::require(j, "evidence", value.evidence);
}

void to_json(Json& j, const AppOwnershipRuleSet& value) {
    j = Json::object();
    json::put(j, "schemaVersion", value.schemaVersion);
    json::put(j, "rules", value.rules);
}

// Decoding alone does not apply the rule checks; `load` adds them through `validate`.
void from_json(const Json& j, AppOwnershipRuleSet& value) {
    json::require(j, "schemaVersion", value.schemaVersion);
    json::require(j, "rules", value.rules);
}

} // namespace brevanto
