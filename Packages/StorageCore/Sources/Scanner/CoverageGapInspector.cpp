/*
 * Builds one gap per scan issue by combining what the issue says with the path's category and its
 * metadata. gaps() filters the issues, passes each to gap() and sorts the results; gap() settles
 * most kinds from the kind alone and hands refused permissions to judgeRefusal(), where the first
 * rule that matches decides. Evidence lines are added along the way, so their order follows the
 * order of the checks. The platform's differences sit in a CoverageLocations table, which the
 * inspector holds by pointer and which must therefore outlive it.
 */
#include "Scanner/CoverageGapInspector.h"

#include "StorageAccounting/BSDFlags.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace brevanto {

namespace {

// Compared with a path's plain form, so entries are written without the data root in front.
constexpr std::string_view darwinPrivacyProtected[] = {
    "/Library/Application Support/com.apple.TCC",
    "/private/var/db/dslocal/nodes/Default/users",
    "/Library/Caches/com.apple.aned",
    "/private/var/folders",
};

// Each entry is appended to the inspector's home folder before comparing, so it must not begin
// with a slash.
constexpr std::string_view darwinPrivacyProtectedInHome[] = {
    "Library/Mail",
    "Library/Messages",
    "Library/Safari",
    "Library/Cookies",
    "Library/HomeKit",
    "Library/Calendars",
    "Library/Reminders",
    "Library/Suggestions",
    "Library/Metadata/CoreSpotlight",
    "Library/Application Support/AddressBook",
    "Library/Application Support/CallHistoryDB",
    "Library/Application Support/com.apple.TCC",
    "Library/Application Support/Knowledge",
    "Library/Containers/com.apple.mail",
    "Library/Group Containers/group.com.apple.notes",
    "Library/Biome",
    "Library/DuetExpertCenter",
    "Library/Trial",
    "Library/IdentityServices",
    "Library/Accounts",
    "Library/Sharing",
    "Library/Daemon Containers",
    "Library/PersonalizationPortrait",
    "Library/Autosave Information",
    "Library/Containers",
    "Library/Group Containers",
    "Library/Mobile Documents",
    "Library/CloudStorage",
    "Pictures/Photos Library.photoslibrary",
    "Desktop",
    "Documents",
    "Downloads",
};
static_assert(std::size(darwinPrivacyProtectedInHome) == 32);

constexpr std::string_view otherUsersHomeEvidence = "Inside another person's home folder";
constexpr std::string_view restrictedEvidence = "Marked SF_RESTRICTED (System Integrity Protection)";
constexpr std::string_view privacyEvidence = "A location macOS privacy protection (TCC) covers";
constexpr std::string_view grantedYetRefusedEvidence = "Full Disk Access is granted, yet this was refused";
constexpr std::string_view ownHomeEvidence = "Inside your home folder while Full Disk Access is missing";

std::string octal(unsigned value) {
    // A 32-bit value needs at most 11 octal digits, so the conversion cannot run out of room and
    // its error code is not looked at. No leading zero is written: 0750 gives "750".
    char digits[12];
    auto end = std::to_chars(std::begin(digits), std::end(digits), value, 8).ptr;
    return std::string(digits, end);
}

void decide(StorageCoverageGap& gap, CoverageReason reason, EvidenceConfidence confidence,
            CoverageAction action) {
    gap.reason = reason;
    gap.confidence = confidence;
    gap.suggestedAction = action;
}

// The places whose bytes a scan did not see: its gaps, and the cloud placeholders it
// chose not to download, whose contents are just as unknown.
bool isReportedGap(CoverageIssueKind kind) {
    return isGap(kind) || kind == CoverageIssueKind::cloudPlaceholderNotTraversed;
}

std::int64_t sortSize(const StorageCoverageGap& gap) {
    // An estimate for the whole subtree counts before the directory's own bytes. With neither, -1
    // places the gap after one measured at 0 bytes.
    return gap.estimatedSubtreeBytes.value_or(gap.measuredDirectoryBytes.value_or(-1));
}

std::string_view sortCategory(const StorageCoverageGap& gap) {
    // The tilde follows ASCII letters and digits in byte order, so a gap without a category comes
    // after names made of those.
    return gap.category ? rawValue(*gap.category) : std::string_view("~");
}

} // namespace

const CoverageLocations& CoverageLocations::darwinLocations() {
    // Built once, on first use, and kept until the process ends, so inspectors can hold a pointer
    // to it. The spans refer to the static arrays above.
    static const CoverageLocations locations{
        .homesFolder = SpaceCategoryRules::macOSTable().homesFolder,
        .sharedHome = "Shared",
        .dataRoot = SpaceCategoryRules::macOSTable().dataRoot,
        .privacyProtected = darwinPrivacyProtected,
        .privacyProtectedInHome = darwinPrivacyProtectedInHome,
        .restrictedFlag = BSDFlags::restricted,
        .hasFullDiskAccess = true,
    };
    return locations;
}

const CoverageLocations& CoverageLocations::linuxLocations() {
    // No privacy-guarded locations, no system-restricted flag and no permission to grant.
    static const CoverageLocations locations{
        .homesFolder = SpaceCategoryRules::linuxTable().homesFolder,
        .sharedHome = {},
        .dataRoot = SpaceCategoryRules::linuxTable().dataRoot,
        .privacyProtected = {},
        .privacyProtectedInHome = {},
        .restrictedFlag = 0,
        .hasFullDiskAccess = false,
    };
    return locations;
}

const CoverageLocations& CoverageLocations::platformLocations() {
#ifdef __linux__
    return linuxLocations();
#else
    // Every platform other than Linux gets the Darwin table.
    return darwinLocations();
#endif
}

CoverageGapInspector::CoverageGapInspector(std::uint32_t userID, RawPath home,
                                           FullDiskAccessStatus fullDiskAccess, MetadataReader metadata,
                                           CategoryMatcher matcher, const CoverageLocations& locations)
    : userID_(userID)
    , home_(std::move(home))
    , fullDiskAccess_(fullDiskAccess)
    , metadata_(std::move(metadata))
    , matcher_(std::move(matcher))
    , locations_(&locations) {}

// Rewrites a path below the data root as the same path seen from "/", so one set of rules covers
// both spellings. With a data root of /D, /D/Users/ann becomes /Users/ann, while /D itself and
// paths outside it come back unchanged.
RawPath CoverageGapInspector::plainForm(const RawPath& path) const {
    if (locations_->dataRoot.empty())
        return path;
    std::optional<std::vector<std::string_view>> below =
        RawPath(locations_->dataRoot).relativeComponents(path);
    if (!below || below->empty())
        return path;
    std::string plain;
    for (std::string_view component : *below) {
        plain.push_back('/');
        plain.append(component);
    }
    return RawPath(std::move(plain));
}

bool CoverageGapInspector::isOtherUsersHome(const RawPath& path) const {
    const std::vector<std::string_view> components = path.components();
    // The component after the prefix, when the path goes on past it.
    auto userAfter = [&](const std::vector<std::string_view>& prefix) -> std::optional<std::string_view> {
        // A path that ends at the prefix names no user, so the homes folder itself is not taken
        // for somebody's home.
        if (components.size() <= prefix.size() ||
            !std::equal(prefix.begin(), prefix.end(), components.begin()))
            return std::nullopt;
        return components[prefix.size()];
    };
    // The homes folder is matched as a single path component, so the table must give a bare name
    // without slashes.
    std::optional<std::string_view> user = userAfter({locations_->homesFolder});
    const RawPath dataRoot(locations_->dataRoot);
    // Only when the path is not directly under the homes folder is it tried again with the data
    // root's components in front.
    if (!user && !dataRoot.empty()) {
        std::vector<std::string_view> dataHomes = dataRoot.components();
        dataHomes.push_back(locations_->homesFolder);
        user = userAfter(dataHomes);
    }
    if (!user)
        return false;
    if (!locations_->sharedHome.empty() && *user == locations_->sharedHome)
        return false;
    // A home folder not of the form /<folder>/<name> is nobody's inside the homes folder,
    // so every home there belongs to someone else.
    const std::vector<std::string_view> own = home_.components();
    // With the homes folder "home" and the own home /home/ann, /home/bob/x yields "bob", which
    // differs from own[1], so it is another person's; /home/ann/x is not. The size test comes
    // first and keeps own[1] in range.
    return own.size() != 2 || *user != own[1];
}

bool CoverageGapInspector::isPrivacyProtected(const RawPath& path) const {
    RawPath plain = plainForm(path);
    for (std::string_view prefix : locations_->privacyProtected)
        if (RawPath(prefix).isPrefix(plain))
            return true;
    // The home folder is used as it was given, while the path is in plain form, so a home spelled
    // through the data root would not match here.
    for (std::string_view relative : locations_->privacyProtectedInHome)
        if (home_.appending(relative).isPrefix(plain))
            return true;
    return false;
}

// The order of the rules matters: ownership of the home, the system flag and the mode bits explain
// a refusal without any privacy permission, so they come before the rules that may advise granting
// one. Missing metadata only skips the mode rule.
void CoverageGapInspector::judgeRefusal(StorageCoverageGap& gap, const std::optional<Metadata>& metadata,
                                        bool restricted) const {
    if (isOtherUsersHome(gap.path)) {
        gap.evidence.emplace_back(otherUsersHomeEvidence);
        return decide(gap, CoverageReason::otherUser, EvidenceConfidence::inferred,
                      CoverageAction::noneAvailable);
    }
    if (restricted)
        return decide(gap, CoverageReason::systemProtected, EvidenceConfidence::measured,
                      CoverageAction::noneAvailable);
    // Only the bits for others: the group is not looked at.
    if (metadata && (metadata->mode & 05) != 05 && metadata->ownerUID != userID_)
        return decide(gap, CoverageReason::unixPermissions, EvidenceConfidence::inferred,
                      CoverageAction::noneAvailable);
    // The rules below all turn on Full Disk Access, so a platform without it stops here.
    if (!locations_->hasFullDiskAccess)
        return decide(gap, CoverageReason::accessRefused, EvidenceConfidence::unknown,
                      CoverageAction::noneAvailable);

    // Any status other than granted, including one that could not be determined, is treated as
    // missing access.
    const bool granted = fullDiskAccess_ == FullDiskAccessStatus::granted;
    if (isPrivacyProtected(gap.path)) {
        gap.evidence.emplace_back(privacyEvidence);
        if (granted) {
            gap.evidence.emplace_back(grantedYetRefusedEvidence);
            return decide(gap, CoverageReason::accessRefused, EvidenceConfidence::unknown,
                          CoverageAction::noneAvailable);
        }
        return decide(gap, CoverageReason::privacyRestricted, EvidenceConfidence::inferred,
                      CoverageAction::grantFullDiskAccess);
    }
    if (granted)
        return decide(gap, CoverageReason::accessRefused, EvidenceConfidence::unknown,
                      CoverageAction::noneAvailable);
    // Reached only without the permission and outside the listed locations. The plain form lets a
    // path spelled through the data root still count as inside the home.
    if (home_.isPrefix(plainForm(gap.path))) {
        gap.evidence.emplace_back(ownHomeEvidence);
        return decide(gap, CoverageReason::privacyRestricted, EvidenceConfidence::inferred,
                      CoverageAction::grantFullDiskAccess);
    }
    // Nothing explains the refusal, so its cause stays unknown, but granting the permission is
    // still worth suggesting because it is missing.
    decide(gap, CoverageReason::accessRefused, EvidenceConfidence::unknown,
           CoverageAction::grantFullDiskAccess);
}

StorageCoverageGap CoverageGapInspector::gap(const CoverageIssue& issue) const {
    StorageCoverageGap gap;
    gap.path = issue.path;
    gap.kind = issue.kind;
    gap.errorCode = issue.errorCode;
    gap.nodeID = issue.nodeID;
    const SpaceCategory category = matcher_.position(issue.path).category;
    gap.category = category;
    // On Linux, error 13 reads "Error 13: Permission denied".
    if (issue.errorCode)
        gap.evidence.push_back("Error " + std::to_string(*issue.errorCode) + ": " +
                               std::system_category().message(*issue.errorCode));
    const bool systemCategory = policy(category) == SpaceCategoryPolicy::protected_;

    // Returns before the metadata is read, so protection rests on the category alone and no owner
    // or size is filled in.
    if (issue.kind == CoverageIssueKind::vanished) {
        gap.isProtected = systemCategory;
        decide(gap, CoverageReason::vanished, EvidenceConfidence::measured, CoverageAction::noneNeeded);
        return gap;
    }

    // Absent metadata is not an error: the gap then lacks owner, mode and size, and the issue's
    // kind still gives it a reason.
    std::optional<Metadata> metadata = metadata_(issue.path);
    bool restricted = false;
    if (metadata) {
        // The mask drops the file type and keeps the permission, set-ID and sticky bits: a
        // directory's 040750 is shown as 750.
        gap.evidence.push_back("Owner UID " + std::to_string(metadata->ownerUID) + ", mode " +
                               octal(metadata->mode & 07777u));
        if (locations_->restrictedFlag != 0 && (metadata->flags & locations_->restrictedFlag)) {
            gap.evidence.emplace_back(restrictedEvidence);
            restricted = true;
        }
        // The bytes of the path's own entry, not of what lies below it; the sort falls back on
        // them when there is no subtree estimate.
        gap.measuredDirectoryBytes = metadata->allocatedBytes;
        gap.ownerUID = metadata->ownerUID;
    }
    gap.isProtected = systemCategory || restricted;

    using Kind = CoverageIssueKind;
    // Except for a refusal, the kind itself states the reason, hence the measured confidence.
    switch (issue.kind) {
    case Kind::permissionDenied:
        judgeRefusal(gap, metadata, restricted);
        break;
    case Kind::mountPointSkipped:
    case Kind::coveredByAnotherRoot:
    case Kind::alreadyVisited:
        decide(gap, CoverageReason::mountExcluded, EvidenceConfidence::measured, CoverageAction::noneNeeded);
        break;
    case Kind::cloudPlaceholderNotTraversed:
        decide(gap, CoverageReason::dataless, EvidenceConfidence::measured, CoverageAction::noneNeeded);
        break;
    case Kind::changedDuringScan:
        decide(gap, CoverageReason::changedDuringScan, EvidenceConfidence::measured,
               CoverageAction::scanAgain);
        break;
    case Kind::excluded:
        decide(gap, CoverageReason::userExcluded, EvidenceConfidence::measured,
               CoverageAction::reviewExclusions);
        break;
    case Kind::ioError:
        decide(gap, CoverageReason::ioError, EvidenceConfidence::measured, CoverageAction::scanAgain);
        break;
    case Kind::timedOut:
        decide(gap, CoverageReason::timedOut, EvidenceConfidence::measured, CoverageAction::scanAgain);
        break;
    // Already returned above; the case keeps the switch complete without a default.
    case Kind::vanished:
        break;
    }
    return gap;
}

std::vector<StorageCoverageGap> CoverageGapInspector::gaps(const std::vector<CoverageIssue>& issues) const {
    std::vector<StorageCoverageGap> result;
    for (const CoverageIssue& issue : issues)
        if (isReportedGap(issue.kind))
            result.push_back(gap(issue));
    // Gaps of 8192 bytes, 0 bytes and unknown size come out in that order. Being stable, the sort
    // leaves gaps equal in size, category and path in the order of their issues.
    std::ranges::stable_sort(result, [](const StorageCoverageGap& a, const StorageCoverageGap& b) {
        if (std::int64_t sa = sortSize(a), sb = sortSize(b); sa != sb)
            return sa > sb;
        if (std::string_view ca = sortCategory(a), cb = sortCategory(b); ca != cb)
            return ca < cb;
        return a.path < b.path;
    });
    return result;
}

} // namespace brevanto
