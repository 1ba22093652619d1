/*
 * Decides what a path holds, which app owns it, how sure that is and what removing it would cost.
 * The path is folded and turned into a key relative to the home folder, and this key is compared
 * with tables, cleanup rules and ownership claims folded the same way. The sources are tried in a
 * fixed order, from known apps through caches, logs, rules and claims to the look of the name, and
 * the first answer wins. Each step relies on the earlier ones having declined, so changing the
 * order changes results. No state is kept between calls.
 */
#include "StorageAccounting/StorageAttributionResolver.h"

#include "StorageDomain/Sentence.h"

#include <algorithm>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace brevanto::StorageAttributionResolver {

namespace {

using Type = StorageContentType;
using Confidence = AttributionConfidence;

// The fallback for names that are not valid UTF-8. Bytes from 0x80 up become "?", so names that
// differ only in such bytes fold alike; the length stays the same.
std::string asciiFold(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        // Plain char may be signed, and a high byte would then be negative and slip past the 0x80
        // test.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            c = '?';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

/// The folded components of a path.
std::vector<std::string> foldedComponents(const RawPath& path) {
    std::vector<std::string> out;
    for (std::string_view component : path.components())
        out.push_back(canonicalFold(component));
    return out;
}

/// The folded components of a table root or rule location, written with "/".
std::string foldedKey(std::string_view relative) {
    std::string key;
    const RawPath path(relative); // the components are views into it
    for (std::string_view component : path.components()) {
        if (!key.empty())
            key += '/';
        key += canonicalFold(component);
    }
    return key;
}

// Must give the same form as foldedKey, with no slash at either end, because covers compares the
// two as plain strings.
std::string joined(std::span<const std::string> components) {
    std::string key;
    for (const std::string& component : components) {
        if (!key.empty())
            key += '/';
        key += component;
    }
    return key;
}

/// The path's folded components below the home folder, or all of them for a path
/// outside it (a path under /Library is keyed as if it lay under the home folder).
std::vector<std::string> relativeComponents(const RawPath& path, const std::vector<std::string>& home) {
    std::vector<std::string> components = foldedComponents(path);
    // With a home of /Users/a, both /Users/a/Library/Caches and /Library/Caches become
    // library/caches. The size is tested first because std::equal reads as many components as home
    // has. The home folder itself leaves an empty list.
    if (components.size() >= home.size() && std::equal(home.begin(), home.end(), components.begin()))
        components.erase(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(home.size()));
    return components;
}

// Matches the folder itself or anything below it: "library/caches" covers "library/caches/x" but
// not "library/caches-old", where the next character is not a slash. An empty candidate covers
// only an empty key, since keys do not begin with a slash.
bool covers(std::string_view candidate, std::string_view key) {
    return key == candidate ||
           (key.size() > candidate.size() && key.starts_with(candidate) && key[candidate.size()] == '/');
}

/// The components of the key after a covering root.
std::vector<std::string> componentsAfter(std::string_view root, std::string_view key) {
    std::vector<std::string> out;
    // The caller must already know that root covers key. With root "a/b" and key "a/b/c/d", the
    // slash is skipped and the result is "c" and "d"; an equal key gives an empty list.
    if (key.size() <= root.size())
        return out;
    const RawPath rest(key.substr(root.size() + 1));
    for (std::string_view component : rest.components())
        out.emplace_back(component);
    return out;
}

bool startsWithComponents(const std::vector<std::string>& components,
                          std::span<const std::string_view> prefix) {
    // An empty prefix matches nothing, so a table without a caches or logs folder switches that
    // step off. The prefix is compared as written and therefore has to be stored folded.
    if (prefix.empty() || components.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (components[i] != prefix[i])
            return false;
    return true;
}

// One component of a rule may itself contain slashes, so each is split again: "Library/Caches" and
// "Foo" give "library/caches/foo".
std::string ruleKey(const CleanupRule& rule) {
    std::string key;
    for (const std::string& component : rule.relativeComponents) {
        const RawPath pieces(component);
        for (std::string_view piece : pieces.components()) {
            if (!key.empty())
                key += '/';
            key += canonicalFold(piece);
        }
    }
    return key;
}

// The first covering row in table order wins, not the longest, so a row for a nested folder has to
// stand before the row for its parent. The root is written only on a match.
template <class Row>
const Row* firstCovering(std::span<const Row> rows, std::string_view key, std::string& root) {
    for (const Row& row : rows) {
        std::string folded = foldedKey(row.root);
        if (covers(folded, key)) {
            root = std::move(folded);
            return &row;
        }
    }
    return nullptr;
}

// Finds the rule by comparing folded roots for equality, so the rule table needs a row for the
// same folder as the app table; otherwise the answer names no rule.
template <class Row>
std::optional<std::string> ruleOfRoot(std::span<const Row> rows, std::string_view root) {
    for (const Row& row : rows)
        if (foldedKey(row.root) == root)
            return std::string(row.ruleID);
    return std::nullopt;
}

StorageAttribution answer(const RawPath& path, std::optional<std::string> bundle,
                          std::optional<std::string> owner, Type type, Confidence confidence,
                          std::optional<std::string> rule, bool isShared, std::optional<bool> isInUse,
                          bool personal, std::string explanation, std::optional<std::string> consequences) {
    return StorageAttribution(path, std::move(bundle), std::move(owner), type, confidence, std::move(rule),
                              isShared, isInUse, personal, std::move(explanation), std::move(consequences));
}

const std::string profileLoss = "Removing a profile removes its bookmarks, history, passwords and site data.";

/// An application of the tables, found by the support folder that covers the key. It
/// owns what it answers for with strong confidence; nothing of it is shared or in use.
struct KnownOwner {
    // Held by reference, so a KnownOwner must not outlive the path given to attribute. The other
    // fields are its own copies.
    const RawPath& path;
    std::string bundleIdentifier;
    std::string name;
    std::string root;

    template <class Row>
    static std::optional<KnownOwner> covering(std::span<const Row> rows, const RawPath& path,
                                              std::string_view key) {
        std::string root;
        const Row* row = firstCovering(rows, key, root);
        if (!row)
            return std::nullopt;
        return KnownOwner{path, std::string(row->bundleIdentifier), std::string(row->displayName),
                          std::move(root)};
    }

    StorageAttribution operator()(Type type, std::optional<std::string> rule, bool personal,
                                  std::string explanation, std::string consequences) const {
        return answer(path, bundleIdentifier, name, type, Confidence::strong, std::move(rule), false,
                      std::nullopt, personal, std::move(explanation), std::move(consequences));
    }
};

// Depth below the browser's root decides the answer. The first component is taken as the profile
// and the second as the folder in it, so "default/cache/x" is judged by "cache". The root itself
// and a bare profile are answered as profile data, which also guards the access to the second
// component.
std::optional<StorageAttribution> browser(const RawPath& path, const std::string& key, const Tables& tables) {
    std::optional<KnownOwner> owned = KnownOwner::covering(tables.chromiumBrowsers, path, key);
    if (!owned)
        return std::nullopt;
    const std::string& name = owned->name;
    const std::string& root = owned->root;
    std::vector<std::string> profile = componentsAfter(root, key);
    if (profile.size() < 2)
        return (*owned)(
            Type::applicationDatabase, std::nullopt, !profile.empty(),
            name +
                " profile root. Its named cache folders are verified candidates; the rest is profile data.",
            profileLoss);
    const std::string& inside = profile[1];
    // Only a named cache folder gets a rule and is not marked personal. Everything else at this
    // depth or below it falls through to the personal answers.
    if (std::optional<Type> type = matchesCacheFolder(inside))
        return (*owned)(
            *type, ruleOfRoot(tables.browserRuleIDs, root), false,
            name + " generated " + foldCacheName(inside) + " folder inside its profile. " +
                "The browser rebuilds it; profile data such as bookmarks, history and passwords is not "
                "included.",
            name + " may start slower and reload cached scripts once.");
    if (personalFileNames().contains(inside))
        return (*owned)(
            Type::personalDocument, std::nullopt, true,
            name + " profile data, not a cache: bookmarks, history, passwords, cookies or site storage.",
            "Passwords, bookmarks, history or site sign-ins can be lost.");
    return (*owned)(Type::personalDocument, std::nullopt, true,
                    name + " profile storage. Only its named cache folders are verified candidates.",
                    profileLoss);
}

// Works like browser, but without a profile level: the first component below the app's root is the
// one looked up. Names found in neither list count as personal application data.
std::optional<StorageAttribution> electronApp(const RawPath& path, const std::string& key,
                                              const Tables& tables) {
    std::optional<KnownOwner> owned = KnownOwner::covering(tables.electronApps, path, key);
    if (!owned)
        return std::nullopt;
    const std::string& name = owned->name;
    const std::string& root = owned->root;
    std::vector<std::string> inside = componentsAfter(root, key);
    if (!inside.empty()) {
        const std::string& folder = inside.front();
        if (auto found = electronCacheTypes().find(folder); found != electronCacheTypes().end())
            return (*owned)(found->second, ruleOfRoot(tables.electronRuleFolders, root), false,
                            name + " generated " + foldCacheName(folder) + " folder.",
                            name + " rebuilds it; the next launch or build may be slower.");
        constexpr std::string_view userFolders[] = {"user", "workspaces", "globalstorage", "backups"};
        if (std::ranges::find(userFolders, folder) != std::end(userFolders))
            return (*owned)(Type::personalDocument, std::nullopt, true,
                            name + " settings, workspace state and user data, not a cache.",
                            "Settings, extensions, workspace state and unsaved work can be lost.");
    }
    return (*owned)(Type::applicationDatabase, std::nullopt, true, name + " application data.",
                    "Application settings and data can be lost.");
}

// Answers for entries inside the user caches folder, named by the first component below it. The
// caches folder itself has no such component and is left to the later steps.
std::optional<StorageAttribution> userCache(const RawPath& path, const std::vector<std::string>& components,
                                            const std::string& key, const std::vector<CleanupRule>& rules,
                                            const Tables& tables) {
    // Whole components: "library/caches-old" is not the caches folder.
    if (!startsWithComponents(components, tables.userCaches) || components.size() <= tables.userCaches.size())
        return std::nullopt;
    const std::string& name = components[tables.userCaches.size()];
    std::optional<std::string> bundle;
    if (name.starts_with("com.") || name.starts_with("org.") || name.starts_with("io."))
        bundle = name;
    // Every string starts with an empty prefix, so without the first test an unset prefix would
    // make each cache a system cache.
    bool isSystemCache =
        !tables.systemCachePrefix.empty() && name.starts_with(canonicalFold(tables.systemCachePrefix));

    std::optional<std::string> rule;
    for (const CleanupRule& candidate : rules)
        if (covers(ruleKey(candidate), key)) {
            rule = candidate.id;
            break;
        }
    // A rule that covers the key has already been chosen above. Otherwise the general caches rule
    // applies unless a fallback row has exactly this name, and a system cache is left without a
    // rule.
    if (!rule && !isSystemCache) {
        rule = std::string(tables.userCachesRule);
        for (const CacheFallbackRule& fallback : tables.cacheFallbackRules)
            if (name == canonicalFold(fallback.name)) {
                rule = std::string(fallback.ruleID);
                break;
            }
    }
    return answer(path, bundle, cacheDisplayName(name, tables), Type::applicationCache,
                  isSystemCache ? Confidence::strong : Confidence::moderate, rule, false, std::nullopt, false,
                  "Cache written by " + Sentence::value(name) + ". Apps rebuild caches when needed.",
                  "The app starts slower once and may download data again.");
}

bool containsCaseInsensitive(std::string_view text, std::string_view part) {
    return canonicalFold(text).find(canonicalFold(part)) != std::string::npos;
}

} // namespace

// Decomposes to NFD and then lower-cases, so "É" matches "é" whether either is stored as one code
// point or as a letter plus an accent. A comparison holds only if both sides went through here.
std::string canonicalFold(std::string_view bytes) {
    // ICU would replace malformed bytes with U+FFFD instead of reporting them, so they are sorted
    // out first.
    if (!DisplayName::isValidUTF8(bytes))
        return asciiFold(bytes);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return asciiFold(bytes);
    icu::UnicodeString text = nfd->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size()))),
        status);
    if (U_FAILURE(status))
        return asciiFold(bytes);
    // Full lower-casing without a language's special rules.
    text.toLower(icu::Locale::getRoot());
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<StorageContentType> matchesCacheFolder(std::string_view name) {
    std::string folded = canonicalFold(name);
    for (const CacheFolderRow& row : chromiumCacheFolders())
        if (canonicalFold(row.name) == folded)
            return row.type;
    return std::nullopt;
}

// Turns a folded name back into the table's spelling for display. A name that is not in the table
// comes back as it was given.
std::string foldCacheName(std::string_view name) {
    std::string folded = canonicalFold(name);
    for (const CacheFolderRow& row : chromiumCacheFolders())
        if (canonicalFold(row.name) == folded)
            return std::string(row.name);
    return std::string(name);
}

// The first row whose prefix fits decides. A row without a display name means that no owner is
// named at all, while a name that fits no row is shown as it is, in its folded form.
std::optional<std::string> cacheDisplayName(std::string_view foldedName, const Tables& tables) {
    for (const CacheDisplayNameRow& row : tables.cacheDisplayNames)
        if (foldedName.starts_with(canonicalFold(row.prefix))) {
            if (!row.displayName)
                return std::nullopt;
            return std::string(*row.displayName);
        }
    return std::string(foldedName);
}

const CleanupRule* matchingRule(std::string_view key, const std::vector<CleanupRule>& rules) {
    for (const CleanupRule& rule : rules) {
        // These select inside project folders or browser profiles, not at their location.
        if (rule.selection == CleanupRule::Selection::projectArtifact ||
            rule.selection == CleanupRule::Selection::profiles)
            continue;
        std::string location = ruleKey(rule);
        // The home folder has an empty key, which an empty location would cover, so a rule without
        // a location is skipped.
        if (!location.empty() && covers(location, key))
            return &rule;
    }
    return nullptr;
}

// The location is checked before the identifier, so a rule for a model store is a local model even
// if its id contains "cache".
StorageContentType ruleType(const CleanupRule& rule) {
    std::string key = ruleKey(rule);
    for (std::string_view store : {"huggingface", "ollama", "lmstudio"})
        if (key.find(store) != std::string::npos)
            return Type::localModel;
    // Tried from top to bottom, and the first part found in the id wins: an id with both "log" and
    // "cache" is a diagnostic log. The search is case-sensitive.
    const std::pair<std::string_view, Type> byIdentifier[] = {
        {"log", Type::diagnosticLog},
        {"cache", Type::applicationCache},
        {"derived", Type::applicationCache},
        {"device-support", Type::applicationCache},
        {"node-modules", Type::buildArtifact},
        {"target", Type::buildArtifact},
        {"installer", Type::downloadedDependency},
    };
    for (const auto& [part, type] : byIdentifier)
        if (rule.id.find(part) != std::string::npos)
            return type;
    return Type::applicationCache;
}

// The home folder is folded once and used for the path and for every claim, so that all keys are
// relative to the same place.
StorageAttribution attribute(const RawPath& path, const RawPath& homeFolder,
                             const std::vector<OwnedStorageClaim>& ownedPaths,
                             const std::vector<CleanupRule>& rules, const Tables& tables) {
    std::vector<std::string> home = foldedComponents(homeFolder);
    std::vector<std::string> components = relativeComponents(path, home);
    std::string key = joined(components);

    // A claim is only used once the tables and the rules have had their say.
    const OwnedStorageClaim* claim = nullptr;
    for (const OwnedStorageClaim& candidate : ownedPaths)
        if (covers(joined(relativeComponents(candidate.path, home)), key)) {
            claim = &candidate;
            break;
        }

    // The app tables go before the rules, so a path inside a known browser or app is answered
    // there even if a rule covers it too.
    if (std::optional<StorageAttribution> found = browser(path, key, tables))
        return *found;
    if (std::optional<StorageAttribution> found = electronApp(path, key, tables))
        return *found;
    if (std::optional<StorageAttribution> found = userCache(path, components, key, rules, tables))
        return *found;
    if (startsWithComponents(components, tables.userLogs))
        return answer(path, std::nullopt, std::nullopt, Type::diagnosticLog, Confidence::moderate,
                      std::string(tables.userLogsRule), false, std::nullopt, false,
                      "Diagnostic log written by an app or service.", "Past diagnostic records are lost.");

    // The rule supplies the type, the text and the strong confidence, and a claim adds only the
    // owner and the shared and running state. Without a claim isInUse stays empty, meaning not
    // known, rather than false.
    if (const CleanupRule* rule = matchingRule(key, rules)) {
        Type type = ruleType(*rule);
        std::optional<std::string> bundle, owner;
        bool isShared = false;
        std::optional<bool> isInUse;
        if (claim) {
            bundle = claim->ownerBundleIdentifier;
            owner = claim->ownerDisplayName;
            isShared = claim->isShared;
            isInUse = claim->isRunning;
        }
        return answer(path, bundle, owner, type, Confidence::strong, rule->id, isShared, isInUse,
                      containsPersonalData(type),
                      "Reviewed by the verified rule “" + rule->title + "”. " + rule->summary, rule->impact);
    }

    // With no rule, the claim's evidence text sets the confidence: strong if it mentions a bundle
    // identifier, moderate if not. Whatever is not a cache is marked personal.
    if (claim)
        return answer(path, claim->ownerBundleIdentifier, claim->ownerDisplayName,
                      claim->isCache ? Type::applicationCache : Type::applicationDatabase,
                      containsCaseInsensitive(claim->evidence, "bundle identifier") ? Confidence::strong
                                                                                    : Confidence::moderate,
                      std::nullopt, claim->isShared, claim->isRunning, !claim->isCache,
                      Sentence::value(claim->ownerDisplayName) + " data. " + claim->evidence,
                      claim->isCache ? "The app rebuilds its cache." : "The app can lose settings or data.");

    // The home folder leaves no components, and back() on an empty vector is undefined, so the
    // emptiness test comes first.
    bool personalName = !components.empty() && personalFileNames().contains(components.back());
    // This searches the full path rather than the key, so a documents folder counts at any depth,
    // inside or outside the home folder. The closing slash keeps out names that merely begin that
    // way.
    if (personalName || canonicalFold(path.displayString()).find("/documents/") != std::string::npos)
        return answer(
            path, std::nullopt, std::nullopt, Type::personalDocument, Confidence::weak, std::nullopt, false,
            std::nullopt, true,
            "Looks like personal data from its name or location; nothing is selected automatically.",
            "Personal data can be lost.");

    return answer(path, std::nullopt, std::nullopt, Type::unknown, Confidence::unknown, std::nullopt, false,
                  std::nullopt, false, "No verified owner or cleanup rule names this location.",
                  std::nullopt);
}

} // namespace brevanto::StorageAttributionResolver
