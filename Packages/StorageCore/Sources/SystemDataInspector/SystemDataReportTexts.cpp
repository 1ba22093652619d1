/*
 * Holds two constant tables of report wording, one for macOS and one for Linux, and hands out
 * references to them. A table joins the texts with function pointers for the location catalogue
 * and for the reason, action and category titles, so a caller that takes one table gets wording
 * and catalogue of the same platform together. Two of the accessors name a table outright,
 * whatever system the program was built for, while `platform()` is settled when the code is
 * compiled. The tables sit in an anonymous namespace, so other source files reach them only
 * through these accessors, and nothing has to be set up before a call.
 */
#include "SystemDataInspector/SystemDataReportTexts.h"

namespace brevanto {

namespace {

// Designated initialisers must follow the order in which the struct declares its fields, so moving
// a field there means moving it in both tables. A text left out still compiles and reads as empty,
// and a pointer left out is null, so a new field needs an entry in each table. Some entries are
// fragments to be joined to other text: those that begin with a space, a semicolon or a lower-case
// "but", and `leftoverUnknownTo`, which ends in a space. Their first and last characters are part
// of the wording. The type of each pointer field picks the matching overload of `darwinTitle`.
constexpr SystemDataReportTexts darwinTexts{
    .catalog = &SystemDataClassifier::darwinCatalog,
    .reasonTitle = &darwinTitle,
    .actionTitle = &darwinTitle,
    .categoryTitle = &darwinTitle,
    .hasFullDiskAccess = true,
    .barPlatform = SystemDataSummaryBuilder::Platform::darwin,
    .applicationDataExplanation =
        "Data apps keep in Library folders: settings, databases, containers and downloaded content.",
    .userContentExplanation =
        "Apps, documents, media, cloud copies and other files. Mostly outside Apple's System Data.",
    .logsExplanation = "Diagnostic logs of apps and macOS.",
    .systemManagedExplanation = "Indexes, databases, update staging and assets macOS maintains.",
    .temporaryExplanation = "Temporary files and shared caches macOS clears on its own.",
    .developerExplanation = "Xcode, simulators, SDKs, package managers and build caches.",
    .deviceBackupsExplanation = "Local backups of iPhone and iPad.",
    .mailExplanation = "Mail and Messages databases and attachments.",
    .timeMachineKind = "Time Machine",
    .osUpdateKind = "macOS update (protected)",
    .snapshotsNoSize =
        "but macOS does not tell apps how much each one keeps, so no size is shown and none is added.",
    .snapshotsPurgeableTail =
        " are marked purgeable by macOS: macOS may reclaim them when free space is low, "
        "so they are not guaranteed recoverable bytes and are never removed by Brevanto.",
    .snapshotsEvidence = "Inventory from diskutil; sizes unavailable.",
    .snapshotsAction = "Open Disk Utility to see Private Size and Cumulative Size.",
    .osUpdateConsequences = "macOS needs it to start up or to finish an update.",
    .snapshotAction = "Inspect in Disk Utility (View > Show APFS Snapshots).",
    .volumeFallbackExplanation = "A volume macOS manages.",
    .volumeConsequences = "macOS may fail to start, update or recover.",
    .volumeAction = "Managed by macOS.",
    .swapExplanation =
        "Memory macOS moved to disk. The swap files are on the VM volume, so this is part of it, "
        "not extra.",
    .virtualMemoryExplanation =
        "Swap files and the sleep image on the VM volume. macOS creates and removes them "
        "as memory use changes.",
    .protectedVolumesExplanation =
        "The sealed macOS volume and the volumes macOS needs to start up, recover and "
        "update. Apple counts the sealed volume as macOS and parts of the others as "
        "System Data.",
    .blockedLocationAction = "Give Brevanto Full Disk Access and scan again.",
    .restrictedAccessTail =
        "; granting it reveals most privacy-protected folders, but not those macOS protects "
        "with SIP.",
    .leftoverUnknownTo = "No installed application claims it and Launch Services does not know ",
    .discoveredFileAction = "Inspect it in Finder or Disk Explorer.",
    .unidentifiedSnapshots =
        "Blocks of deleted or changed files kept by snapshots count as in use. macOS does "
        "not report how many.",
    .purgeableTitle = "Files marked purgeable by macOS",
    .purgeableMiddle =
        " scanned files are marked purgeable (EF_IS_PURGEABLE); macOS may reclaim them when space "
        "is needed. ",
    .metadataTitle = "APFS file-system metadata of this volume",
    .metadataExplanation = "Per-volume structures (file-system trees, extended attributes, resource forks of "
                           "some files) that no file lists.",
    .residualIsNot = "This is not Apple's System Data figure, and it is not a cleanup target.",
};

// Linux has no Full Disk Access to advise, lists no snapshots without administrator
// rights, keeps swap in files or partitions of its own, and knows applications by their
// desktop entries.
constexpr SystemDataReportTexts linuxTexts{
    .catalog = &SystemDataClassifier::linuxCatalog,
    .reasonTitle = &title,
    .actionTitle = &title,
    .categoryTitle = &title,
    .hasFullDiskAccess = false,
    .barPlatform = SystemDataSummaryBuilder::Platform::linux_,
    // Linux keeps app data in the XDG folders of the home folder, and publishes no System
    // Data figure of its own to compare with.
    .applicationDataExplanation = "Data apps keep in your home folder's data and settings folders: settings, "
                                  "databases, containers and downloaded content.",
    .userContentExplanation = "Apps, documents, media, cloud copies and other files. Mostly outside System "
                              "Data.",
    .logsExplanation = "Diagnostic logs of apps and the system.",
    .systemManagedExplanation = "Indexes, databases, update staging and assets the system maintains.",
    .temporaryExplanation = "Temporary files and shared caches the system clears on its own.",
    .developerExplanation = "Toolchains, SDKs, package managers and build caches.",
    .deviceBackupsExplanation = "Local backups of phones and tablets.",
    .mailExplanation = "Mail databases and attachments of your mail apps.",
    .timeMachineKind = "Backup",
    .osUpdateKind = "System update (protected)",
    .snapshotsNoSize =
        "but the system does not tell apps how much each one keeps, so no size is shown and none "
        "is added.",
    .snapshotsPurgeableTail =
        " are marked purgeable by the system: it may reclaim them when free space is low, "
        "so they are not guaranteed recoverable bytes and are never removed by Brevanto.",
    .snapshotsEvidence = "Inventory from the volume manager; sizes unavailable.",
    .snapshotsAction = "Listing them needs administrator rights (btrfs subvolume list -s, lvs).",
    .osUpdateConsequences = "The system needs it to start up or to finish an update.",
    .snapshotAction = "Inspect it with btrfs subvolume list -s or lvs (administrator rights).",
    .volumeFallbackExplanation = "A volume the system manages.",
    .volumeConsequences = "The system may fail to start, update or recover.",
    .volumeAction = "Managed by the system.",
    .swapExplanation =
        "Memory the system moved to disk. A swap file is counted where it lies as well; a swap "
        "partition lies outside every file system.",
    .virtualMemoryExplanation = "Swap files and swap partitions. The system moves memory there and back as "
                                "memory use changes.",
    .protectedVolumesExplanation = "The volumes the system needs to start up, recover and update.",
    .blockedLocationAction = "",
    .restrictedAccessTail = "",
    .leftoverUnknownTo = "No installed application claims it and no desktop entry names ",
    .discoveredFileAction = "Inspect it in your file manager or in Explore.",
    .unidentifiedSnapshots =
        "Blocks of deleted or changed files kept by snapshots count as in use. The system "
        "does not report how many.",
    .purgeableTitle = "Files marked purgeable by the system",
    .purgeableMiddle =
        " scanned files are marked purgeable; the system may reclaim them when space is needed. ",
    .metadataTitle = "File-system metadata of this volume",
    .metadataExplanation = "Per-volume structures (inode tables, the journal, file-system trees, extended "
                           "attributes) that no file lists.",
    .residualIsNot = "It is not a figure the system reports, and it is not a cleanup target.",
};

} // namespace

// The result refers to a constant with static storage duration, and its texts are views of string
// literals, so a caller may keep the reference or any view for the life of the program. A Linux
// build gets the macOS wording here as well, together with `hasFullDiskAccess` set and the macOS
// bar platform, which lets both wordings be produced on one machine.
const SystemDataReportTexts& SystemDataReportTexts::darwin() {
    return darwinTexts;
}
// The trailing underscore is needed because GCC and Clang, in their GNU modes on Linux, predefine
// `linux` as a macro, so the plain word would be replaced before the compiler saw a name. The
// table is compiled on every target, and therefore the title and catalogue functions it points to
// have to exist in a macOS build too.
const SystemDataReportTexts& SystemDataReportTexts::linux_() {
    return linuxTexts;
}
// The preprocessor makes the choice, so it cannot change at run time. A Linux target gets its own
// table and any other target falls to the macOS one, which means that a port to a third system
// shows macOS wording until it has a branch here. Code that must agree with this table can pass
// its `barPlatform` on to the summary builder, whose functions take the platform as an argument
// instead of testing the target.
const SystemDataReportTexts& SystemDataReportTexts::platform() {
#ifdef __linux__
    return linuxTexts;
#else
    return darwinTexts;
#endif
}

} // namespace brevanto
