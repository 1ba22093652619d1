#include "StorageDomain/SpaceCategory.h"

namespace brevanto {

namespace {

// The same categories for the locations of a Linux system: the file-system
// hierarchy, the XDG base and user folders (by their default names), and the usual
// places of package managers, container engines, virtual machines and model stores.
// Patterns are relative to "/"; "home/*" is any user's home folder. Categories
// without a Linux location (device backups, shared Library files) have no row.
constexpr SpaceCategoryPatternRow linuxRows[] = {
    {"usr", SpaceCategory::macOS},
    {"bin", SpaceCategory::macOS},
    {"sbin", SpaceCategory::macOS},
    {"lib", SpaceCategory::macOS},
    {"lib32", SpaceCategory::macOS},
    {"lib64", SpaceCategory::macOS},
    {"boot", SpaceCategory::macOS},
    {"var/lib/flatpak/runtime", SpaceCategory::downloadedSystemAssets},
    {"home/*/.local/share/flatpak/runtime", SpaceCategory::downloadedSystemAssets},
    {"var", SpaceCategory::osManaged},
    {"etc", SpaceCategory::osManaged},
    {"var/cache/PackageKit", SpaceCategory::updateStaging},
    {"var/cache/apt/archives", SpaceCategory::updateStaging},
    {"var/cache/dnf", SpaceCategory::updateStaging},
    {"var/cache/pacman/pkg", SpaceCategory::updateStaging},
    {".snapshots", SpaceCategory::documentVersions},
    {"var/lib/mlocate", SpaceCategory::systemIndexes},
    {"var/lib/plocate", SpaceCategory::systemIndexes},
    {"home/*/.local/share/baloo", SpaceCategory::systemIndexes},
    {"home/*/.cache/tracker3", SpaceCategory::systemIndexes},
    {"var/lib/systemd", SpaceCategory::systemServiceData},
    {"var/crash", SpaceCategory::systemServiceData},
    {"tmp", SpaceCategory::temporary},
    {"var/tmp", SpaceCategory::temporary},
    {"var/cache", SpaceCategory::temporary},
    {"var/log", SpaceCategory::logs},
    {"home/*/.cache", SpaceCategory::userCaches},
    {"opt", SpaceCategory::applications},
    {"snap", SpaceCategory::applications},
    {"var/lib/snapd", SpaceCategory::applications},
    {"var/lib/flatpak", SpaceCategory::applications},
    {"home/*/.local/share/flatpak", SpaceCategory::applications},
    {"home/*/Applications", SpaceCategory::applications},
    {"home/*/.config", SpaceCategory::appData},
    {"home/*/.local/share", SpaceCategory::appData},
    {"home/*/.local/state", SpaceCategory::appData},
    {"home/*/.var/app", SpaceCategory::appContainers},
    {"home/*/snap", SpaceCategory::appContainers},
    {"usr/local", SpaceCategory::developer},
    {"home/*/.npm", SpaceCategory::developer},
    {"home/*/.yarn", SpaceCategory::developer},
    {"home/*/.cargo", SpaceCategory::developer},
    {"home/*/.rustup", SpaceCategory::developer},
    {"home/*/.gradle", SpaceCategory::developer},
    {"home/*/.m2", SpaceCategory::developer},
    {"home/*/.android", SpaceCategory::developer},
    {"home/*/Android", SpaceCategory::developer},
    {"home/*/go", SpaceCategory::developer},
    {"home/*/.bun", SpaceCategory::developer},
    {"home/*/.nvm", SpaceCategory::developer},
    {"home/*/.pyenv", SpaceCategory::developer},
    {"home/*/.conda", SpaceCategory::developer},
    {"home/*/.nuget", SpaceCategory::developer},
    {"home/*/.local/share/pnpm", SpaceCategory::developer},
    {"var/lib/docker", SpaceCategory::virtualMachines},
    {"var/lib/containers", SpaceCategory::virtualMachines},
    {"var/lib/libvirt", SpaceCategory::virtualMachines},
    {"home/*/.docker", SpaceCategory::virtualMachines},
    {"home/*/.local/share/containers", SpaceCategory::virtualMachines},
    {"home/*/.local/share/libvirt", SpaceCategory::virtualMachines},
    {"home/*/.local/share/gnome-boxes", SpaceCategory::virtualMachines},
    {"home/*/VirtualBox VMs", SpaceCategory::virtualMachines},
    {"home/*/.lima", SpaceCategory::virtualMachines},
    {"home/*/.colima", SpaceCategory::virtualMachines},
    {"home/*/.vagrant.d", SpaceCategory::virtualMachines},
    {"home/*/.ollama", SpaceCategory::aiModels},
    {"usr/share/ollama", SpaceCategory::aiModels},
    {"home/*/.lmstudio", SpaceCategory::aiModels},
    {"home/*/.cache/huggingface", SpaceCategory::aiModels},
    {"home/*/.cache/lm-studio", SpaceCategory::aiModels},
    {"home/*/.thunderbird", SpaceCategory::mailMessages},
    {"home/*/.local/share/evolution/mail", SpaceCategory::mailMessages},
    {"var/mail", SpaceCategory::mailMessages},
    {"var/spool/mail", SpaceCategory::mailMessages},
    {"home/*/Documents", SpaceCategory::documents},
    {"home/*/Desktop", SpaceCategory::documents},
    {"home/*/Downloads", SpaceCategory::documents},
    {"home/*/Pictures", SpaceCategory::media},
    {"home/*/Music", SpaceCategory::media},
    {"home/*/Videos", SpaceCategory::media},
    {"home/*/Dropbox", SpaceCategory::cloudStorage},
    {"home/*/Nextcloud", SpaceCategory::cloudStorage},
    {"home/*/.local/share/Trash", SpaceCategory::trash},
    {"home/*/.local", SpaceCategory::userLibraryOther},
    {"home", SpaceCategory::homeOther},
    // The superuser's home folder lies outside /home; it is a home like the others (see
    // `otherHomes`), so its caches, trash and documents are placed as theirs are.
    {"root", SpaceCategory::homeOther},
};

constexpr std::string_view linuxOtherHomes[] = {"root"};

constexpr SpaceCategoryTable linuxRulesTable{linuxRows, "home", {}, {}, linuxOtherHomes};

} // namespace

// The table has internal linkage, so other source files reach it through this function. Every call
// returns a reference to the same constant object, which lives as long as the program; the caller
// neither owns nor frees it.
const SpaceCategoryTable& linuxSpaceCategoryTable() {
    return linuxRulesTable;
}

} // namespace brevanto
