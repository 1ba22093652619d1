#pragma once
// The applications of a Linux desktop: what its menus list (the visible application
// entries of the XDG data folders, the Flatpak exports and snapd's entries) and the
// AppImages kept in the usual folders. Each application is its bundle: a Flatpak's
// folder in its installation, a snap's folder, the AppImage file, the top-level path of
// the package that installed the program, else the program or the entry itself; the
// entries of one bundle make one application.

#include "AppInventory/DesktopEntry.h"
#include "AppInventory/PackageOwnership.h"
#include "Scanner/SystemCommandRunner.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Interfaces.h"
#include "StorageIndex/XdgFolders.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class DesktopApplicationDiscovery final : public ApplicationInventoryProviding {
public:
    /// Where this desktop keeps what discovery reads.
    struct Locations {
        RawPath home;
        RawPath dataHome;              // $XDG_DATA_HOME
        std::vector<RawPath> dataDirs; // $XDG_DATA_DIRS, most important first
        RawPath userFlatpak;           // the user's Flatpak installation
        RawPath systemFlatpak{"/var/lib/flatpak"};
        RawPath snapDesktop{"/var/lib/snapd/desktop"};
        RawPath snapMount{"/snap"};
        /// Where a program named without a folder is looked for, in this order.
        std::vector<RawPath> programFolders;
        std::vector<RawPath> appImageFolders;
        /// The user's languages for names, most wanted first ("de_DE.UTF-8").
        std::vector<std::string> locales;

        /// The locations of `home` under an environment: "applications" of $XDG_DATA_HOME
        /// (else ~/.local/share) and of $XDG_DATA_DIRS (else /usr/local/share and
        /// /usr/share); programs where `programFoldersOf` looks;
        /// AppImages in ~/Applications, ~/AppImages, ~/.local/bin and the download folder;
        /// languages from $LANGUAGE and the first of $LC_ALL, $LC_MESSAGES and $LANG.
        static Locations forHome(const RawPath& home, const XdgFolders::Environment& environment);

        /// Where a desktop looks for a program an entry names without a folder: the
        /// absolute folders of $PATH in its order, then /usr/local/bin, /usr/bin, /bin and
        /// ~/.local/bin where $PATH does not name them.
        static std::vector<RawPath> programFoldersOf(const RawPath& home,
                                                     const XdgFolders::Environment& environment);

        /// The entry folders in the order their entries take precedence, then the AppImage
        /// folders; each once.
        std::vector<RawPath> roots() const;

        bool operator==(const Locations&) const = default;
    };

    static constexpr std::int64_t nameLimit = 100'000;
    /// How many folder levels below an entry folder hold entries ("kde4/kate.desktop").
    static constexpr int entryDepth = 3;
    static constexpr std::size_t textLimit = 100; // user-perceived characters of a version or a name
    /// An "Icon" value longer than this (a path's limit) is none.
    static constexpr std::size_t iconLimit = 4096;
    /// A window class longer than this is none.
    static constexpr std::size_t windowClassLimit = 255;
    static constexpr std::chrono::seconds flatpakTimeout{20};
    static constexpr std::int64_t flatpakOutputLimit = 1'048'576;
    static constexpr std::int64_t snapYamlLimit = 1'048'576;

    /// `packages` tells which package installed a program (none: no package manager is
    /// asked); `runner` runs flatpak once for the Flatpaks' versions (none: they stay
    /// unknown).
    DesktopApplicationDiscovery(Locations locations, std::shared_ptr<const PackageOwnership> packages,
                                std::shared_ptr<const SystemCommandRunning> runner)
        : locations_(std::move(locations))
        , packages_(std::move(packages))
        , runner_(std::move(runner)) {}

    /// The roots of `Locations::forHome` under this process's environment that are
    /// folders (not links).
    static std::vector<RawPath> defaultRoots(const RawPath& homeFolder);

    /// The applications under the roots: a root named "applications" holds desktop
    /// entries, taking precedence over the roots after it; any other root holds AppImages.
    /// Sorted by name as a file manager sorts names, equal names by path.
    std::vector<InstalledApplication> discover(const std::vector<RawPath>& roots) const;
    /// `discover` on the calling thread; it never fails.
    std::expected<std::vector<InstalledApplication>, InterfaceError>
    discoverApplications(const std::vector<RawPath>& roots) override;

    /// The program file a word of an entry names: an absolute path, or a bare name found
    /// in the first of `folders` that has it; then with every link resolved. Absent when
    /// there is no such regular file, and for a relative path with a folder in it.
    static std::optional<RawPath> programPath(std::string_view word, std::span<const RawPath> folders);
    /// The program file a command starts, its links resolved: `programPath` of a program
    /// run directly; of what an opener opens only an executable file (never a document or
    /// a folder); for an entry "gio launch" starts, that entry's program, else the entry.
    static std::optional<RawPath> commandPath(const DesktopEntry::Command& command,
                                              std::span<const RawPath> folders);
    /// Whether a TryExec value names an executable file: the test of whether an entry is
    /// shown.
    static bool isInstalled(std::string_view tryExec, std::span<const RawPath> folders);

    /// The versions of `flatpak list --app --columns=application,version` by application
    /// id; the first line of an id counts, and an empty version is none.
    static std::map<std::string, std::string, std::less<>> flatpakVersions(std::string_view output);
    /// The top-level "version:" of a snap's meta/snap.yaml, without quotes.
    static std::optional<std::string> snapVersion(std::string_view snapYaml);
    /// A name from a desktop entry or a file as the inventory shows it: one line (line
    /// breaks, tabs and other controls as spaces), control and bidirectional control
    /// characters that remain escaped as `DisplayName::render` escapes them, cut to
    /// `textLimit` user-perceived characters. Invalid UTF-8 comes as U+FFFD.
    static std::string shownName(std::string_view text);
    /// A desktop ID's stem when it is a reverse-DNS name ("org.gnome.Calculator"): a valid
    /// bundle identifier whose first part is letters only and whose parts do not begin
    /// with a digit.
    static std::optional<std::string> reverseDNSIdentifier(std::string_view stem);

    const Locations& locations() const { return locations_; }

private:
    struct Listed;
    struct Bundle;
    std::vector<Listed> listedEntries(const std::vector<RawPath>& folders) const;
    Bundle bundleOf(const Listed& listed) const;
    std::optional<std::pair<RawPath, bool>> flatpakInstallation(const RawPath& entry,
                                                                std::string_view id) const;
    std::optional<std::string> installedSnapVersion(std::string_view name) const;

    Locations locations_;
    std::shared_ptr<const PackageOwnership> packages_;
    std::shared_ptr<const SystemCommandRunning> runner_;
};

} // namespace brevanto
