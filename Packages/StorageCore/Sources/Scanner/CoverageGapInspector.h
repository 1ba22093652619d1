#pragma once
// Turns the places a scan could not measure into coverage gaps for the System Data
// report: for each, why it stayed unmeasured, how sure that is, what the user could do
// and the facts behind it, judged from the issue's kind and error number, the owner,
// mode and flags of the path, where it lies (another person's home, a privacy-guarded
// location, the user's own home) and whether Full Disk Access is granted.

#include "Scanner/FullDiskAccessProbe.h"
#include "StorageAccounting/CategoryMatcher.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageCoverageGap.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brevanto {

class SystemCalls;

/// The places and permission facilities of one platform that the inspector's rules
/// look at.
struct CoverageLocations {
    /// The folder that holds the home folders ("<homesFolder>/<user>").
    std::string_view homesFolder;
    /// The home folder every user shares; not anyone's own. Empty where there is none.
    std::string_view sharedHome;
    /// Where the data volume's root is also mounted; a path below it is judged by its
    /// plain form (its components after this prefix). Empty where there is none.
    std::string_view dataRoot;
    /// Locations the platform's privacy protection guards: absolute, and relative to
    /// the home folder.
    std::span<const std::string_view> privacyProtected;
    std::span<const std::string_view> privacyProtectedInHome;
    /// The file flag that marks a path the system itself protects; 0 where there is none.
    std::uint32_t restrictedFlag = 0;
    /// Whether there is a Full Disk Access permission to grant; without one, a refusal
    /// no other rule explains is only "access refused", with nothing to advise.
    bool hasFullDiskAccess = false;

    static const CoverageLocations& darwinLocations();
    static const CoverageLocations& linuxLocations();
    static const CoverageLocations& platformLocations();
};

class CoverageGapInspector {
public:
    /// What is known of a path.
    struct Metadata {
        std::uint32_t ownerUID = 0;
        /// File type and permission bits.
        std::uint16_t mode = 0;
        /// File flags; always 0 on Linux, which has none of this kind.
        std::uint32_t flags = 0;
        std::int64_t allocatedBytes = 0;

        bool operator==(const Metadata&) const = default;
    };
    /// Must be callable from any thread.
    using MetadataReader = std::function<std::optional<Metadata>(const RawPath&)>;

    CoverageGapInspector(std::uint32_t userID, RawPath home, FullDiskAccessStatus fullDiskAccess,
                         MetadataReader metadata = liveMetadata,
                         CategoryMatcher matcher = CategoryMatcher::standard(),
                         const CoverageLocations& locations = CoverageLocations::platformLocations());

    /// The gap one issue stands for. Never fails; the metadata of a vanished path is
    /// not read.
    StorageCoverageGap gap(const CoverageIssue& issue) const;
    /// The gaps of the issues that are gaps (not the scan's own decisions to skip a
    /// place), largest first, then by category name, then by path.
    std::vector<StorageCoverageGap> gaps(const std::vector<CoverageIssue>& issues) const;

    /// The path's owner, mode and allocated size (a final link is not followed);
    /// absent when it cannot be read. Answered from what the kernel already has: a
    /// network or FUSE file system is not asked for fresher figures, so that a server
    /// that stopped answering cannot hold the report.
    static std::optional<Metadata> liveMetadata(const RawPath& path);
    /// The same through the given kernel calls.
    static std::optional<Metadata> readMetadata(const RawPath& path, SystemCalls& calls);

    std::uint32_t userID() const { return userID_; }
    const RawPath& home() const { return home_; }
    FullDiskAccessStatus fullDiskAccess() const { return fullDiskAccess_; }

private:
    RawPath plainForm(const RawPath& path) const;
    bool isOtherUsersHome(const RawPath& path) const;
    bool isPrivacyProtected(const RawPath& path) const;
    void judgeRefusal(StorageCoverageGap& gap, const std::optional<Metadata>& metadata,
                      bool restricted) const;

    std::uint32_t userID_;
    RawPath home_;
    FullDiskAccessStatus fullDiskAccess_;
    MetadataReader metadata_;
    CategoryMatcher matcher_;
    const CoverageLocations* locations_;
};

} // namespace brevanto
