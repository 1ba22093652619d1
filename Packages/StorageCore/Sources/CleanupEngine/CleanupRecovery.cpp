#include "CleanupEngine/CleanupRecovery.h"

#include "CleanupEngine/DescriptorWalk.h"
#include "CleanupEngine/PolicyTables.h"
#include "CleanupEngine/PrivateFiles.h"
#include "CleanupEngine/TrashInfo.h"
#include "CleanupEngine/TrashLocating.h"
#include "CleanupEngine/TrashNames.h"

#include <cerrno>

namespace brevanto {

namespace {

/// Texts that name a facility of one platform only.
struct RecoveryText {
    std::string_view darwinText;
    std::string_view linuxText;
};

constexpr RecoveryText folderGone{
    "Its original folder no longer exists or is now a link; use the Finder.",
    "Its original folder no longer exists or is now a link; use the file manager."};
constexpr std::string_view trashGone =
    "Its Trash folder is no longer available (the volume may be disconnected).";
constexpr std::string_view notInTrash = RestoreOutcome::goneFromTrash;
constexpr std::string_view changedInTrash = "It changed since it was moved, so it was left in the Trash.";
constexpr std::string_view infoChangedInTrash =
    "Its information file in the Trash changed since it was moved, so it was left in the Trash.";
constexpr std::size_t longestName = 255;

RestoreOutcome unavailable(std::string_view detail) {
    return RestoreOutcome{RestoreOutcome::Unavailable{std::string(detail)}};
}

std::string shown(const RecoveryText& text) {
    return std::string(PolicyTable::running().linuxTexts ? text.linuxText : text.darwinText);
}

/// Whether an object read now is the one the job moved: its identity, its kind, and its
/// birth time where both sides know it. `inTrash` adds, for a file, its size and
/// modification time, which nothing changes there; at its own place an edit made since
/// is the user's and does not make it another object.
bool isMovedObject(const EntryStatus& found, const ObjectState& expected, const TrashEvidence& evidence,
                   bool inTrash) {
    if (found.state.identity != expected.identity || found.state.kind != expected.kind)
        return false;
    if (evidence.birthTime && found.birthTime && !(*evidence.birthTime == *found.birthTime))
        return false;
    if (inTrash && expected.kind == NodeKind::file)
        return found.state.logicalBytes == expected.logicalBytes &&
               found.state.modificationTime == expected.modificationTime;
    return true;
}

/// A Trash folder as the journal recorded it, with the information folder beside it
/// when that opens too.
struct JournalledTrash {
    DirectoryHandle files;
    std::optional<DirectoryHandle> info;
    /// Why the information folder did not open, when it did not.
    std::optional<FSError> infoFailure;

    /// Absent when the folder no longer opens without a link or is another folder now.
    static std::optional<JournalledTrash> open(const RawPath& trash, const FileIdentity& identity,
                                               FileOperations& operations) {
        auto files = DirectoryHandle::open(trash, operations);
        if (!files)
            return std::nullopt;
        auto found = files->identity();
        if (!found || *found != identity)
            return std::nullopt;
        std::optional<DirectoryHandle> info;
        std::optional<FSError> infoFailure;
        if (std::optional<RawPath> beside = TrashFolder::infoBeside(trash)) {
            if (auto opened = DirectoryHandle::open(*beside, operations))
                info = std::move(*opened);
            else
                infoFailure = opened.error();
        }
        return JournalledTrash{std::move(*files), std::move(info), infoFailure};
    }

    /// The information file the journal recorded for `name`: taken up when it is there
    /// as written; nothing when none was recorded or it is known to be gone (the file,
    /// or its whole folder, removed); ESTALE when anything else stands in its place or
    /// it cannot be looked at.
    std::expected<std::optional<TrashInfoReservation>, FSError>
    recordedInfo(std::string_view name, const TrashEvidence& evidence) const {
        if (!evidence.trashInfo)
            return std::nullopt;
        if (!info) {
            if (infoFailure && infoFailure->code == ENOENT)
                return std::nullopt;
            return std::unexpected(FSError{ESTALE});
        }
        auto adopted = TrashInfoReservation::adopt(*info, name, *evidence.trashInfo);
        if (adopted)
            return std::optional<TrashInfoReservation>(std::move(*adopted));
        if (adopted.error().code == ENOENT)
            return std::nullopt;
        return std::unexpected(FSError{ESTALE});
    }

    /// Whether `name` still holds the object of that identity, changed or not.
    bool holds(std::string_view name, const FileIdentity& identity) const {
        auto found = files.state(name);
        return found && found->identity == identity;
    }

    /// Removes the information file of `name` when it is the one the journal recorded
    /// and nothing stands under that name: whatever does came in through the name that
    /// file reserved, and without it the desktop could neither list nor restore it.
    void withdrawOwnInfo(std::string_view name, const TrashEvidence& evidence) const {
        auto found = files.state(name);
        if (found || found.error().code != ENOENT)
            return;
        if (auto own = recordedInfo(name, evidence); own && *own)
            (*own)->withdraw();
    }
};

/// The intent of each item's last announced move, in full.
std::map<std::int64_t, JournalRecord::Intent> lastIntents(const std::vector<JournalRecord>& records) {
    std::map<std::int64_t, JournalRecord::Intent> last;
    for (const JournalRecord& record : records)
        if (const auto* intent = std::get_if<JournalRecord::Intent>(&record.value))
            last.insert_or_assign(intent->item, *intent);
    return last;
}

/// What the intent that led to this move recorded beside it; nothing when the last
/// intent is of another move.
TrashEvidence evidenceOf(const std::map<std::int64_t, JournalRecord::Intent>& intents, std::int64_t item,
                         const ItemMovedToTrash& moved) {
    auto found = intents.find(item);
    if (found == intents.end() || found->second.trash != moved.trash ||
        found->second.trashIdentity != moved.trashIdentity || found->second.trashName != moved.trashName)
        return {};
    return TrashEvidence{found->second.trashInfo, found->second.birthTime};
}

/// The path of the item's folder with `name` in it.
RawPath placeOf(const ScopedLocation& location, std::string_view name) {
    RawPath path = location.root;
    for (size_t i = 0; i + 1 < location.components.size(); ++i)
        path = path.appending(location.components[i]);
    return path.appending(name);
}

/// Where in its folder the moved object stands, under its own or a restored name.
std::optional<RestoreOutcome> atItsPlace(const CleanupItem& item, const TrashEvidence& evidence,
                                         FileOperations& operations) {
    auto walked = walk(item.location, {}, operations);
    if (!walked)
        return std::nullopt;
    const std::vector<std::string> names = CleanupRecovery::restoreNames(item.location.name());
    for (size_t i = 0; i < names.size(); ++i) {
        auto found = walked->directory.status(names[i]);
        if (!found || !isMovedObject(*found, item.expected, evidence, false))
            continue;
        RawPath path = placeOf(item.location, names[i]);
        if (i == 0)
            return RestoreOutcome{RestoreOutcome::Restored{std::move(path)}};
        return RestoreOutcome{RestoreOutcome::RestoredAs{std::move(path)}};
    }
    return std::nullopt;
}

/// Where an item whose move was announced but never recorded is now; its information
/// file is kept with an item in the Trash (written again when missing) and removed
/// anywhere else, unless the Trash still holds an object under that name.
ItemOutcome settleMove(const CleanupItem& item, const JournalRecord::Intent& intent,
                       FileOperations& operations) {
    const TrashEvidence evidence{intent.trashInfo, intent.birthTime};
    std::optional<JournalledTrash> trash =
        JournalledTrash::open(intent.trash, intent.trashIdentity, operations);
    if (trash) {
        auto found = trash->files.status(intent.trashName);
        if (found && isMovedObject(*found, item.expected, evidence, true)) {
            bool ours = !evidence.trashInfo || !trash->info;
            if (!ours) {
                auto adopted =
                    TrashInfoReservation::adopt(*trash->info, intent.trashName, *evidence.trashInfo);
                if (adopted) {
                    ours = true;
                } else if (adopted.error().code == ENOENT) {
                    // Moved without its information file: the desktop could not list it.
                    TrashInfoReservation::reserve(*trash->info, intent.trashName, *evidence.trashInfo);
                    ours = true;
                }
            }
            // Another program's information file under its name: the object there is
            // not taken for this item's.
            if (ours)
                return ItemOutcome{
                    ItemOutcome::MovedToTrash{intent.trash, intent.trashIdentity, intent.trashName}};
        }
    }
    auto withdrawOwnInfo = [&] {
        if (trash)
            trash->withdrawOwnInfo(intent.trashName, evidence);
    };
    if (auto walked = walk(item.location, {}, operations)) {
        auto found = walked->directory.status(item.location.name());
        if (found && isMovedObject(*found, item.expected, evidence, false)) {
            withdrawOwnInfo();
            return ItemOutcome{ItemOutcome::Skipped{
                SkipReason::stoppedAfterError, "The job stopped before moving it; it is still in place."}};
        }
    }
    withdrawOwnInfo();
    return ItemOutcome{ItemOutcome::Unknown{
        "The job stopped while moving it, and it is neither in place nor in the Trash."}};
}

} // namespace

std::vector<std::string> CleanupRecovery::restoreNames(std::string_view name) {
    auto [base, ext] = TrashNames::splitExtension(name);
    std::vector<std::string> names{std::string(name)};
    auto add = [&](std::string candidate) {
        if (candidate.size() <= longestName)
            names.push_back(std::move(candidate));
    };
    add(base + " (restored)" + ext);
    for (int n = 2; n <= 20; ++n)
        add(base + " (restored " + std::to_string(n) + ")" + ext);
    return names;
}

RestoreOutcome CleanupRecovery::restore(const CleanupItem& item, const RawPath& trash,
                                        const FileIdentity& trashIdentity, std::string_view trashName,
                                        const TrashEvidence& evidence) const {
    std::optional<JournalledTrash> opened = JournalledTrash::open(trash, trashIdentity, *operations);
    if (!opened)
        return unavailable(trashGone);
    auto found = opened->files.status(trashName);
    if (!found) {
        // Deleted from the Trash by hand, or by a tool that left its information file:
        // the one this job wrote for the name now describes nothing, and file managers
        // would go on listing an item that is not there. Only that very file goes, and
        // only while nothing stands under the name.
        opened->withdrawOwnInfo(trashName, evidence);
        return unavailable(notInTrash);
    }
    // Something stands under its name but is not what was moved (another object, or the
    // item edited in the Trash): it stays there, untouched, as the Trash lists it.
    if (!isMovedObject(*found, item.expected, evidence, true))
        return unavailable(changedInTrash);
    // Its information file, as written, goes once the item is back. Another in its
    // place means the object there came into the Trash some other way, whatever inode it
    // has. None at all (removed by hand or by a tool) leaves the object to be told by its
    // identity, kind, size and times, which matched above: without this restore nothing
    // could put it back.
    auto info = opened->recordedInfo(trashName, evidence);
    if (!info)
        return unavailable(infoChangedInTrash);

    auto walked = walk(item.location, {}, *operations);
    if (!walked)
        return unavailable(shown(folderGone));
    const DirectoryHandle& parent = walked->directory;
    const std::vector<std::string> names = restoreNames(item.location.name());
    for (size_t i = 0; i < names.size(); ++i) {
        if (auto refused = exclusiveRename(opened->files, trashName, parent, names[i])) {
            if (refused->code == EEXIST)
                continue;
            return RestoreOutcome{RestoreOutcome::Failed{
                refused->code, "It could not be moved back: " + refused->text() + "."}};
        }
        syncFolder(parent);
        syncFolder(opened->files);
        RawPath path = placeOf(item.location, names[i]);
        auto back = parent.state(names[i]);
        if (!back || back->identity != found->state.identity)
            return RestoreOutcome{RestoreOutcome::Failed{
                EIO, "It was moved back but could not be confirmed at " + path.displayString() + "."}};
        if (*info)
            (*info)->withdraw();
        if (i == 0)
            return RestoreOutcome{RestoreOutcome::Restored{std::move(path)}};
        return RestoreOutcome{RestoreOutcome::RestoredAs{std::move(path)}};
    }
    return RestoreOutcome{
        RestoreOutcome::Failed{EEXIST, "The original name and every alternative are taken."}};
}

std::expected<std::map<std::int64_t, RestoreOutcome>, CleanupError>
CleanupRecovery::restore(const Uuid& job, const std::optional<std::set<std::int64_t>>& items) const {
    auto lock = journal.lock();
    if (!lock)
        return std::unexpected(lock.error());
    std::optional<CleanupReceipt> receipt = journal.receipt(job);
    if (!receipt)
        return std::unexpected(CleanupError::journalUnavailable("the job's records cannot be read."));
    auto writer = journal.writer(job, false);
    if (!writer)
        return std::unexpected(writer.error());
    const auto intents = lastIntents(journal.records(job).records);

    std::map<std::int64_t, RestoreOutcome> outcomes;
    for (const CleanupReceipt::Entry& entry : receipt->entries) {
        if (!entry.isInTrash() || (items && !items->contains(entry.item.id)))
            continue;
        const auto& moved = std::get<ItemMovedToTrash>(entry.outcome->value);
        if (auto appended = writer->append({JournalRecord::RestoreIntent{entry.item.id, clock()}}); !appended)
            return std::unexpected(appended.error());
        RestoreOutcome outcome = restore(entry.item, moved.trash, moved.trashIdentity, moved.trashName,
                                         evidenceOf(intents, entry.item.id, moved));
        if (auto appended = writer->append({JournalRecord::RestoreResult{entry.item.id, outcome, clock()}});
            !appended)
            return std::unexpected(appended.error());
        outcomes.insert_or_assign(entry.item.id, std::move(outcome));
    }
    return outcomes;
}

std::vector<Uuid> CleanupRecovery::reconcileInterruptedJobs() const {
    auto lock = journal.lock();
    if (!lock)
        return {};
    std::vector<Uuid> interrupted;
    for (const Uuid& job : journal.jobIDs()) {
        CleanupJournal::Records read = journal.records(job);
        if (read.records.empty() ||
            !std::holds_alternative<JournalRecord::Started>(read.records.front().value))
            continue;
        const CleanupPlan& plan = std::get<JournalRecord::Started>(read.records.front().value).plan;
        bool ended = false;
        std::set<std::int64_t> settled;
        std::set<std::int64_t> movingBack; // a move back announced and not recorded
        for (const JournalRecord& record : read.records) {
            std::visit(
                [&](const auto& r) {
                    using T = std::decay_t<decltype(r)>;
                    if constexpr (std::is_same_v<T, JournalRecord::Finished> ||
                                  std::is_same_v<T, JournalRecord::Interrupted>)
                        ended = true;
                    else if constexpr (std::is_same_v<T, JournalRecord::Result> ||
                                       std::is_same_v<T, JournalRecord::Reconciled>)
                        settled.insert(r.item);
                    else if constexpr (std::is_same_v<T, JournalRecord::RestoreIntent>)
                        movingBack.insert(r.item);
                    else if constexpr (std::is_same_v<T, JournalRecord::RestoreResult>)
                        movingBack.erase(r.item);
                },
                record.value);
        }
        const auto intents = lastIntents(read.records);
        std::optional<CleanupJournal::Writer> writer;
        auto append = [&](JournalRecord record) {
            if (!writer) {
                auto opened = journal.writer(job, false);
                if (!opened)
                    return false;
                writer = std::move(*opened);
            }
            return writer->append(record).has_value();
        };

        if (!ended) {
            auto opened = journal.writer(job, false);
            if (!opened)
                continue;
            writer = std::move(*opened);
            bool gaveUp = false;
            for (const CleanupItem& item : plan.items) {
                auto intent = intents.find(item.id);
                if (settled.contains(item.id) || intent == intents.end())
                    continue;
                ItemOutcome outcome = settleMove(item, intent->second, *operations);
                if (!append({JournalRecord::Reconciled{item.id, std::move(outcome), clock()}})) {
                    gaveUp = true;
                    break;
                }
            }
            // Tried again next time; the items settled so far stay settled.
            if (gaveUp)
                continue;
            if (append({JournalRecord::Interrupted{clock()}}))
                interrupted.push_back(job);
        }

        if (movingBack.empty())
            continue;
        std::optional<CleanupReceipt> receipt = journal.receipt(job);
        if (!receipt)
            continue;
        for (const CleanupReceipt::Entry& entry : receipt->entries) {
            if (!movingBack.contains(entry.item.id) || !entry.isInTrash())
                continue;
            const auto& moved = std::get<ItemMovedToTrash>(entry.outcome->value);
            const TrashEvidence evidence = evidenceOf(intents, entry.item.id, moved);
            // Still in the Trash: the move back never happened, and the next restore
            // finds it there.
            std::optional<JournalledTrash> trash =
                JournalledTrash::open(moved.trash, moved.trashIdentity, *operations);
            if (trash && trash->holds(moved.trashName, entry.item.expected.identity))
                continue;
            std::optional<RestoreOutcome> back = atItsPlace(entry.item, evidence, *operations);
            if (!back)
                continue;
            if (trash)
                trash->withdrawOwnInfo(moved.trashName, evidence);
            if (!append({JournalRecord::RestoreResult{entry.item.id, std::move(*back), clock()}}))
                break;
        }
    }
    return interrupted;
}

} // namespace brevanto
