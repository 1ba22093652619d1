#pragma once
// What cleanup never touches, even inside an authorised root: system areas, places the
// system or another application manages, credentials, standard folders, the parts of
// the Library folder that macOS or accounts depend on, and Brevanto's own records. An
// answer is a value, allowed or denied with the sentence the user sees.

#include "CleanupEngine/MutationScope.h"
#include "CleanupEngine/PolicyTables.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/XdgFolders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

struct PolicyVerdict {
    std::optional<std::string> deniedReason{}; // absent: allowed
    /// Denied only for what lies inside it: the folder is never moved whole, while the
    /// items inside it beside what is refused are judged as themselves.
    bool holdsProtected = false;

    static PolicyVerdict allowed() { return {}; }
    static PolicyVerdict denied(std::string_view reason) { return PolicyVerdict{std::string(reason)}; }
    static PolicyVerdict holding(std::string_view reason) { return PolicyVerdict{std::string(reason), true}; }
    bool isAllowed() const { return !deniedReason; }

    bool operator==(const PolicyVerdict&) const = default;
};

class ProtectedPathPolicy {
public:
    /// The version of the running platform's table; every plan records it.
    static constexpr std::int64_t version = 6;
    /// The file that marks a fixture folder; itself protected by name.
    static constexpr std::string_view fixtureMarker = ".brevanto-fixture";

    /// `ownData`: the folders of Brevanto's records (journal, index).
    explicit ProtectedPathPolicy(std::vector<RawPath> ownData = {},
                                 const PolicyTable& table = PolicyTable::running());

    /// The policy for `home` on this system, from this process's environment: also
    /// refuses the user's own standard folders as the desktop's `user-dirs.dirs` names
    /// them (localised or moved ones included), and the Trash, key stores and Brevanto's
    /// folders where `$XDG_DATA_HOME` and `$XDG_CONFIG_HOME` put them; each of these, and
    /// the standard folders and credentials of the table, both as spelled and where the
    /// links on the way lead (a "~/Videos" that links to "~/Media/Films" refuses that
    /// folder and "~/Media" too). The system areas are not applied at or below `home` (a
    /// home in "/var/home").
    static ProtectedPathPolicy forUser(const RawPath& home, std::vector<RawPath> ownData);
    /// The same from a given environment.
    static ProtectedPathPolicy forUser(const RawPath& home, std::vector<RawPath> ownData,
                                       const XdgFolders::Environment& environment);

    /// The same policy with these folders refused as standard folders of `home`, and
    /// every folder that holds one of them too; folders outside `home` are ignored.
    ProtectedPathPolicy withStandardFolders(const RawPath& home, const std::vector<RawPath>& folders) const;
    /// The same policy with these places below `home` refused as credentials, with
    /// everything in them and every folder that holds them.
    ProtectedPathPolicy withCredentialPlaces(const RawPath& home, const std::vector<RawPath>& places) const;
    /// The same policy for the user whose home folder is `home`: roots at or below it are
    /// not system areas, and the table's XDG places are refused in each of these data and
    /// configuration folders that lies below `home` (the others are ignored).
    ProtectedPathPolicy withUserHome(const RawPath& home, const std::vector<RawPath>& dataFolders,
                                     const std::vector<RawPath>& configFolders) const;

    const std::vector<RawPath>& ownData() const { return ownData_; }
    const PolicyTable& table() const { return *table_; }

    /// The verdict for a location under a root of `rootKind`; `objectKind` is what lies
    /// there when the caller knows it.
    PolicyVerdict evaluate(const ScopedLocation& location, AuthorizedRoot::Kind rootKind,
                           std::optional<NodeKind> objectKind = std::nullopt) const;

    /// Whether a folder the policy allows at `location` may still hold what it refuses, so
    /// that only a look inside can tell (an application's own home, and the folders on the
    /// way to one): `insideVerdict` then says what was found.
    bool mayHold(const ScopedLocation& location, AuthorizedRoot::Kind rootKind) const;
    /// The verdict on a folder that holds `inside`, a location below it the policy denies:
    /// a denial for what it holds.
    PolicyVerdict holderOf(const PolicyVerdict& inside) const;

    /// The tests below the home folder alone, on folded names (outermost first).
    PolicyVerdict homeVerdict(const std::vector<std::string>& folded) const;
    /// The tests below an applications folder alone, on folded names.
    PolicyVerdict applicationsVerdict(const std::vector<std::string>& folded,
                                      std::optional<NodeKind> objectKind) const;

    /// The text every name test compares: canonical decomposition and lower case for
    /// UTF-8; for other bytes ASCII lower case with "?" for each byte of 0x80 or more.
    static std::string fold(std::string_view name);

    bool operator==(const ProtectedPathPolicy& other) const {
        return ownData_ == other.ownData_ && standardPaths_ == other.standardPaths_ && home_ == other.home_ &&
               userPlaces_ == other.userPlaces_ && table_ == other.table_;
    }

private:
    /// One of the table's XDG places in the user's own folder, below the home folder.
    struct UserPlace {
        NamePath path; // folded
        PolicyReason reason;
        /// Every folder that holds it is refused too (for credentials).
        bool withHolders = false;
        bool operator==(const UserPlace&) const = default;
    };
    void addPlace(UserPlace place);

    PolicyVerdict denied(PolicyReason reason) const { return PolicyVerdict::denied(table_->text(reason)); }
    PolicyVerdict holding(PolicyReason reason) const { return PolicyVerdict::holding(table_->text(reason)); }
    /// The tests after the own records (system areas, managed names, the root's family).
    PolicyVerdict judge(const ScopedLocation& location, AuthorizedRoot::Kind rootKind,
                        std::optional<NodeKind> objectKind, const std::vector<std::string>& folded) const;
    /// What the credential rows, and those of `extraPaths`, say of `c`: names below the
    /// home folder, or below an application's home in the home's names; absent when they
    /// say nothing. `userHome` adds the user's own places.
    std::optional<PolicyVerdict> credentialVerdict(const std::vector<std::string>& c,
                                                   const std::vector<NamePath>& extraPaths,
                                                   bool userHome) const;

    std::vector<RawPath> ownData_;
    std::vector<NamePath> standardPaths_; // folded, below the home folder
    std::optional<RawPath> home_;
    std::vector<UserPlace> userPlaces_;
    const PolicyTable* table_;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::PolicyVerdict> {
    size_t operator()(const brevanto::PolicyVerdict& v) const noexcept {
        return v.deniedReason ? brevanto::hashValues(1, *v.deniedReason, v.holdsProtected)
                              : brevanto::hashValues(0);
    }
};
