#pragma once
// Finds the application bundles (".app" folders) under a set of root folders and reads
// each one: identity and versions from its Info.plist, a store receipt, the helpers and
// extensions inside it, its signature and whether the system protects it. This is how
// applications are found where they are bundles; it reads the disk only through the
// file probe, so it follows no link, enters no bundle and reads no large file.

#include "AppInventory/CodeSignatureReading.h"
#include "PropertyList/PropertyList.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Interfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class BundleDiscovery final : public ApplicationInventoryProviding {
public:
    /// Folders whose names end so are never searched.
    static constexpr std::string_view packageLikeSuffixes[] = {
        ".framework", ".bundle", ".plugin", ".kext", ".xpc", ".appex", ".photoslibrary", ".pkg"};
    static constexpr std::int64_t walkNameLimit = 100'000;
    static constexpr std::int64_t nestedNameLimit = 500;
    static constexpr std::int64_t launchServicesNameLimit = 200;
    static constexpr std::int64_t infoListLimit = 1'048'576;
    static constexpr std::size_t textLimit = 100;       // user-perceived characters
    static constexpr std::size_t identifierLimit = 255; // bytes

    /// How many folder levels below a root are searched (the live inventory uses 3).
    int maxDepth = 3;
    std::shared_ptr<const CodeSignatureReading> signatures;

    BundleDiscovery(int maxDepth, std::shared_ptr<const CodeSignatureReading> signatures)
        : maxDepth(maxDepth)
        , signatures(std::move(signatures)) {}

    /// "/Applications", the home's "Applications", "/System/Applications" and the
    /// cryptex's applications, each kept only when it is a folder (not a link).
    static std::vector<RawPath> defaultRoots(const RawPath& homeFolder);

    /// Every bundle under the roots, each read once (a bundle reached from two roots
    /// belongs to the first), sorted by name as a file manager sorts names, equal names
    /// by the bytes of their paths.
    std::vector<InstalledApplication> discover(const std::vector<RawPath>& roots) const;
    /// `discover` on the calling thread; it never fails.
    std::expected<std::vector<InstalledApplication>, InterfaceError>
    discoverApplications(const std::vector<RawPath>& roots) override;

    /// The ".app" folders under one root, breadth first: hidden names skipped, nothing
    /// entered that is a bundle, package-like or `maxDepth` levels down.
    std::vector<RawPath> bundlePaths(const RawPath& root) const;
    InstalledApplication readApplication(const RawPath& bundle, const RawPath& discoveryRoot) const;
    std::vector<NestedBundle> nestedBundles(const RawPath& bundle) const;

    /// The text when it is a valid bundle identifier: 1 to 255 bytes of ASCII letters,
    /// digits, "-", "." and "_", holding a "." but not at either end and no "..".
    static std::optional<std::string> bundleIdentifier(std::string_view text);
    static std::optional<std::string> bundleIdentifier(const PropertyList* value);
    /// The first 100 user-perceived characters of a non-empty text value.
    static std::optional<std::string> shortString(const PropertyList* value);
    static bool isPackageLike(std::string_view name);
};

/// Sorts applications by name as a file manager sorts names, equal names by the bytes
/// of their paths.
void sortByName(std::vector<InstalledApplication>& applications);

/// Whether `name` is longer than `suffix` and ends with it, ASCII letters compared
/// without regard to case.
bool hasSuffixIgnoringCase(std::string_view name, std::string_view suffix);

} // namespace brevanto
