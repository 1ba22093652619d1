#include "CleanupEngine/CleanupExecutor.h"

#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/CleanupPlanner.h"
#include "CleanupEngine/DescriptorWalk.h"
#include "CleanupEngine/FlagRefusal.h"
#include "CleanupEngine/PlanDigest.h"
#include "CleanupEngine/PrivateFiles.h"
#include "CleanupEngine/ProtectedInside.h"
#include "CleanupEngine/TrashInfo.h"
#include "CleanupEngine/TrashNames.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace brevanto {

namespace {

/// Texts that name a facility of one platform only.
struct ExecutorText {
    std::string_view darwinText;
    std::string_view linuxText;
};

constexpr ExecutorText platformPart{"It is part of macOS.", "It is part of the operating system."};
constexpr ExecutorText notAllowedHead{"macOS did not allow moving it (",
                                      "The system did not allow moving it ("};
constexpr ExecutorText notAllowedTail{"); it may need administrator rights or Full Disk Access.",
                                      "); it may need administrator rights."};

constexpr std::string_view noTrash =
    "Its volume has no usable Trash; it was not moved and nothing was deleted.";

ItemOutcome skipped(SkipReason reason, std::string detail) {
    return ItemOutcome{ItemOutcome::Skipped{reason, std::move(detail)}};
}

ItemOutcome failed(int code, std::string detail) {
    return ItemOutcome{ItemOutcome::Failed{code, std::move(detail)}};
}

/// Whether the location's root is `root` and its components are those of its path
/// below it: what the scope check decides on is exactly what is walked.
bool liesBelow(const ScopedLocation& location, const AuthorizedRoot& root) {
    if (root.path != location.root)
        return false;
    const RawPath path = location.path(); // the components below are views into it
    auto below = root.path.relativeComponents(path);
    return below &&
           std::equal(below->begin(), below->end(), location.components.begin(), location.components.end());
}

} // namespace

CleanupExecutor::CleanupExecutor(MutationScope scope, ProtectedPathPolicy policy, CleanupJournal journal,
                                 std::shared_ptr<const TrashLocating> trash,
                                 std::shared_ptr<const ProcessListing> processes,
                                 std::shared_ptr<const CodeSignatureReading> signatures)
    : scope(std::move(scope))
    , policy(std::move(policy))
    , journal(std::move(journal))
    , trash(std::move(trash))
    , processes(std::move(processes))
    , signatures(std::move(signatures)) {}

std::pair<std::string, std::string> CleanupExecutor::splitExtension(std::string_view name) {
    return TrashNames::splitExtension(name);
}

std::vector<std::string> CleanupExecutor::trashNames(std::string_view name, Date now) {
    return TrashNames::candidates(name, TrashNames::stamp(now));
}

std::vector<SpaceObservation> CleanupExecutor::observeSpace(const std::vector<CleanupItem>& items,
                                                            FileOperations& operations) {
    std::vector<SpaceObservation> observations;
    for (const CleanupItem& item : items) {
        auto root = DirectoryHandle::open(item.location.root, operations);
        if (!root)
            continue;
        std::optional<VolumeSpace> volume = root->volume();
        if (!volume || std::any_of(observations.begin(), observations.end(),
                                   [&](const SpaceObservation& o) { return o.mountPath == volume->mount; }))
            continue;
        observations.push_back(SpaceObservation{volume->free, volume->free, volume->mount, volume->available,
                                                volume->available});
    }
    std::sort(observations.begin(), observations.end(),
              [](const SpaceObservation& a, const SpaceObservation& b) { return a.mountPath < b.mountPath; });
    return observations;
}

std::expected<CleanupReceipt, CleanupError> CleanupExecutor::run(const CleanupPlan& plan,
                                                                 const CleanupConfirmation& confirmation,
                                                                 const ScanCancellation& cancellation,
                                                                 const Progress& progress) const {
    if (scope.isSafeMode)
        return std::unexpected(CleanupError::safeMode());
    if (!confirms(confirmation, plan))
        return std::unexpected(CleanupError::confirmationMismatch());
    if (plan.policyVersion != ProtectedPathPolicy::version)
        return std::unexpected(CleanupError::stalePolicy());
    // A copy that is to stay must not go with the job, not even inside a folder of it,
    // and not even when the user left that folder out: the plan was reviewed as a whole.
    for (const CleanupItem& item : plan.items)
        if (const auto* duplicate = std::get_if<CleanupOrigin::Duplicate>(&item.origin.value))
            for (const CleanupItem& other : plan.items)
                if (other.path().isPrefix(duplicate->keep))
                    return std::unexpected(CleanupError::confirmationMismatch());

    auto lock = journal.lock();
    if (!lock)
        return std::unexpected(lock.error());
    const Uuid job = Uuid::random();
    auto writer = journal.writer(job, true);
    if (!writer)
        return std::unexpected(writer.error());

    auto append = [&](JournalRecord record) { return writer->append(record); };
    if (auto appended = append(
            {JournalRecord::Started{plan, confirmation, clock(), observeSpace(plan.items, *operations)}});
        !appended)
        return std::unexpected(appended.error());

    const auto count = static_cast<std::int64_t>(plan.items.size());
    bool cancelled = false;
    for (std::int64_t i = 0; i < count; ++i) {
        const CleanupItem& item = plan.items[static_cast<size_t>(i)];
        if (progress)
            progress(i, count);
        ItemOutcome outcome;
        if (confirmation.excludedItems.contains(item.id)) {
            outcome = skipped(SkipReason::deselected, "Deselected in the review.");
        } else if (cancelled || cancellation.isCancelled()) {
            outcome = skipped(SkipReason::cancelled, "Stopped before this item.");
            cancelled = true;
        } else {
            auto processed = process(item, *writer, confirmation.isScheduled);
            if (!processed)
                return std::unexpected(processed.error());
            outcome = std::move(*processed);
        }
        // Once stopped, the items left are only recorded as untried: they are forced to
        // disk with the closing line, in one go, so that a stop (or a quit) is not kept
        // waiting for a sync per item. Lost in a crash, they would read as not reached.
        if (auto appended =
                writer->append({JournalRecord::Result{item.id, std::move(outcome), clock()}}, !cancelled);
            !appended)
            return std::unexpected(appended.error());
    }
    if (progress)
        progress(count, count);
    if (auto appended =
            append({JournalRecord::Finished{clock(), cancelled, observeSpace(plan.items, *operations)}});
        !appended)
        return std::unexpected(appended.error());

    // Only someone else removing or damaging the file during the job takes its receipt.
    std::optional<CleanupReceipt> receipt = journal.receipt(job);
    if (!receipt)
        return std::unexpected(CleanupError::journalUnavailable("the job's records cannot be read."));
    return std::move(*receipt);
}

std::expected<CleanupReceipt, InterfaceError>
CleanupExecutor::execute(const CleanupPlan& plan, const CleanupConfirmation& confirmation) {
    ScanCancellation never;
    auto receipt = run(plan, confirmation, never);
    if (!receipt)
        return std::unexpected(InterfaceError{receipt.error().description()});
    return std::move(*receipt);
}

std::expected<ItemOutcome, CleanupError>
CleanupExecutor::process(const CleanupItem& item, CleanupJournal::Writer& writer, bool scheduled) const {
    const ScopedLocation& location = item.location;
    const ObjectState& expected = item.expected;
    const bool linuxTexts = policy.table().linuxTexts;
    auto shown = [linuxTexts](const ExecutorText& text) {
        return std::string(linuxTexts ? text.linuxText : text.darwinText);
    };

    // 1-4: where it lies and what may be done there.
    std::optional<AuthorizedRoot> root = scope.root(location.path());
    if (!root || !liesBelow(location, *root))
        return skipped(SkipReason::outsideScope, "It is outside the folders Brevanto may change.");
    if (PolicyVerdict verdict = policy.evaluate(location, root->kind, expected.kind); !verdict.isAllowed())
        return skipped(SkipReason::protectedLocation, std::move(*verdict.deniedReason));
    if (root->kind == AuthorizedRoot::Kind::fixture &&
        !CleanupPlanner::isMarkedFixture(root->path, *operations))
        return skipped(SkipReason::outsideScope, "The fixture root is not marked as a test fixture.");
    if (item.ancestors.size() != location.components.size())
        return skipped(SkipReason::parentChanged,
                       "The plan's record of the folders on the way is incomplete.");

    // 5-8: still the very object that was reviewed, reached through the same folders.
    auto walked = walk(location, item.ancestors, *operations);
    if (!walked) {
        const auto* failedOpen = std::get_if<WalkFailure::OpenFailed>(&walked.error().value);
        if (failedOpen && failedOpen->code == ENOENT)
            return skipped(SkipReason::missing, "A folder on the way no longer exists.");
        return skipped(SkipReason::parentChanged, walked.error().detail());
    }
    const DirectoryHandle& parent = walked->directory;
    auto status = parent.status(location.name());
    if (!status) {
        if (status.error().code == ENOENT)
            return skipped(SkipReason::missing, "It no longer exists.");
        return failed(status.error().code, "It cannot be read: " + status.error().text() + ".");
    }
    const ObjectState& state = status->state;
    if (state.identity != expected.identity || state.kind != expected.kind)
        return skipped(SkipReason::identityChanged, "Another item now has this name; it was left alone.");
    // Folders get no content test: their times move whenever an entry comes or goes.
    if (expected.kind == NodeKind::file && (state.logicalBytes != expected.logicalBytes ||
                                            !(state.modificationTime == expected.modificationTime)))
        return skipped(SkipReason::contentChanged, "It was modified after the review.");

    // 9-14: nothing protects it and nothing still uses it.
    if (auto reason = flagRefusal(state.bsdFlags, policy.table()))
        return skipped(SkipReason::protectedFlags, std::move(*reason));
    // What an application keeps in its own folder now, which its name cannot tell.
    if (state.kind == NodeKind::directory)
        if (PolicyVerdict inside = protectedInside(policy, location, root->kind, *operations);
            !inside.isAllowed())
            return skipped(SkipReason::protectedLocation, std::move(*inside.deniedReason));
    CleanupDetector detector = CleanupDetector::forItem(*root, policy, clock(), *operations);
    detector.appNames = {{"com.apple.dt.Xcode", "Xcode"}};
    if (auto reason = detector.refusal(item.origin, location, state, scheduled))
        return skipped(SkipReason::protectedLocation, std::move(*reason));
    if (item.mustNotBeRunning) {
        const RawPath& application = *item.mustNotBeRunning;
        if (signatures && application.isPrefix(location.path()) &&
            signatures->signingInfo(application).signer == CodeSigner::applePlatform)
            return skipped(SkipReason::protectedLocation, shown(platformPart));
        std::optional<ProcessSnapshot> running = processes ? processes->runningProcesses() : std::nullopt;
        if (!running)
            return skipped(SkipReason::running,
                           "It cannot be told whether it is running. Quit it and review again.");
        if (size_t n = running->processes(application).size(); n > 0)
            return skipped(SkipReason::running, "It is running (" + std::to_string(n) +
                                                    " process(es)). Quit it and review again.");
    }

    // 15: the Trash of its own mount, a folder of the user's that a rename reaches. The
    // device alone cannot tell: a bind mount shares it, and a rename across mounts fails.
    const Date now = clock();
    std::optional<TrashFolder> folder = trash ? trash->trashFolder(location.path()) : std::nullopt;
    std::optional<OpenedTrash> opened =
        folder ? OpenedTrash::open(*folder, expected.identity.device, static_cast<std::uint32_t>(::getuid()),
                                   *operations)
               : std::nullopt;
    std::optional<MountFacts> trashMount = opened ? opened->files.mount() : std::nullopt;
    std::optional<std::string> infoText = folder ? folder->infoText(location.path(), now) : std::nullopt;
    if (!opened || !trashMount || !status->mount.staysOn(*trashMount) || !infoText)
        return skipped(SkipReason::trashUnavailable, std::string(noTrash));

    // 16: the move. Per name: the intent, the name reserved by its information file, the
    // exclusive rename, the syncs; a rename that does not happen takes its information
    // file back, and nothing else is ever tried in its place.
    const FileIdentity trashIdentity{expected.identity.device, opened->filesIdentity.inode};
    for (const std::string& name : trashNames(location.name(), now)) {
        if (opened->files.state(name))
            continue;
        JournalRecord::Intent intent{item.id, folder->files, trashIdentity,    name,
                                     clock(), *infoText,     status->birthTime};
        if (auto appended = writer.append({std::move(intent)}); !appended)
            return std::unexpected(appended.error());
        if (hooks.beforeMove)
            if (auto hooked = hooks.beforeMove(item); !hooked)
                return std::unexpected(hooked.error());

        auto reservation = TrashInfoReservation::reserve(opened->info, name, *infoText);
        if (!reservation && reservation.error().code == EEXIST)
            continue;
        if (!reservation)
            return failed(reservation.error().code,
                          "It could not be moved: " + reservation.error().text() + ".");

        if (auto refused = exclusiveRename(parent, location.name(), opened->files, name)) {
            reservation->withdraw();
            if (refused->code == EEXIST)
                continue;
            if (refused->code == EACCES || refused->code == EPERM)
                return failed(refused->code, shown(notAllowedHead) + refused->text() + shown(notAllowedTail));
            return failed(refused->code, "It could not be moved: " + refused->text() + ".");
        }
        // The rename has happened whatever the syncs say; they only hasten its record.
        syncFolder(opened->files);
        syncFolder(parent);
        if (hooks.afterMove)
            if (auto hooked = hooks.afterMove(item); !hooked)
                return std::unexpected(hooked.error());

        auto moved = opened->files.state(name);
        if (moved && moved->identity == expected.identity)
            return ItemOutcome{ItemOutcome::MovedToTrash{folder->files, trashIdentity, name}};
        // Another object took the item's place between the checks and the rename.
        if (exclusiveRename(opened->files, name, parent, location.name()))
            return failed(EIO, "It was replaced during the move and the other item could not be put back; it "
                               "is in the Trash as " +
                                   DisplayName::render(name) + ".");
        syncFolder(parent);
        syncFolder(opened->files);
        reservation->withdraw();
        return skipped(SkipReason::changedDuringMove,
                       "It was replaced during the move; the other item was put back.");
    }
    return failed(EEXIST, "No free name was found in the Trash.");
}

} // namespace brevanto
