#pragma once
// Which files and folders belong to which installed application, and how sure that is.
// From the applications, the Library folders (on Linux the XDG folders), the ownership
// rules, the package receipts and the launch jobs, every application claims paths; each
// claim carries evidence that names its source and the concrete fact. Only paths that
// exist are claimed. On Linux an application's own desktop entries in the home are part
// of it, as its bundle is. The resolver only lists folders and tests paths; it changes nothing.

#include "AppInventory/AppOwnershipRules.h"
#include "AppInventory/LaunchdJob.h"
#include "AppInventory/LibraryLocations.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

/// A package receipt tied to an application.
struct ReceiptLink {
    std::string packageIdentifier{};
    std::optional<std::string> version{};
    /// Strong when the receipt lists the application's own bundle, weak when it only lists
    /// an application of the same name elsewhere.
    EvidenceStrength strength = EvidenceStrength::weak;
    RawPath installedPath{}; // the bundle (strong) or the same-named path (weak)

    bool operator==(const ReceiptLink&) const = default;
};

void to_json(Json& j, const ReceiptLink& value);
void from_json(const Json& j, ReceiptLink& value);

/// Everything one resolution found.
struct OwnershipGraph {
    /// One entry for every application resolved, by bundle path, also when it owns nothing.
    std::map<RawPath, ApplicationFootprint> footprints{};
    /// By bundle path, the receipts that installed it or a same-named application, in
    /// receipt order; applications without a link have no entry.
    std::map<RawPath, std::vector<ReceiptLink>> receiptLinks{};
    /// Every path some application claims, the bundles included.
    std::set<RawPath> claimedPaths{};
    /// By bundle path, the rules that name the application, in rule order.
    std::map<RawPath, std::vector<AppOwnershipRule>> matchedRules{};

    /// The footprint of exactly this bundle path; an empty one when the graph has none.
    ApplicationFootprint footprint(const RawPath& application) const;
};

class OwnershipResolver {
public:
    /// One place named by an identifier, and the kind of item found there.
    struct Location {
        RawPath path;
        AssociatedItemKind kind;
        bool operator==(const Location&) const = default;
    };

    /// Names many applications share, which never support a name match.
    static const std::set<std::string, std::less<>>& genericNames();

    OwnershipResolver(LibraryLocations locations, std::vector<AppOwnershipRule> rules,
                      std::vector<PackageReceipt> receipts, std::vector<LaunchdJob> jobs)
        : locations(std::move(locations))
        , rules(std::move(rules))
        , receipts(std::move(receipts))
        , jobs(std::move(jobs)) {}

    LibraryLocations locations;
    std::vector<AppOwnershipRule> rules;
    std::vector<PackageReceipt> receipts;
    std::vector<LaunchdJob> jobs;

    /// Every application's footprint, receipt links and rules. Never fails; its only disk
    /// access is listing folders and testing paths, each path at most once.
    OwnershipGraph resolve(const std::vector<InstalledApplication>& applications) const;

    /// The places an identifier names, in order. The Library layout's 15 (support files,
    /// caches, "<id>.plist" settings, container, scripts, saved state, HTTP storage, web
    /// data, cookies and logs of the user; support files, caches, settings and logs of
    /// the system). The XDG layout's: $XDG_DATA_HOME, $XDG_CACHE_HOME and $XDG_CONFIG_HOME
    /// of the identifier, ~/.var/app/<id> and its "cache", $XDG_STATE_HOME, then /var/lib,
    /// /var/cache, /etc and /var/log.
    static std::vector<Location> identifierLocations(std::string_view identifier,
                                                     const LibraryLocations& locations);

    /// The kind of a path a package installed, by where it lies. The Library layout's:
    /// LaunchDaemons, LaunchAgents, PrivilegedHelperTools and Application Support of the
    /// system Library. The XDG layout's: the systemd system unit folders (launch daemons),
    /// the systemd user unit folders and /etc/xdg/autostart (launch agents), and /var/lib
    /// (support files), in either spelling of the merged /usr. Anything else is
    /// `installedByPackage`.
    static AssociatedItemKind kind(const RawPath& installedItem, const LibraryLocations& locations);

    /// The folders where an application's data may be named like it, each with the kind of
    /// what lies there: the Library's Application Support, Caches and Logs; the XDG
    /// layout's $XDG_DATA_HOME, $XDG_CACHE_HOME, $XDG_STATE_HOME and $XDG_CONFIG_HOME.
    static std::vector<Location> nameMatchFolders(const LibraryLocations& locations);

    /// The name an application's data is named like: the bundle's name without ".app";
    /// for a desktop application its desktop ID without ".desktop", for an AppImage its
    /// file name without ".AppImage". Absent when that is not valid UTF-8.
    static std::optional<std::string> nameMatchBase(const InstalledApplication& application);

    /// Whether a ByHost file name belongs to `identifier`: identifier + "." + at least
    /// 8 hexadecimal digits (ASCII or full-width) or "-" + ".plist".
    static bool isByHostName(std::string_view name, std::string_view identifier);

private:
    struct Run;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ReceiptLink> {
    size_t operator()(const brevanto::ReceiptLink& l) const noexcept {
        return brevanto::hashValues(l.packageIdentifier, l.version, l.strength, l.installedPath);
    }
};
