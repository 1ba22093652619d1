#pragma once
// The records in which the application inventory speaks: an application found on disk
// with its signing facts and the bundles inside it, a running process, an installer
// receipt; which items belong to an application, how sure that is and what they occupy;
// the leftovers of removed applications; and the plan for removing one. Plain values
// with equality, hashing and a JSON form whose member names are the field names. Times
// in these forms are seconds since 1970 as a number.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brevanto {

// MARK: Applications

/// Who signed a bundle. The first four are signatures a certificate vouches for;
/// vendor attribution trusts only those.
enum class CodeSigner {
    applePlatform,    // part of the operating system
    macAppStore,      // for distribution through the store
    developerID,      // with a Developer ID application certificate
    otherCertificate, // with another certificate of the platform vendor's root
    adHoc,            // without a certificate
    unsigned_,        // no signature at all (raw value "unsigned")
    invalidOrUnreadable,
};

template <>
struct EnumNames<CodeSigner> {
    static constexpr std::array<std::pair<CodeSigner, std::string_view>, 7> values{{
        {CodeSigner::applePlatform, "applePlatform"},
        {CodeSigner::macAppStore, "macAppStore"},
        {CodeSigner::developerID, "developerID"},
        {CodeSigner::otherCertificate, "otherCertificate"},
        {CodeSigner::adHoc, "adHoc"},
        {CodeSigner::unsigned_, "unsigned"},
        {CodeSigner::invalidOrUnreadable, "invalidOrUnreadable"},
    }};
};

/// The code-signing facts of one bundle. The default value is what an unreadable
/// signature gives: no signer trusted, nothing read.
struct CodeSigningInfo {
    CodeSigner signer = CodeSigner::invalidOrUnreadable;
    std::optional<std::string> teamIdentifier{}; // as recorded, whoever signed
    std::optional<std::string> signingIdentifier{};
    std::vector<std::string> applicationGroups{}; // sorted ascending, no empty entries
    std::optional<bool> isSandboxed{};            // only when the entitlement is a Boolean

    /// The team identifier when a certificate vouches for it (the first four signers);
    /// absent for ad-hoc, unsigned and unreadable signatures whatever they record.
    std::optional<std::string> verifiedTeamIdentifier() const;

    bool operator==(const CodeSigningInfo&) const = default;
};

/// A bundle or helper found inside an application bundle.
struct NestedBundle {
    enum class Role {
        loginItem,
        helperApplication,
        xpcService,
        appExtension,
        systemExtension,
        launchServicesHelper,
    };

    RawPath path{};
    std::optional<std::string> bundleIdentifier{};
    Role role = Role::loginItem;

    bool operator==(const NestedBundle&) const = default;
};

template <>
struct EnumNames<NestedBundle::Role> {
    static constexpr std::array<std::pair<NestedBundle::Role, std::string_view>, 6> values{{
        {NestedBundle::Role::loginItem, "loginItem"},
        {NestedBundle::Role::helperApplication, "helperApplication"},
        {NestedBundle::Role::xpcService, "xpcService"},
        {NestedBundle::Role::appExtension, "appExtension"},
        {NestedBundle::Role::systemExtension, "systemExtension"},
        {NestedBundle::Role::launchServicesHelper, "launchServicesHelper"},
    }};
};

/// One application bundle found on disk: the element of what
/// `ApplicationInventoryProviding::discoverApplications` returns. Its path is its
/// identity in lists and selections.
struct InstalledApplication {
    /// Why the application must not be removed.
    enum class Protection {
        systemVolume,  // it lies on the read-only system volume, or its package is part of the system
        applePlatform, // it is signed as part of the operating system
    };

    /// How a desktop lists the application: the desktop entry that names it and the
    /// package manager that installed it.
    struct Desktop {
        enum class Manager {
            dpkg,        // a Debian package
            flatpak,     // a Flatpak of the system installation
            flatpakUser, // a Flatpak of the user's own installation
            snap,
        };

        std::string desktopID{}; // "org.gnome.Calculator.desktop", "kde4-kate.desktop"
        RawPath entry{};         // the desktop entry file
        std::optional<std::string> icon{};
        std::optional<Manager> manager{}; // absent: no package manager is known to own it
        /// Its name under that manager: the package (as dpkg names it, "libfoo:amd64"
        /// where that is needed), the Flatpak's application id, the snap's name.
        std::optional<std::string> package{};
        /// The window classes its entries name (StartupWMClass), in entry order, each once.
        std::vector<std::string> windowClasses{};

        bool operator==(const Desktop&) const = default;
    };

    RawPath path{};
    RawPath discoveryRoot{}; // the folder under which it was found
    std::optional<std::string> bundleIdentifier{};
    std::string name{}; // the name shown for it
    std::optional<std::string> version{};
    std::optional<std::string> build{};
    std::optional<std::string> executableName{};
    std::optional<std::string> minimumSystemVersion{};
    bool isMacAppStore = false;
    std::optional<CodeSigningInfo> signing{};  // absent: not read
    std::vector<NestedBundle> nestedBundles{}; // in the order they were found
    std::optional<Protection> protection{};
    std::vector<std::string> problems{}; // met while reading the bundle, in that order
    std::optional<Desktop> desktop{};    // absent for bundles no desktop entry lists

    const RawPath& id() const { return path; }
    bool isProtected() const { return protection.has_value(); }
    /// Its own identifier and those of its nested bundles, each once.
    std::set<std::string> allBundleIdentifiers() const;
    /// The nested bundles that are system extensions, in their order.
    std::vector<NestedBundle> systemExtensions() const;

    bool operator==(const InstalledApplication&) const = default;
};

template <>
struct EnumNames<InstalledApplication::Desktop::Manager> {
    static constexpr std::array<std::pair<InstalledApplication::Desktop::Manager, std::string_view>, 4>
        values{{
            {InstalledApplication::Desktop::Manager::dpkg, "dpkg"},
            {InstalledApplication::Desktop::Manager::flatpak, "flatpak"},
            {InstalledApplication::Desktop::Manager::flatpakUser, "flatpakUser"},
            {InstalledApplication::Desktop::Manager::snap, "snap"},
        }};
};

template <>
struct EnumNames<InstalledApplication::Protection> {
    static constexpr std::array<std::pair<InstalledApplication::Protection, std::string_view>, 2> values{{
        {InstalledApplication::Protection::systemVolume, "systemVolume"},
        {InstalledApplication::Protection::applePlatform, "applePlatform"},
    }};
};

/// One running process, by the executable it runs.
struct RunningProcess {
    std::int32_t pid = 0;
    RawPath executablePath{};

    bool operator==(const RunningProcess&) const = default;
};

/// One installer package receipt; its package identifier is its identity.
struct PackageReceipt {
    std::string packageIdentifier{};
    std::optional<std::string> version{};
    std::optional<Date> installDate{};
    std::vector<RawPath> items{}; // the paths the package installed

    const std::string& id() const { return packageIdentifier; }
    bool operator==(const PackageReceipt&) const = default;
};

// MARK: Ownership and footprints

/// How strongly one piece of evidence ties an item to an application; weak < strong.
enum class EvidenceStrength {
    weak,
    strong,
};

template <>
struct EnumNames<EvidenceStrength> {
    static constexpr std::array<std::pair<EvidenceStrength, std::string_view>, 2> values{{
        {EvidenceStrength::weak, "weak"},
        {EvidenceStrength::strong, "strong"},
    }};
};

/// One reason why an item is attributed to an application.
struct OwnershipEvidence {
    /// Where the evidence comes from.
    enum class Source {
        exactBundleIdentifier,  // named by the application's own identifier
        nestedBundleIdentifier, // named by the identifier of a bundle inside it
        packageReceipt,         // an installer receipt lists it
        entitlementGroup,       // an application group its signature entitles it to
        launchdProgram,         // a launch job runs a program inside the application
        versionedRule,          // a rule of the ownership rule file names it
        nameMatch,              // its name merely resembles the application's
    };

    Source source = Source::exactBundleIdentifier;
    EvidenceStrength strength = EvidenceStrength::weak;
    std::string detail{}; // a sentence for the user naming the concrete fact

    bool operator==(const OwnershipEvidence&) const = default;
};

template <>
struct EnumNames<OwnershipEvidence::Source> {
    static constexpr std::array<std::pair<OwnershipEvidence::Source, std::string_view>, 7> values{{
        {OwnershipEvidence::Source::exactBundleIdentifier, "exactBundleIdentifier"},
        {OwnershipEvidence::Source::nestedBundleIdentifier, "nestedBundleIdentifier"},
        {OwnershipEvidence::Source::packageReceipt, "packageReceipt"},
        {OwnershipEvidence::Source::entitlementGroup, "entitlementGroup"},
        {OwnershipEvidence::Source::launchdProgram, "launchdProgram"},
        {OwnershipEvidence::Source::versionedRule, "versionedRule"},
        {OwnershipEvidence::Source::nameMatch, "nameMatch"},
    }};
};

/// What losing an item would mean.
enum class DataNature {
    application,
    rebuildable,
    userDataOrSettings,
    systemIntegration,
    unknown,
};

template <>
struct EnumNames<DataNature> {
    static constexpr std::array<std::pair<DataNature, std::string_view>, 5> values{{
        {DataNature::application, "application"},
        {DataNature::rebuildable, "rebuildable"},
        {DataNature::userDataOrSettings, "userDataOrSettings"},
        {DataNature::systemIntegration, "systemIntegration"},
        {DataNature::unknown, "unknown"},
    }};
};

/// The kind of an item that belongs to an application; cleanup items of an
/// application's data carry it.
enum class AssociatedItemKind {
    bundle,
    applicationSupport,
    caches,
    preferences,
    container,
    groupContainer,
    applicationScripts,
    savedState,
    httpStorage,
    webKitData,
    cookies,
    logs,
    launchAgent,
    launchDaemon,
    privilegedHelper,
    installedByPackage,
    toolData,
};

template <>
struct EnumNames<AssociatedItemKind> {
    static constexpr std::array<std::pair<AssociatedItemKind, std::string_view>, 17> values{{
        {AssociatedItemKind::bundle, "bundle"},
        {AssociatedItemKind::applicationSupport, "applicationSupport"},
        {AssociatedItemKind::caches, "caches"},
        {AssociatedItemKind::preferences, "preferences"},
        {AssociatedItemKind::container, "container"},
        {AssociatedItemKind::groupContainer, "groupContainer"},
        {AssociatedItemKind::applicationScripts, "applicationScripts"},
        {AssociatedItemKind::savedState, "savedState"},
        {AssociatedItemKind::httpStorage, "httpStorage"},
        {AssociatedItemKind::webKitData, "webKitData"},
        {AssociatedItemKind::cookies, "cookies"},
        {AssociatedItemKind::logs, "logs"},
        {AssociatedItemKind::launchAgent, "launchAgent"},
        {AssociatedItemKind::launchDaemon, "launchDaemon"},
        {AssociatedItemKind::privilegedHelper, "privilegedHelper"},
        {AssociatedItemKind::installedByPackage, "installedByPackage"},
        {AssociatedItemKind::toolData, "toolData"},
    }};
};

/// What losing an item of this kind would mean. Only caches, saved state and logs
/// rebuild themselves; web data, cookies and HTTP storage are the user's.
DataNature nature(AssociatedItemKind kind);

/// One application-to-item attribution.
struct OwnershipEdge {
    RawPath applicationPath{};
    RawPath itemPath{};
    AssociatedItemKind kind = AssociatedItemKind::bundle;
    std::vector<OwnershipEvidence> evidence{}; // in the order found

    /// The greatest strength among the evidence; absent without evidence.
    std::optional<EvidenceStrength> strongestEvidence() const;

    bool operator==(const OwnershipEdge&) const = default;
};

/// One item of an application's footprint; its path is its identity.
struct FootprintItem {
    /// How much of the item can be charged to one application.
    enum class Share {
        exclusive,
        shared,
        uncertain,
    };

    RawPath path{};
    AssociatedItemKind kind = AssociatedItemKind::bundle;
    std::vector<OwnershipEvidence> evidence{};
    std::vector<RawPath> otherOwners{}; // bundles of other applications that claim it too
    bool declaredShared = false;        // a rule says other software shares it
    std::vector<std::string> notes{};

    const RawPath& id() const { return path; }
    /// The greatest strength among the evidence; weak without evidence.
    EvidenceStrength strength() const;
    /// Uncertain when only weakly tied; else shared when another application claims it
    /// or a rule says it is shared; else exclusive.
    Share share() const;

    bool operator==(const FootprintItem&) const = default;
};

template <>
struct EnumNames<FootprintItem::Share> {
    static constexpr std::array<std::pair<FootprintItem::Share, std::string_view>, 3> values{{
        {FootprintItem::Share::exclusive, "exclusive"},
        {FootprintItem::Share::shared, "shared"},
        {FootprintItem::Share::uncertain, "uncertain"},
    }};
};

/// What one item occupies on disk.
struct ItemMeasurement {
    std::int64_t allocatedBytes = 0;
    std::int64_t logicalBytes = 0;
    std::int64_t files = 0;  // 1 for an item that is not a folder
    bool isComplete = false; // every part could be read and the walk finished
    std::int64_t unreadableFolders = 0;

    bool operator==(const ItemMeasurement&) const = default;
};

/// An application and everything attributed to it.
struct ApplicationFootprint {
    /// The footprint's allocated bytes summed by share.
    struct Totals {
        /// A share no measured item has is absent.
        std::map<FootprintItem::Share, std::int64_t> bytes{};
        std::int64_t unmeasuredItems = 0; // items without a measurement
        bool isLowerBound = false;        // some measured item was measured incompletely

        bool operator==(const Totals&) const = default;
    };

    RawPath application{};
    std::vector<FootprintItem> items{}; // in the resolver's order

    /// Each measured item is charged its allocated bytes less those of the items nested
    /// directly inside it (never below 0), under its own share; measurements are found
    /// by the exact bytes of each item's path, others are ignored. Computed by the
    /// application inventory library (AppInventory), which callers link.
    Totals totals(const std::map<RawPath, ItemMeasurement>& measurements) const;

    bool operator==(const ApplicationFootprint&) const = default;
};

/// A leftover of an application that is no longer installed; its path is its identity.
struct OrphanCandidate {
    enum class Confidence {
        high,
        medium,
    };

    RawPath path{};
    AssociatedItemKind kind = AssociatedItemKind::bundle;
    std::string bundleIdentifier{}; // the identifier the item is named after
    Confidence confidence = Confidence::medium;
    std::vector<std::string> reasons{};
    std::vector<std::string> caveats{}; // why it might still be in use

    const RawPath& id() const { return path; }
    bool operator==(const OrphanCandidate&) const = default;
};

template <>
struct EnumNames<OrphanCandidate::Confidence> {
    static constexpr std::array<std::pair<OrphanCandidate::Confidence, std::string_view>, 2> values{{
        {OrphanCandidate::Confidence::high, "high"},
        {OrphanCandidate::Confidence::medium, "medium"},
    }};
};

// MARK: Removing an application

/// One reason why an application cannot simply be moved to the Trash now.
struct UninstallBlocker {
    /// It belongs to the operating system.
    struct ProtectedSystemApp {
        std::string reason;
        bool operator==(const ProtectedSystemApp&) const = default;
    };
    /// Processes whose executables lie inside the bundle.
    struct Running {
        std::vector<RunningProcess> processes;
        bool operator==(const Running&) const = default;
    };
    /// The vendor's own removal is needed: what the user must do.
    struct VendorWorkflowRequired {
        std::string instructions;
        bool operator==(const VendorWorkflowRequired&) const = default;
    };
    /// The bundles of the application's system extensions.
    struct SystemExtensions {
        std::vector<RawPath> bundles;
        bool operator==(const SystemExtensions&) const = default;
    };

    std::variant<ProtectedSystemApp, Running, VendorWorkflowRequired, SystemExtensions> value{};

    bool operator==(const UninstallBlocker&) const = default;
};

/// What a removal plan proposes for one footprint item; its item's path is its identity.
struct UninstallStep {
    enum class Proposal {
        moveToTrash,       // offered for removal
        preserveByDefault, // offered, but kept unless the user opts in
        reportOnly,        // shown; never turned into a removal
    };

    FootprintItem item{};
    Proposal proposal = Proposal::reportOnly;
    bool selectedByDefault = false;
    std::string reason{}; // one sentence explaining the proposal

    const RawPath& id() const { return item.path; }
    bool operator==(const UninstallStep&) const = default;
};

template <>
struct EnumNames<UninstallStep::Proposal> {
    static constexpr std::array<std::pair<UninstallStep::Proposal, std::string_view>, 3> values{{
        {UninstallStep::Proposal::moveToTrash, "moveToTrash"},
        {UninstallStep::Proposal::preserveByDefault, "preserveByDefault"},
        {UninstallStep::Proposal::reportOnly, "reportOnly"},
    }};
};

/// Whether and how one application can be removed, before anything is touched.
struct UninstallPlan {
    enum class Verdict {
        reviewable,     // the steps may be reviewed and carried out
        vendorWorkflow, // the vendor's procedure must be used; shown for information
        notRemovable,   // part of the operating system
    };

    InstalledApplication application{};
    Date createdAt{};
    Verdict verdict = Verdict::notRemovable;
    std::vector<UninstallBlocker> blockers{};  // in the planner's order
    std::vector<UninstallStep> steps{};        // one per footprint item, in footprint order
    std::vector<RawPath> otherInstallations{}; // other copies: same identifier, other path
    std::vector<std::string> notes{};

    bool operator==(const UninstallPlan&) const = default;
};

template <>
struct EnumNames<UninstallPlan::Verdict> {
    static constexpr std::array<std::pair<UninstallPlan::Verdict, std::string_view>, 3> values{{
        {UninstallPlan::Verdict::reviewable, "reviewable"},
        {UninstallPlan::Verdict::vendorWorkflow, "vendorWorkflow"},
        {UninstallPlan::Verdict::notRemovable, "notRemovable"},
    }};
};

// JSON forms. Absent optionals are left out and a missing optional member reads as
// absent; every other member is required. `Totals.bytes` is one flat array alternating
// a share's raw value and its bytes. A blocker is {"case": {"_0": payload}}.
void to_json(Json& j, const CodeSigningInfo& value);
void from_json(const Json& j, CodeSigningInfo& value);
void to_json(Json& j, const NestedBundle& value);
void from_json(const Json& j, NestedBundle& value);
void to_json(Json& j, const InstalledApplication::Desktop& value);
void from_json(const Json& j, InstalledApplication::Desktop& value);
void to_json(Json& j, const InstalledApplication& value);
void from_json(const Json& j, InstalledApplication& value);
void to_json(Json& j, const RunningProcess& value);
void from_json(const Json& j, RunningProcess& value);
void to_json(Json& j, const PackageReceipt& value);
void from_json(const Json& j, PackageReceipt& value);
void to_json(Json& j, const OwnershipEvidence& value);
void from_json(const Json& j, OwnershipEvidence& value);
void to_json(Json& j, const OwnershipEdge& value);
void from_json(const Json& j, OwnershipEdge& value);
void to_json(Json& j, const FootprintItem& value);
void from_json(const Json& j, FootprintItem& value);
void to_json(Json& j, const ItemMeasurement& value);
void from_json(const Json& j, ItemMeasurement& value);
void to_json(Json& j, const ApplicationFootprint::Totals& value);
void from_json(const Json& j, ApplicationFootprint::Totals& value);
void to_json(Json& j, const ApplicationFootprint& value);
void from_json(const Json& j, ApplicationFootprint& value);
void to_json(Json& j, const OrphanCandidate& value);
void from_json(const Json& j, OrphanCandidate& value);
void to_json(Json& j, const UninstallBlocker& value);
void from_json(const Json& j, UninstallBlocker& value);
void to_json(Json& j, const UninstallStep& value);
void from_json(const Json& j, UninstallStep& value);
void to_json(Json& j, const UninstallPlan& value);
void from_json(const Json& j, UninstallPlan& value);

} // namespace brevanto

template <>
struct std::hash<brevanto::CodeSigningInfo> {
    size_t operator()(const brevanto::CodeSigningInfo& s) const noexcept {
        return brevanto::hashValues(s.signer, s.teamIdentifier, s.signingIdentifier, s.applicationGroups,
                                    s.isSandboxed);
    }
};
template <>
struct std::hash<brevanto::NestedBundle> {
    size_t operator()(const brevanto::NestedBundle& b) const noexcept {
        return brevanto::hashValues(b.path, b.bundleIdentifier, b.role);
    }
};
template <>
struct std::hash<brevanto::InstalledApplication::Desktop> {
    size_t operator()(const brevanto::InstalledApplication::Desktop& d) const noexcept {
        return brevanto::hashValues(d.desktopID, d.entry, d.icon, d.manager, d.package, d.windowClasses);
    }
};
template <>
struct std::hash<brevanto::InstalledApplication> {
    size_t operator()(const brevanto::InstalledApplication& a) const noexcept {
        return brevanto::hashValues(a.path, a.discoveryRoot, a.bundleIdentifier, a.name, a.version, a.build,
                                    a.executableName, a.minimumSystemVersion, a.isMacAppStore, a.signing,
                                    a.nestedBundles, a.protection, a.problems, a.desktop);
    }
};
template <>
struct std::hash<brevanto::RunningProcess> {
    size_t operator()(const brevanto::RunningProcess& p) const noexcept {
        return brevanto::hashValues(p.pid, p.executablePath);
    }
};
template <>
struct std::hash<brevanto::PackageReceipt> {
    size_t operator()(const brevanto::PackageReceipt& r) const noexcept {
        return brevanto::hashValues(r.packageIdentifier, r.version, r.installDate, r.items);
    }
};
template <>
struct std::hash<brevanto::OwnershipEvidence> {
    size_t operator()(const brevanto::OwnershipEvidence& e) const noexcept {
        return brevanto::hashValues(e.source, e.strength, e.detail);
    }
};
template <>
struct std::hash<brevanto::OwnershipEdge> {
    size_t operator()(const brevanto::OwnershipEdge& e) const noexcept {
        return brevanto::hashValues(e.applicationPath, e.itemPath, e.kind, e.evidence);
    }
};
template <>
struct std::hash<brevanto::FootprintItem> {
    size_t operator()(const brevanto::FootprintItem& i) const noexcept {
        return brevanto::hashValues(i.path, i.kind, i.evidence, i.otherOwners, i.declaredShared, i.notes);
    }
};
template <>
struct std::hash<brevanto::ItemMeasurement> {
    size_t operator()(const brevanto::ItemMeasurement& m) const noexcept {
        return brevanto::hashValues(m.allocatedBytes, m.logicalBytes, m.files, m.isComplete,
                                    m.unreadableFolders);
    }
};
template <>
struct std::hash<brevanto::ApplicationFootprint::Totals> {
    size_t operator()(const brevanto::ApplicationFootprint::Totals& t) const noexcept {
        return brevanto::hashValues(t.bytes, t.unmeasuredItems, t.isLowerBound);
    }
};
template <>
struct std::hash<brevanto::ApplicationFootprint> {
    size_t operator()(const brevanto::ApplicationFootprint& f) const noexcept {
        return brevanto::hashValues(f.application, f.items);
    }
};
template <>
struct std::hash<brevanto::OrphanCandidate> {
    size_t operator()(const brevanto::OrphanCandidate& o) const noexcept {
        return brevanto::hashValues(o.path, o.kind, o.bundleIdentifier, o.confidence, o.reasons, o.caveats);
    }
};
template <>
struct std::hash<brevanto::UninstallBlocker> {
    size_t operator()(const brevanto::UninstallBlocker& b) const noexcept;
};
template <>
struct std::hash<brevanto::UninstallStep> {
    size_t operator()(const brevanto::UninstallStep& s) const noexcept {
        return brevanto::hashValues(s.item, s.proposal, s.selectedByDefault, s.reason);
    }
};
template <>
struct std::hash<brevanto::UninstallPlan> {
    size_t operator()(const brevanto::UninstallPlan& p) const noexcept {
        return brevanto::hashValues(p.application, p.createdAt, p.verdict, p.blockers, p.steps,
                                    p.otherInstallations, p.notes);
    }
};
