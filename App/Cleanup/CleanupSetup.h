#pragma once
// Where one run's cleanups may change anything and with what: the user's home (or a test
// fixture root), the journal folder, the Trash, Brevanto's own records that no cleanup
// may touch, and the safe-mode switch as it stood when the setup was taken. A value:
// the planner, the job and restore each get a copy on their own thread, where the
// engine's objects are built from it, since building them reads the disk.

#include "CleanupEngine/CleanupExecutor.h"
#include "CleanupEngine/CleanupJournal.h"
#include "CleanupEngine/MutationScope.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/TrashLocating.h"
#include "Model/LaunchKeys.h"
#include "StorageDomain/RawPath.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto {

struct CleanupSetup {
    /// Launch keys of the cleanup pages; tests run the application on fixture folders.
    static constexpr std::string_view journalPathKey = "BrevantoCleanupJournalPath";
    static constexpr std::string_view fixtureRootKey = "BrevantoCleanupFixtureRoot";
    static constexpr std::string_view trashPathKey = "BrevantoCleanupTrashPath";

    /// Absent when the user has no absolute home: then nothing is in scope.
    std::optional<RawPath> home{};
    /// In place of the user's scope when present.
    std::optional<RawPath> fixtureRoot{};
    /// The one Trash of fixture items; only with a fixture root.
    std::optional<RawPath> fixtureTrash{};
    CleanupJournal journal{RawPath(), CleanupJournal::standardMinimumFreeBytes};
    /// The index file a launch key named, absolute.
    std::optional<RawPath> indexFile{};
    /// The user allows moving items to the Trash; false is safe mode.
    bool isEnabled = false;

    /// The setup of a run with these launch keys and this home, in safe mode. The journal
    /// is the launch key's folder, else the user's standard one.
    static CleanupSetup forRun(const LaunchKeys& launchKeys, std::optional<RawPath> home);

    /// The fixture root alone when one is set, else the user's home and applications
    /// folders; in safe mode unless enabled.
    MutationScope scope() const;
    /// Brevanto's own records, as written and with their links resolved: the journal
    /// folder, "Brevanto" in the user's data folder, and a named index file with its
    /// journals, its lock and the history database beside it.
    std::vector<RawPath> ownData() const;
    /// The user's protected folders and Brevanto's own records.
    ProtectedPathPolicy policy() const;
    /// The fixture Trash, else the Trash of each item's mount; none without a home.
    std::shared_ptr<const TrashLocating> trash() const;
    /// An executor of this setup that reads the running processes from /proc.
    CleanupExecutor executor() const;
};

} // namespace brevanto
