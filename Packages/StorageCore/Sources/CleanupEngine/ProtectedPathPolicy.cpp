#include "CleanupEngine/ProtectedPathPolicy.h"

#include "CleanupEngine/PlainPath.h"

#include <algorithm>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace brevanto {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// A name of a row against a folded name: "*" takes any name.
bool sameName(const std::string& row, const std::string& name) {
    return row == anyName || row == name;
}

/// Whether `names` begins with the names of `path`.
bool beginsWith(const std::vector<std::string>& names, const NamePath& path) {
    return names.size() >= path.size() && std::equal(path.begin(), path.end(), names.begin(), sameName);
}

/// Whether one of the two lies inside the other or they are equal.
bool nested(const std::vector<std::string>& names, const NamePath& path) {
    size_t n = std::min(names.size(), path.size());
    return std::equal(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n), names.begin(), sameName);
}

/// Whether the run of names ends at `names[end]`.
bool runEndsAt(const std::vector<std::string>& names, size_t end, const NamePath& run) {
    if (run.empty() || end + 1 < run.size())
        return false;
    return std::equal(run.begin(), run.end(),
                      names.begin() + static_cast<std::ptrdiff_t>(end + 1 - run.size()));
}

bool isSystemArea(const std::vector<std::string_view>& root, const NamePath& prefix) {
    if (root.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        std::string_view want = prefix[i];
        if (i + 1 == prefix.size() && endsWith(want, "*")) {
            if (!startsWith(root[i], want.substr(0, want.size() - 1)))
                return false;
        } else if (root[i] != want) {
            return false;
        }
    }
    return true;
}

/// The folded names of `folder` below `home`; absent when it does not lie there (the
/// home folder itself gives no names).
std::optional<NamePath> foldedBelow(const RawPath& home, const RawPath& folder) {
    if (!isPlainAbsolutePath(home) || !isPlainAbsolutePath(folder))
        return std::nullopt;
    auto below = home.relativeComponents(folder);
    if (!below)
        return std::nullopt;
    NamePath path;
    for (std::string_view name : *below)
        path.push_back(ProtectedPathPolicy::fold(name));
    return path;
}

} // namespace

ProtectedPathPolicy::ProtectedPathPolicy(std::vector<RawPath> ownData, const PolicyTable& table)
    : ownData_(std::move(ownData))
    , table_(&table) {}

ProtectedPathPolicy ProtectedPathPolicy::withStandardFolders(const RawPath& home,
                                                             const std::vector<RawPath>& folders) const {
    ProtectedPathPolicy policy = *this;
    for (const auto& folder : folders) {
        std::optional<NamePath> path = foldedBelow(home, folder);
        if (!path || path->empty())
            continue; // outside the home folder, or the home folder itself
        policy.standardPaths_.push_back(std::move(*path));
    }
    return policy;
}

void ProtectedPathPolicy::addPlace(UserPlace place) {
    if (std::find(userPlaces_.begin(), userPlaces_.end(), place) == userPlaces_.end())
        userPlaces_.push_back(std::move(place));
}

ProtectedPathPolicy ProtectedPathPolicy::withCredentialPlaces(const RawPath& home,
                                                              const std::vector<RawPath>& places) const {
    ProtectedPathPolicy policy = *this;
    for (const RawPath& place : places) {
        std::optional<NamePath> path = foldedBelow(home, place);
        if (path && !path->empty())
            policy.addPlace(UserPlace{std::move(*path), PolicyReason::credentials, true});
    }
    return policy;
}

ProtectedPathPolicy ProtectedPathPolicy::withUserHome(const RawPath& home,
                                                      const std::vector<RawPath>& dataFolders,
                                                      const std::vector<RawPath>& configFolders) const {
    ProtectedPathPolicy policy = *this;
    if (!isPlainAbsolutePath(home) || home.components().empty())
        return policy;
    policy.home_ = home;
    for (const XdgPlace& place : table_->xdgPlaces) {
        for (const RawPath& folder : place.base == XdgPlace::Base::data ? dataFolders : configFolders) {
            std::optional<NamePath> path = foldedBelow(home, folder);
            if (!path)
                continue;
            path->insert(path->end(), place.names.begin(), place.names.end());
            policy.addPlace(UserPlace{std::move(*path), place.reason});
        }
    }
    return policy;
}

std::string ProtectedPathPolicy::fold(std::string_view name) {
    std::string out(name);
    if (!DisplayName::isValidUTF8(name)) {
        for (auto& c : out) {
            auto b = static_cast<unsigned char>(c);
            if (b >= 'A' && b <= 'Z')
                c = static_cast<char>(b + 0x20);
            else if (b >= 0x80)
                c = '?';
        }
        return out;
    }
    if (std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 0x20);
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return out;
    icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(name), status);
    if (U_FAILURE(status))
        return out;
    decomposed.toLower(icu::Locale::getRoot());
    out.clear();
    decomposed.toUTF8String(out);
    return out;
}

PolicyVerdict ProtectedPathPolicy::evaluate(const ScopedLocation& location, AuthorizedRoot::Kind rootKind,
                                            std::optional<NodeKind> objectKind) const {
    const PolicyTable& t = *table_;

    // 1. Only plain names below a plain absolute root can be judged by their names.
    if (!isPlainAbsolutePath(location.root) || !location.hasValidComponents())
        return denied(PolicyReason::notPlain);

    std::vector<std::string> folded;
    folded.reserve(location.components.size());
    for (const auto& component : location.components)
        folded.push_back(fold(component));

    // 2. Own records, whatever the root: the folders, what is inside them and every
    // folder that holds them.
    const RawPath path = location.path();
    for (const auto& own : ownData_)
        if (own.isPrefix(path) || path.isPrefix(own))
            return denied(PolicyReason::ownRecords);
    if (rootKind == AuthorizedRoot::Kind::home) {
        for (const auto& own : t.ownRecordPaths)
            if (nested(folded, own))
                return denied(PolicyReason::ownRecords);
        for (const auto& place : userPlaces_)
            if (place.reason == PolicyReason::ownRecords && nested(folded, place.path))
                return denied(PolicyReason::ownRecords);
    }

    // 3. System areas, judged by the root alone; fixture roots lie wherever tests put
    // them, and the user's home is the user's wherever the system keeps it ("/var/home").
    const bool inHome = home_ && home_->isPrefix(location.root);
    if (rootKind != AuthorizedRoot::Kind::fixture && !inHome) {
        auto root = location.root.components();
        if (root.empty())
            return denied(PolicyReason::startupDisk);
        bool isApplicationsRoot = root.size() == t.applicationsRoot.size() &&
                                  std::equal(root.begin(), root.end(), t.applicationsRoot.begin());
        if (!isApplicationsRoot)
            for (const auto& prefix : t.systemPrefixes)
                if (isSystemArea(root, prefix))
                    return denied(PolicyReason::systemArea);
    }

    // 4. Every name below the root, so that the insides of a protected object are refused too.
    for (size_t i = 0; i < folded.size(); ++i) {
        const std::string& name = folded[i];
        bool managed = t.protectedNames.contains(name) ||
                       std::any_of(t.protectedNamePrefixes.begin(), t.protectedNamePrefixes.end(),
                                   [&](const std::string& p) { return startsWith(name, p); }) ||
                       std::any_of(t.protectedRuns.begin(), t.protectedRuns.end(),
                                   [&](const NamePath& run) { return runEndsAt(folded, i, run); }) ||
                       (rootKind == AuthorizedRoot::Kind::home &&
                        std::any_of(userPlaces_.begin(), userPlaces_.end(), [&](const UserPlace& place) {
                            return place.reason == PolicyReason::managedBySystem &&
                                   place.path.size() == i + 1 && beginsWith(folded, place.path);
                        }));
        if (managed)
            return denied(PolicyReason::managedBySystem);
        if (std::any_of(t.protectedSuffixes.begin(), t.protectedSuffixes.end(),
                        [&](const std::string& s) { return endsWith(name, s); }))
            return denied(PolicyReason::managedByItsApp);
    }

    // 5. The family of the root.
    switch (rootKind) {
    case AuthorizedRoot::Kind::home:
        return homeVerdict(folded);
    case AuthorizedRoot::Kind::applications:
        return applicationsVerdict(folded, objectKind);
    case AuthorizedRoot::Kind::fixture:
        break;
    }
    return PolicyVerdict::allowed();
}

PolicyVerdict ProtectedPathPolicy::homeVerdict(const std::vector<std::string>& c) const {
    const PolicyTable& t = *table_;
    const size_t n = c.size();
    if (n == 0)
        return denied(PolicyReason::notPlain);

    if (n == 1 && t.standardFolders.contains(c[0]))
        return denied(PolicyReason::standardFolder);
    // The user's own standard folders, wherever the desktop put them, and the folders
    // that hold them: moving one of those would move the standard folder with it.
    for (const auto& standard : standardPaths_)
        if (n <= standard.size() && nested(c, standard))
            return denied(PolicyReason::standardFolder);

    // Credentials, and for those kept beside other things, every folder that holds them:
    // moving that folder would take them along.
    if (t.credentialFolders.contains(c[0]) ||
        std::any_of(t.credentialPaths.begin(), t.credentialPaths.end(),
                    [&](const NamePath& p) { return beginsWith(c, p); }) ||
        std::any_of(t.credentialFiles.begin(), t.credentialFiles.end(),
                    [&](const NamePath& p) { return nested(c, p); }) ||
        std::any_of(userPlaces_.begin(), userPlaces_.end(), [&](const UserPlace& place) {
            return place.reason == PolicyReason::credentials &&
                   (place.withHolders ? nested(c, place.path) : beginsWith(c, place.path));
        }))
        return denied(PolicyReason::credentials);
    if (n >= 2 && c[0] == ".config" &&
        std::find(t.configCredentialTools.begin(), t.configCredentialTools.end(), c[1]) !=
            t.configCredentialTools.end())
        return denied(PolicyReason::credentials);
    if (n >= 2 && c[0] == ".docker" && c[1] == "config.json")
        return denied(PolicyReason::credentials);
    if (c[0] == "applications")
        return denied(PolicyReason::applicationsFolder);
    if (c[0] != "library")
        return PolicyVerdict::allowed();

    const std::vector<std::string> rest(c.begin() + 1, c.end());
    for (const auto& row : t.libraryDeepAllowList)
        if (beginsWith(rest, row))
            return rest.size() > row.size() ? PolicyVerdict::allowed() : denied(PolicyReason::developerTools);

    if (n >= 3 && t.libraryAllowList.contains(c[1])) {
        auto belongsToSystem = [](std::string_view name) {
            return startsWith(name, "com.apple.") || startsWith(name, ".globalpreferences");
        };
        if (belongsToSystem(c[2]))
            return denied(PolicyReason::belongsToSystem);
        if (c[1] == "application support" && t.applicationSupportDenyList.contains(c[2]))
            return denied(PolicyReason::personalSyncData);
        if (c[1] == "preferences" && c[2] == "byhost" && n == 3)
            return denied(PolicyReason::belongsToSystem);
        if (c[1] != "preferences" || n == 3)
            return PolicyVerdict::allowed();
        return belongsToSystem(c[3]) ? denied(PolicyReason::belongsToSystem) : PolicyVerdict::allowed();
    }
    return denied(PolicyReason::libraryFolder);
}

PolicyVerdict ProtectedPathPolicy::applicationsVerdict(const std::vector<std::string>& c,
                                                       std::optional<NodeKind> objectKind) const {
    const size_t n = c.size();
    if (n >= 1 && n <= 2 && endsWith(c.back(), ".app")) {
        if (n == 2 && endsWith(c[0], ".app"))
            return denied(PolicyReason::insideApplication);
        if (!objectKind || *objectKind == NodeKind::directory)
            return PolicyVerdict::allowed();
        return denied(PolicyReason::notABundle);
    }
    return denied(PolicyReason::wholeBundlesOnly);
}

} // namespace brevanto
