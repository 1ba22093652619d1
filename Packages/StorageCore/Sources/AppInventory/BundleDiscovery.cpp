/*
 * Finds application bundles below given root folders and reads a record of each from its
 * Info.plist, its signature and the bundles nested inside it. A breadth-first walk collects the
 * bundle paths, each path is read once, and the records are sorted by name at the end. Unreadable
 * folders are passed over, while an unreadable Info.plist leaves a problem text in a record that
 * is still returned. Identifiers pass one strict check wherever they come from, so a record holds
 * a well-formed identifier or none.
 */
#include "AppInventory/BundleDiscovery.h"

#include "AppInventory/FileProbe.h"
#include "AppInventory/PlainText.h"
#include "StorageDomain/DisplayText.h"

#include <algorithm>
#include <deque>
#include <set>

namespace brevanto {

namespace {

// One place inside a bundle where nested bundles are looked for, with the suffix they must have
// there.
struct NestedRow {
    std::vector<std::string_view> folder; // below "Contents"
    std::string_view suffix;
    NestedBundle::Role role;
};

// Row order is the order of the nested bundles in a record. Several folders share the helper role,
// because applications keep whole helper applications in different places.
const std::vector<NestedRow>& nestedRows() {
    static const std::vector<NestedRow> rows{
        {{"Library", "LoginItems"}, ".app", NestedBundle::Role::loginItem},
        {{"Library", "SystemExtensions"}, ".systemextension", NestedBundle::Role::systemExtension},
        {{"XPCServices"}, ".xpc", NestedBundle::Role::xpcService},
        {{"PlugIns"}, ".appex", NestedBundle::Role::appExtension},
        {{"Helpers"}, ".app", NestedBundle::Role::helperApplication},
        {{"Frameworks"}, ".app", NestedBundle::Role::helperApplication},
        {{"Applications"}, ".app", NestedBundle::Role::helperApplication},
        {{"MacOS"}, ".app", NestedBundle::Role::helperApplication},
    };
    return rows;
}

// The pointer refers into `dictionary` and is valid as long as that lives. A missing key gives
// null, which the readers of values below accept; of equal keys the first counts.
const PropertyList* member(const PropertyList::Dictionary& dictionary, std::string_view key) {
    for (const auto& [k, v] : dictionary)
        if (k == key)
            return &v;
    return nullptr;
}

// Makes the result independent of the order in which the file system lists a folder.
std::vector<std::string> sortedNames(std::vector<std::string> names) {
    // std::string compares as unsigned bytes, a shorter name before its extensions.
    std::sort(names.begin(), names.end());
    return names;
}

RawPath infoList(const RawPath& bundle) {
    return bundle.appending("Contents").appending("Info.plist");
}

} // namespace

void sortByName(std::vector<InstalledApplication>& applications) {
    const NameCollator collator;
    // Equal names are told apart by path, so two copies of an application in different folders
    // keep a fixed order.
    std::stable_sort(applications.begin(), applications.end(),
                     [&](const InstalledApplication& a, const InstalledApplication& b) {
                         if (const int order = collator.compare(a.name, b.name); order != 0)
                             return order < 0;
                         return a.path < b.path;
                     });
}

// The name must be longer than the suffix: "A.app" passes, while a folder called just ".app" does
// not.
bool hasSuffixIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() && PlainText::endsWithIgnoringCase(name, suffix);
}

std::vector<RawPath> BundleDiscovery::defaultRoots(const RawPath& homeFolder) {
    const RawPath candidates[] = {
        RawPath("/Applications"),
        homeFolder.appending("Applications"),
        RawPath("/System/Applications"),
        RawPath("/System/Volumes/Preboot/Cryptexes/App/System/Applications"),
    };
    std::vector<RawPath> roots;
    for (const RawPath& root : candidates)
        if (FileProbe::kind(root) == FileProbe::Kind::directory)
            roots.push_back(root);
    return roots;
}

// A path reached from two roots is read once and keeps the first of them as its discovery root, so
// the order of `roots` matters.
std::vector<InstalledApplication> BundleDiscovery::discover(const std::vector<RawPath>& roots) const {
    std::set<RawPath> seen;
    std::vector<InstalledApplication> applications;
    for (const RawPath& root : roots)
        for (const RawPath& bundle : bundlePaths(root))
            if (seen.insert(bundle).second)
                applications.push_back(readApplication(bundle, root));
    sortByName(applications);
    return applications;
}

// Cannot fail: folders that cannot be listed just contribute nothing.
std::expected<std::vector<InstalledApplication>, InterfaceError>
BundleDiscovery::discoverApplications(const std::vector<RawPath>& roots) {
    return discover(roots);
}

// Bundles are collected but not entered, so applications inside them do not show up as installed
// ones.
std::vector<RawPath> BundleDiscovery::bundlePaths(const RawPath& root) const {
    std::vector<RawPath> bundles;
    std::deque<std::pair<RawPath, int>> queue{{root, 0}};
    while (!queue.empty()) {
        // The entry is moved out before the pop, which would otherwise destroy the folder still in
        // use.
        auto [folder, depth] = std::move(queue.front());
        queue.pop_front();
        std::optional<std::vector<std::string>> names = FileProbe::names(folder, walkNameLimit);
        if (!names)
            continue;
        for (const std::string& name : sortedNames(std::move(*names))) {
            if (name.starts_with('.'))
                continue;
            RawPath child = folder.appending(name);
            if (FileProbe::kind(child) != FileProbe::Kind::directory)
                continue;
            // The depth limit applies to folders, not to bundles. With a `maxDepth` of 2, the root
            // (0) and its subfolders (1) are listed; a bundle in such a subfolder is still found,
            // but a plain folder there is not queued, as 1 + 1 is not below 2.
            if (hasSuffixIgnoringCase(name, ".app"))
                bundles.push_back(std::move(child));
            else if (depth + 1 < maxDepth && !isPackageLike(name))
                queue.emplace_back(std::move(child), depth + 1);
        }
    }
    return bundles;
}

InstalledApplication BundleDiscovery::readApplication(const RawPath& bundle,
                                                      const RawPath& discoveryRoot) const {
    InstalledApplication app;
    app.path = bundle;
    app.discoveryRoot = discoveryRoot;
    const std::string_view last = bundle.lastComponent();
    // Drops the four bytes of ".app" in whatever letter case, so "Notes.app" becomes "Notes"; the
    // caller has to pass a path with that suffix. A name that is not valid UTF-8 is replaced by
    // the displayable form of the path.
    app.name = DisplayName::isValidUTF8(last) && last.size() >= 4
                   ? std::string(last.substr(0, last.size() - 4))
                   : bundle.displayString();

    std::expected<PropertyList::Dictionary, FileProbe::ReadFailure> info =
        FileProbe::propertyList(infoList(bundle), infoListLimit);
    if (!info) {
        // Told apart from other failures because the file exists but its content is not on this
        // disk.
        if (info.error().reason == FileProbe::ReadFailure::Reason::dataless)
            app.problems.push_back("Info.plist is in the cloud and was not downloaded.");
        else
            app.problems.push_back("Info.plist could not be read (" + info.error().text() + ").");
    } else {
        app.bundleIdentifier = bundleIdentifier(member(*info, "CFBundleIdentifier"));
        if (!app.bundleIdentifier)
            app.problems.push_back("The bundle has no valid identifier in Info.plist.");
        app.version = shortString(member(*info, "CFBundleShortVersionString"));
        app.build = shortString(member(*info, "CFBundleVersion"));
        app.executableName = shortString(member(*info, "CFBundleExecutable"));
        app.minimumSystemVersion = shortString(member(*info, "LSMinimumSystemVersion"));
    }
    // Depends on the receipt file being there, not on Info.plist, so it is set even when that
    // could not be read.
    app.isMacAppStore =
        FileProbe::kind(bundle.appending("Contents").appending("_MASReceipt").appending("receipt")) ==
        FileProbe::Kind::file;
    app.nestedBundles = nestedBundles(bundle);
    // Nothing but the Info.plist steps has added problems so far, so this holds exactly when a
    // valid identifier was read; without one, or without a signature reader, `signing` stays
    // absent.
    if ((app.problems.empty() || app.bundleIdentifier) && signatures)
        app.signing = signatures->signingInfo(bundle);

    // The location is tested first and needs no signature, so a bundle below /System is protected
    // even when `signing` is absent.
    if (RawPath("/System").isPrefix(bundle))
        app.protection = InstalledApplication::Protection::systemVolume;
    else if (app.signing && app.signing->signer == CodeSigner::applePlatform)
        app.protection = InstalledApplication::Protection::applePlatform;
    return app;
}

// Looks one level deep in each folder; bundles nested in nested ones are not listed.
std::vector<NestedBundle> BundleDiscovery::nestedBundles(const RawPath& bundle) const {
    std::vector<NestedBundle> nested;
    const RawPath contents = bundle.appending("Contents");
    for (const NestedRow& row : nestedRows()) {
        RawPath folder = contents;
        for (std::string_view piece : row.folder)
            folder = folder.appending(piece);
        std::optional<std::vector<std::string>> names = FileProbe::names(folder, nestedNameLimit);
        if (!names)
            continue;
        for (const std::string& name : sortedNames(std::move(*names))) {
            if (!hasSuffixIgnoringCase(name, row.suffix))
                continue;
            RawPath child = folder.appending(name);
            if (FileProbe::kind(child) != FileProbe::Kind::directory)
                continue;
            // A nested bundle whose Info.plist cannot be read is still listed, without an
            // identifier and without a problem text.
            std::optional<std::string> identifier;
            if (auto info = FileProbe::propertyList(infoList(child), infoListLimit))
                identifier = bundleIdentifier(member(*info, "CFBundleIdentifier"));
            nested.push_back(NestedBundle{std::move(child), std::move(identifier), row.role});
        }
    }
    // The helpers here are plain files with no Info.plist beside them, so the file name stands in
    // for the identifier: "org.example.helper" gives one, "helper" has no dot and is listed
    // without. A missing folder counts as an empty one.
    const RawPath launchServices = contents.appending("Library").appending("LaunchServices");
    for (const std::string& name : sortedNames(FileProbe::names(launchServices, launchServicesNameLimit)
                                                   .value_or(std::vector<std::string>{}))) {
        RawPath child = launchServices.appending(name);
        if (FileProbe::kind(child) != FileProbe::Kind::file || !DisplayName::isValidUTF8(name))
            continue;
        nested.push_back(
            NestedBundle{std::move(child), bundleIdentifier(name), NestedBundle::Role::launchServicesHelper});
    }
    return nested;
}

// Accepts ASCII letters, digits, "-", "." and "_", compared by value so that the locale has no
// say. At least one dot is needed, and no part between dots may be empty: "org.example.app"
// passes; "app", ".app" and "org..app" do not.
std::optional<std::string> BundleDiscovery::bundleIdentifier(std::string_view text) {
    if (text.empty() || text.size() > identifierLimit)
        return std::nullopt;
    const bool allowed = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_';
    });
    if (!allowed || text.find('.') == std::string_view::npos || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos)
        return std::nullopt;
    return std::string(text);
}

std::optional<std::string> BundleDiscovery::bundleIdentifier(const PropertyList* value) {
    const std::string* text = value ? value->text() : nullptr;
    return text ? bundleIdentifier(*text) : std::nullopt;
}

// A missing key, a value that is not text and an empty text all count as absent; longer texts are
// cut to `textLimit`.
std::optional<std::string> BundleDiscovery::shortString(const PropertyList* value) {
    const std::string* text = value ? value->text() : nullptr;
    if (!text || text->empty())
        return std::nullopt;
    return firstCharacters(*text, textLimit);
}

// Keeps the walk out of folders that stand for a single document or package, whose insides are not
// a place for installed applications.
bool BundleDiscovery::isPackageLike(std::string_view name) {
    return std::any_of(std::begin(packageLikeSuffixes), std::end(packageLikeSuffixes),
                       [&](std::string_view suffix) { return hasSuffixIgnoringCase(name, suffix); });
}

} // namespace brevanto
