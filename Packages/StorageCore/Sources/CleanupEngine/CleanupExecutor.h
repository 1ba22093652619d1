#pragma once
// Carries out a reviewed and confirmed plan: every item that is still exactly the object
// that was reviewed, still inside the authorised roots and still allowed, is moved into
// the Trash of its own mount by one exclusive rename, with its information file beside
// it so that the desktop lists it and can put it back. Nothing is ever deleted, copied
// or overwritten; an item that fails a check, or that the file system will not rename,
// stays where it is with a reason the user can read. Every step is journalled before
// and after it happens, and the receipt is rebuilt from the journal.

#include "AppInventory/ProcessListing.h"
#include "CleanupEngine/ApplicationRegistry.h"
#include "CleanupEngine/CleanupError.h"
#include "CleanupEngine/CleanupJournal.h"
#include "CleanupEngine/FileOperations.h"
#include "CleanupEngine/MutationScope.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/TrashLocating.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/Interfaces.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

class CleanupExecutor final : public CleanupExecuting {
public:
    /// Test points around each rename into the Trash; the application sets neither. A
    /// failure of either ends the whole run with that failure.
    struct Hooks {
        /// After the item's intent line, before anything is created in the Trash.
        std::function<std::expected<void, CleanupError>(const CleanupItem&)> beforeMove;
        /// After the rename and the syncs, before the object in the Trash is checked.
        std::function<std::expected<void, CleanupError>(const CleanupItem&)> afterMove;
    };
    /// Items begun and items in the plan; called on the thread that runs the job.
    using Progress = std::function<void(std::int64_t begun, std::int64_t count)>;

    MutationScope scope;
    ProtectedPathPolicy policy;
    CleanupJournal journal;
    /// Finds each item's Trash: `SystemTrashLocator`, or a `FixedTrashLocator` for fixtures.
    std::shared_ptr<const TrashLocating> trash;
    /// Tells whether an application that must not run does: `ProcProcessListing`.
    std::shared_ptr<const ProcessListing> processes;
    /// Tells an application that is part of the system: `ApplicationRegistry::live()`,
    /// which on Linux reads no signature, so that no item is refused for it.
    std::shared_ptr<const CodeSignatureReading> signatures;
    Hooks hooks{};
    /// The clock of every line, Trash name and information file; a test may fix it.
    std::function<Date()> clock = &Date::now;
    /// The kernel the items are looked at and moved through; a test may hand in a fake.
    FileOperations* operations = &FileOperations::real();

    CleanupExecutor(MutationScope scope, ProtectedPathPolicy policy, CleanupJournal journal,
                    std::shared_ptr<const TrashLocating> trash,
                    std::shared_ptr<const ProcessListing> processes,
                    std::shared_ptr<const CodeSignatureReading> signatures);

    /// Runs the job and returns its receipt. Refuses before anything is written in safe
    /// mode (`safeMode`), for a confirmation of another plan or of this plan as it was
    /// (`confirmationMismatch`), for a plan of another policy version (`stalePolicy`),
    /// for a plan that would also move a duplicate's kept copy (`confirmationMismatch`),
    /// and while another job holds the journal (`anotherJobRunning`). The token is read
    /// between items only.
    std::expected<CleanupReceipt, CleanupError> run(const CleanupPlan& plan,
                                                    const CleanupConfirmation& confirmation,
                                                    const ScanCancellation& cancellation,
                                                    const Progress& progress = {}) const;

    /// `run` with a token that nothing cancels; the error's description is the
    /// `CleanupError`'s.
    std::expected<CleanupReceipt, InterfaceError> execute(const CleanupPlan& plan,
                                                          const CleanupConfirmation& confirmation) override;

    /// Checks one item again and moves it; fails only when the journal or a hook does.
    std::expected<ItemOutcome, CleanupError> process(const CleanupItem& item, CleanupJournal::Writer& writer,
                                                     bool scheduled) const;

    /// One reading of the space of each mount that holds an item's root, as both the
    /// before and the after figures, by mount path.
    static std::vector<SpaceObservation> observeSpace(const std::vector<CleanupItem>& items,
                                                      FileOperations& operations = FileOperations::real());
    /// The name before and from its extension, as the Trash names split it.
    static std::pair<std::string, std::string> splitExtension(std::string_view name);
    /// The names an item may get in the Trash, in the order they are tried, stamped with
    /// the time now.
    static std::vector<std::string> trashNames(std::string_view name, Date now = Date::now());
};

} // namespace brevanto
