#pragma once
// The installed packages of a Debian system as dpkg records them: its status file
// ("/var/lib/dpkg/status") and the file list of each package ("info/<package>.list"),
// read once from the files rather than through dpkg-query, which reads the whole status
// file again for every question. Which folders no package owns is learnt from the lists
// themselves: a folder two installed packages list is shared.

#include "AppInventory/PackageOwnership.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brevanto {

class DpkgDatabase final : public PackageOwnership {
public:
    struct Package {
        std::string identifier; // as dpkg-query's ${binary:Package}: "vim", "libc6:amd64"
        std::string name;
        std::string architecture;
        bool multiArchSame = false;
        std::optional<std::string> version;
        /// "Essential: yes", or priority "required" or "important".
        bool isPartOfSystem = false;
        std::optional<Date> installDate; // when its file list was last written
        /// The paths of its file list, as listed; absent when the list could not be read.
        std::optional<std::vector<std::string>> files;

        bool operator==(const Package&) const = default;
    };

    static constexpr std::string_view liveRoot = "/var/lib/dpkg";
    static constexpr std::int64_t statusLimit = 256 * 1024 * 1024;
    static constexpr std::int64_t listLimit = 64 * 1024 * 1024;

    /// The packages of a status file that are installed (status "installed", whatever
    /// is wanted of them), in file order, without files or install dates. A package's
    /// identifier carries its architecture when several architectures may be installed
    /// side by side ("Multi-Arch: same") or when it is not the native one, which is the
    /// architecture of dpkg's own package.
    static std::vector<Package> installedPackages(std::string_view status);

    /// Reads the status file and every installed package's file list under `root`.
    /// Absent when `root` holds no status file; a status file that cannot be read gives
    /// a database without packages and with that problem.
    static std::shared_ptr<const DpkgDatabase> load(const RawPath& root);
    /// `load` of this system's database.
    static std::shared_ptr<const DpkgDatabase> live();

    /// Tells whether a listed path with nothing listed inside it is a folder (an empty one,
    /// such as base-files' "/home" or "/tmp") rather than a file.
    using FolderCheck = std::function<bool(std::string_view path)>;

    /// The packages in ascending order of identifier. Without `isFolder` a path counts as
    /// a folder only when something listed lies inside it.
    DpkgDatabase(std::vector<Package> packages, std::vector<std::string> problems,
                 const FolderCheck& isFolder = {});
    DpkgDatabase(const DpkgDatabase&) = delete;
    DpkgDatabase& operator=(const DpkgDatabase&) = delete;

    const std::vector<Package>& packages() const { return packages_; }
    /// What went wrong reading the status file, for the inventory's problems.
    const std::vector<std::string>& problems() const { return problems_; }

    /// The folders of the file-system hierarchy that every system has and the folders
    /// above them, in either spelling of the merged /usr: "/usr/bin", "/usr/lib" and
    /// its multiarch folders ("/usr/lib/x86_64-linux-gnu"), "/usr/share/applications",
    /// the systemd unit folders, "/etc", "/var/lib", "/opt", and "/bin", "/lib".
    static bool isSystemFolder(std::string_view path);
    /// The other spelling of a path under the merged /usr ("/bin/sh" for "/usr/bin/sh"
    /// and back); absent for a path outside the merged folders.
    static std::optional<std::string> otherSpelling(std::string_view path);
    /// The /usr form of a path under the merged folders ("/usr/bin/ls" for "/bin/ls");
    /// any other path unchanged: one name for both spellings.
    static std::string usrSpelling(std::string_view path);

    /// A system folder, or a folder two or more installed packages list, in either
    /// spelling: no package owns it.
    bool isStandardFolder(std::string_view path) const;
    /// The top-level paths a package owns, in ascending byte order. A folder the package
    /// lists with nothing listed inside it is none: listing a folder alone only says that
    /// it is there ("/home", "/tmp", "/proc"), not that what later lies in it is the
    /// package's.
    std::vector<RawPath> items(const Package& package) const;
    /// Whether an installed package lists exactly this path, in either spelling.
    bool lists(const RawPath& path) const override;

    /// The first package, in identifier order, that lists the path in either spelling,
    /// unless the path is a standard folder.
    std::optional<PackageOwner> owner(const RawPath& path) const override;

private:
    struct PathFacts {
        std::uint32_t listedBy = 0;   // how many packages list it
        std::uint32_t firstOwner = 0; // index of the first of them
        std::uint32_t lastOwner = 0;  // index of the last, so that none counts twice
        bool hasListedChild = false;  // some listed path lies inside it
        bool isFolder = false;        // it has a listed child, or it is an empty folder
    };
    const PathFacts* facts(std::string_view path) const;
    bool isShared(std::string_view path) const;
    /// Listed, nothing listed inside it, and a folder as `folderCheck_` sees it.
    bool isEmptyFolder(std::string_view path) const;

    std::vector<Package> packages_;
    std::vector<std::string> problems_;
    /// Keys view the packages' file lists, which never change after construction.
    std::unordered_map<std::string_view, PathFacts> paths_;
    FolderCheck folderCheck_;
};

} // namespace brevanto
