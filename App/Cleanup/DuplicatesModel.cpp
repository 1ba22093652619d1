/*
 * Finds files with identical content in the shown scan and offers them as a flat Qt list, a
 * heading row for each group followed by its copies. verify starts compare on a thread of its own,
 * progress comes back through posted steps, and finishCompare takes the result and either shows
 * the new groups or brings back the earlier ones. The token in work_ is both the stop flag and the
 * identity of the running comparison, so late reports can be told apart. The choices of what to
 * keep and what to remove are stored by file identity, apart from the groups, and review turns
 * them into cleanup requests. A change of scan stops the comparison and clears everything shown.
 */
#include "Cleanup/DuplicatesModel.h"

#include "CleanupEngine/CleanupPlanner.h"
#include "Design/DateFormatting.h"
#include "Model/AppModel.h"
#include "Model/CleanupModelInterface.h"
#include "Model/CleanupRequestList.h"
#include "Model/ModelTexts.h"
#include "Model/StorageIndexInterface.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageIndex/DuplicateCandidateCursor.h"

#include <QPointer>
#include <algorithm>
#include <chrono>

namespace brevanto {

// Starting shownScan_ at the current scan keeps a later signal for that same scan from clearing
// the list. Activity, index and planning changes are passed on as commandsChanged because
// canVerify and canReview depend on such outside state.
DuplicatesModel::DuplicatesModel(AppModel& app, CleanupModelInterface& cleanup, QObject* parent)
    : QAbstractListModel(parent)
    , app_(app)
    , cleanup_(cleanup)
    , shownScan_(app.session() ? std::optional<std::int64_t>(app.session()->id) : std::nullopt) {
    connect(&app_, &AppModel::sessionChanged, this, &DuplicatesModel::sessionChanged);
    connect(&app_, &AppModel::activityChanged, this, &DuplicatesModel::commandsChanged);
    connect(&app_, &AppModel::indexChanged, this, &DuplicatesModel::commandsChanged);
    connect(&cleanup_, &CleanupModelInterface::isPlanningChanged, this, &DuplicatesModel::commandsChanged);
    // Headings hold a formatted size, so their text changes with the unit. An empty list has no
    // valid first and last index to report.
    connect(&app_, &AppModel::unitStyleChanged, this, [this] {
        if (!rows_.empty())
            emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
    });
}

DuplicatesModel::~DuplicatesModel() {
    // Only asks the thread to stop and does not wait for it; the comparison works on its own
    // captures, not on this model.
    if (work_)
        work_->cancel();
}

// MARK: State

const DuplicatesModel::Copy& DuplicatesModel::keptCopy(const Group& group) const {
    // A choice counts only while its copy is in the group; otherwise the first copy is the kept
    // one. A group must therefore hold at least one copy, and the returned reference lives no
    // longer than the group.
    if (auto chosen = keep_.find(group.id); chosen != keep_.end())
        for (const Copy& copy : group.copies)
            if (copy.node.identity == chosen->second)
                return copy;
    return group.copies.front();
}

bool DuplicatesModel::canVerify() const {
    return app_.session() && app_.activity() == AppModel::Activity::idle;
}

bool DuplicatesModel::canReview() const {
    return !selected_.empty() && !cleanup_.isPlanning();
}

// Adds the allocated size, the space taken on disk, while the headings show the logical size of
// the content.
std::int64_t DuplicatesModel::selectedBytes() const {
    std::int64_t total = 0;
    for (const Group& group : groups_)
        for (const Copy& copy : group.copies)
            if (selected_.contains(copy.node.identity))
                total += copy.node.measurement.allocatedBytes;
    return total;
}

QString DuplicatesModel::subtitle(const std::optional<ScanTarget>& selection) {
    if (!selection)
        return QStringLiteral("No scan");
    if (const Volume* volume = selection->volumeValue())
        return qtText(volume->name);
    return qtText(DisplayName::render(selection->folderPath()->lastComponent()));
}

QString DuplicatesModel::heading(const Group& group) const {
    // The copies are identical, so the logical size of the first one stands for all of them.
    return grouped(static_cast<std::int64_t>(group.copies.size())) + QStringLiteral(" copies \u00b7 ") +
           qtText(
               ByteFormatting::string(group.copies.front().node.measurement.logicalBytes, app_.unitStyle())) +
           QStringLiteral(" each");
}

QString DuplicatesModel::footer() const {
    return grouped(static_cast<std::int64_t>(selected_.size())) + QStringLiteral(" selected \u00b7 up to ") +
           qtText(ByteFormatting::string(selectedBytes(), app_.unitStyle())) +
           QStringLiteral(" after emptying Trash");
}

QString DuplicatesModel::progressText() const {
    // The totals are unknown until the first batch has been read, and until then there is no text.
    if (!progress_ || !progress_->totalFiles || !progress_->totalBytes)
        return QString();
    const ByteUnitStyle style = app_.unitStyle();
    // Of the files compared: those left out are never read, and not counted as checked.
    const std::int64_t files = std::max<std::int64_t>(0, *progress_->totalFiles - progress_->leftOut.files());
    const std::int64_t bytes = std::max<std::int64_t>(0, *progress_->totalBytes - progress_->leftOut.bytes);
    return grouped(progress_->files) + QStringLiteral(" of ") + grouped(files) +
           byCount(files, " file", " files") + QStringLiteral(" \u00b7 ") +
           qtText(ByteFormatting::string(progress_->bytes, style)) + QStringLiteral(" of ") +
           qtText(ByteFormatting::string(bytes, style)) + QStringLiteral(" checked");
}

std::optional<double> DuplicatesModel::progressFraction() const {
    if (!progress_ || !progress_->totalFiles || !progress_->totalBytes)
        return std::nullopt;
    auto share = [](std::int64_t part, std::int64_t whole) {
        // With nothing to compare the share is 1, which also avoids a division by zero.
        return whole > 0 ? std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0) : 1.0;
    };
    // Averages files and bytes, so the bar moves for many small files as well as for a few large
    // ones. With 12 files of which 2 are left out, 5 checked, and 20 of 80 bytes read, it gives
    // (0.5 + 0.25) / 2 = 0.375.
    return (share(progress_->files, *progress_->totalFiles - progress_->leftOut.files()) +
            share(progress_->bytes, *progress_->totalBytes - progress_->leftOut.bytes)) /
           2;
}

QString DuplicatesModel::verifiedMessage(std::size_t groups) {
    return verifiedMessage(groups, LeftOut{});
}

QString DuplicatesModel::verifiedMessage(std::size_t groups, const LeftOut& leftOut) {
    QString text = grouped(static_cast<std::int64_t>(groups)) +
                   (groups == 1 ? QStringLiteral(" verified group") : QStringLiteral(" verified groups")) +
                   QStringLiteral(" in this scan. ");
    // Each of these sentences appears only for a count above zero, so a run that left nothing out
    // by name goes straight to the closing words.
    if (leftOut.belowFolders > 0)
        text += grouped(leftOut.belowFolders) +
                byCount(leftOut.belowFolders, " file below hidden or app-managed folders was not compared. ",
                        " files below hidden or app-managed folders were not compared. ");
    if (leftOut.named > 0)
        text +=
            grouped(leftOut.named) + byCount(leftOut.named, " hidden or app-managed file was not compared. ",
                                             " hidden or app-managed files were not compared. ");
    return text + QStringLiteral("Unreadable or protected files are skipped. Identical files can serve "
                                 "different purposes.");
}

// MARK: Commands

void DuplicatesModel::verify() {
    // A shared pointer, so the index stays alive for the thread even if the application lets go of
    // it. A comparison already running makes the call do nothing.
    const std::shared_ptr<StorageIndexInterface> index = app_.index();
    if (!index || !app_.session() || work_)
        return;
    // A test fixture confines every cleanup to its folder; otherwise the user's home.
    const std::optional<RawPath> root = cleanup_.fixtureRoot() ? cleanup_.fixtureRoot() : app_.home();
    const std::int64_t scanID = app_.session()->id;
    // Shown again should this comparison not end with groups of its own.
    before_ = Shown{groups_, keep_, selected_};
    // The copy in before_ has to be taken ahead of these two calls, which empty the groups and the
    // choices.
    setGroups({});
    clearChoices();
    if (!root) {
        setMessage(failed);
        return;
    }
    setMessage(checking);
    // A fresh token for each run: a report or result that carries another token than work_ belongs
    // to an earlier comparison.
    auto token = std::make_shared<ScanCancellation>();
    setWork(token);
    setProgress(Progress{});
    // From the comparison's thread; a report that comes after its comparison is over is
    // dropped.
    ProgressReport report = [work = &app_.work(), self = QPointer<DuplicatesModel>(this),
                             token](const Progress& progress) {
        // The thread only posts; the model is touched inside the posted step, after checking that
        // it still exists and still runs this comparison.
        work->post([self, token, progress] {
            if (self && self->work_ == token && !token->isCancelled())
                self->setProgress(progress);
        });
    };
    // The closure owns the index pointer, the root, the token and the report, so the comparison
    // can go on after this model is gone.
    QFuture<Compared> comparing = app_.work().runOnThread(
        "brv-duplicates", [index, scanID, root = *root, token, report = std::move(report)] {
            return compare(*index, scanID, root, *token, report);
        });
    whenReady(comparing, this,
              [this, token, scanID](Compared result) { finishCompare(token, scanID, std::move(result)); });
}

void DuplicatesModel::finishCompare(const std::shared_ptr<ScanCancellation>& token, std::int64_t scanID,
                                    Compared result) {
    if (work_ != token)
        return;
    // A stop wins even over a finished comparison: if it was asked for after the last batch, the
    // complete result is still discarded.
    const bool halted = token->isCancelled() || (!result && result.error() == CompareFailure::cancelled);
    if (halted || !result) {
        setMessage(halted ? stopped : failed);
        // What was shown before comes back: a comparison that did not end replaces nothing.
        if (before_) {
            Shown shown = std::move(*before_);
            // The groups go first so that the rows exist when choicesChangedInRows reports the
            // restored choices for them.
            setGroups(std::move(shown.groups));
            keep_ = std::move(shown.keep);
            selected_ = std::move(shown.selected);
            choicesChangedInRows();
        }
    } else if (app_.session() && app_.session()->id == scanID) {
        // Counted before the groups are moved away.
        const std::size_t found = result->groups.size();
        setGroups(std::move(result->groups));
        setMessage(verifiedMessage(found, result->leftOut));
    }
    // A result for a scan no longer shown is dropped.
    before_.reset();
    setProgress(std::nullopt);
    // Comes last because a cleared work_ lets verify start again: a listener that did so earlier
    // would have its new before_ and progress wiped by the lines above.
    setWork(nullptr);
}

void DuplicatesModel::cancel() {
    // Sets the flag only. work_ stays in place until finishCompare runs, so no new comparison can
    // start in between.
    if (work_)
        work_->cancel();
}

// Selecting needs a search, because an identity outside the groups is ignored and the kept copy of
// a group can't be selected. Deselecting just removes the identity, and signals go out only if
// something changed.
void DuplicatesModel::setSelected(const FileIdentity& copy, bool selected) {
    if (selected) {
        for (const Group& group : groups_)
            for (const Copy& member : group.copies)
                if (member.node.identity == copy) {
                    if (keptCopy(group).node.identity == copy)
                        return;
                    if (selected_.insert(copy).second)
                        choicesChangedInRows();
                    return;
                }
        return;
    }
    if (selected_.erase(copy) > 0)
        choicesChangedInRows();
}

void DuplicatesModel::keep(const std::vector<std::uint8_t>& groupID, const FileIdentity& copy) {
    const auto group = std::ranges::find(groups_, groupID, &Group::id);
    if (group == groups_.end() ||
        std::ranges::none_of(group->copies, [&](const Copy& member) { return member.node.identity == copy; }))
        return;
    // Has to be read before keep_ is written, since keptCopy looks there. Choosing the copy that
    // is already kept is stored but changes no row.
    const bool changed = keptCopy(*group).node.identity != copy;
    keep_[groupID] = copy;
    // A copy can't be both kept and selected for removal, so keeping it drops its selection.
    if (selected_.erase(copy) > 0 || changed)
        choicesChangedInRows();
}

QFuture<void> DuplicatesModel::review() {
    std::vector<CleanupRequest> requests;
    for (const Group& group : groups_) {
        const Copy& kept = keptCopy(group);
        for (const Copy& copy : group.copies) {
            // The kept copy is checked again here, so a request can never name the file that is to
            // stay.
            if (!selected_.contains(copy.node.identity) || copy.node.identity == kept.node.identity)
                continue;
            CleanupRequest request;
            request.path = copy.path;
            // The request carries the path and identity of the kept file, the identity of the
            // extra one and the group's id as the digest, so it describes the pair without this
            // model.
            request.origin.value = CleanupOrigin::Duplicate{.keep = kept.path,
                                                            .retained = kept.node.identity,
                                                            .extra = copy.node.identity,
                                                            .digest = group.id};
            request.risk = RiskLevel::reviewRequired;
            request.notes = {"Keep " + kept.path.displayString()};
            requests.push_back(std::move(request));
        }
    }
    return cleanup_.review(reviewTitle, CleanupRequestList(std::move(requests)), {},
                           QStringList{reviewGuidance}, false);
}

// Works batch by batch: read candidates, look up their paths, sort out those that can't be
// compared, verify the rest and append the groups found. It blocks while waiting, so it belongs on
// its own thread. Groups found before a failure or a stop are not returned.
DuplicatesModel::Compared DuplicatesModel::compare(StorageIndexInterface& index, std::int64_t scanID,
                                                   const RawPath& root, const ScanCancellation& cancellation,
                                                   const ProgressReport& report) {
    // Only the files below the root can be compared: candidates elsewhere are not read.
    auto cursor = DuplicateCandidateCursor::open(index.url(), scanID, root);
    if (!cursor)
        return std::unexpected(CompareFailure::failed);
    Comparison result;
    if (cancellation.isCancelled())
        return std::unexpected(CompareFailure::cancelled);
    Progress progress;
    auto lastReport = std::chrono::steady_clock::now();
    auto tell = [&](bool now) {
        auto time = std::chrono::steady_clock::now();
        // Holds reports back until the interval has passed, unless the caller asks for one now;
        // without a report function nothing is sent.
        if (!report || (!now && time - lastReport < std::chrono::duration<double>(progressIntervalSeconds)))
            return;
        lastReport = time;
        report(progress);
    };
    // Counts one file as dealt with. It is used for files passed over below and is also handed to
    // the verification.
    auto checked = [&](const Copy& copy) {
        progress.files += 1;
        progress.bytes = saturatingAdd(progress.bytes, copy.node.measurement.logicalBytes);
        tell(false);
    };
    for (;;) {
        auto batch = (*cursor)->nextBatch(batchTarget, QueryCancellation(cancellation));
        if (!batch)
            return std::unexpected(batch.error().isCancelled() || cancellation.isCancelled()
                                       ? CompareFailure::cancelled
                                       : CompareFailure::failed);
        // Asked again after each batch until the cursor gives its totals, then reported at once so
        // the progress can show its first figures.
        if (!progress.totalFiles)
            if (std::optional<DuplicateCandidateCursor::Totals> totals = (*cursor)->totals()) {
                progress.totalFiles = totals->files;
                progress.totalBytes = totals->bytes;
                tell(true);
            }
        // An empty batch marks the end of the candidates and is the only way to a successful
        // result.
        if (batch->empty()) {
            result.leftOut = progress.leftOut;
            return result;
        }
        std::vector<std::int64_t> ids;
        ids.reserve(batch->size());
        for (const FileNode& node : *batch)
            ids.push_back(node.id);
        QFuture<StorageIndexInterface::Result<std::vector<std::optional<RawPath>>>> looking =
            index.paths(scanID, std::move(ids));
        looking.waitForFinished();
        // A lookup that never answers: the application is going.
        if (looking.isCanceled() || looking.resultCount() == 0 || cancellation.isCancelled())
            return std::unexpected(CompareFailure::cancelled);
        // result() may be called only once a result exists, which the check above makes sure of.
        const auto paths = looking.result();
        // Paths and files are matched by position below, so a list of another length can't be
        // used.
        if (!paths || paths->size() != batch->size())
            return std::unexpected(CompareFailure::failed);
        std::vector<Copy> copies;
        copies.reserve(batch->size());
        for (std::size_t i = 0; i < batch->size(); ++i) {
            const std::optional<RawPath>& path = (*paths)[i];
            // A file without a known path is treated as one outside the root.
            const std::optional<DuplicateVerification::LeftOut> why =
                path ? DuplicateVerification::leftOut(*path, root)
                     : std::optional(DuplicateVerification::LeftOut::notBelowRoot);
            FileNode& node = (*batch)[i];
            using Why = DuplicateVerification::LeftOut;
            // Left out by name: never read, and counted apart from what is checked.
            if (why == Why::inLeftOutFolder || why == Why::leftOutName) {
                (why == Why::inLeftOutFolder ? progress.leftOut.belowFolders : progress.leftOut.named) += 1;
                progress.leftOut.bytes = saturatingAdd(progress.leftOut.bytes, node.measurement.logicalBytes);
                continue;
            }
            // Not compared, but still counted as checked so that the count can reach its total. In
            // a batch of 5 with 1 hidden file and 1 outside the root, the hidden one leaves the
            // total at 4, the outside one counts at once and 3 go on to be compared.
            if (why)
                checked(Copy{std::move(node), RawPath()});
            else
                copies.push_back(Copy{std::move(node), *path});
        }
        tell(false);
        // Sees only this batch, so copies that arrive in different batches are never matched with
        // each other.
        auto found =
            DuplicateVerification::groups(copies, root, cancellation, FileOperations::real(), checked);
        if (!found)
            return std::unexpected(CompareFailure::cancelled);
        std::ranges::move(*found, std::back_inserter(result.groups));
        if (cancellation.isCancelled())
            return std::unexpected(CompareFailure::cancelled);
        tell(true);
    }
}

// MARK: Rows

int DuplicatesModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

DuplicatesModel::RowKind DuplicatesModel::kind(int row) const {
    // A row out of range has no copy either, and so reads as a heading.
    return copy(row) ? RowKind::copy : RowKind::heading;
}

const DuplicatesModel::Group* DuplicatesModel::group(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return nullptr;
    return &groups_[rows_[static_cast<std::size_t>(row)].group];
}

const DuplicatesModel::Copy* DuplicatesModel::copy(int row) const {
    // group checks the range, which makes the direct access to rows_ below valid. The pointer
    // returned leads into groups_ and holds until setGroups replaces them.
    const Group* owner = group(row);
    if (!owner)
        return nullptr;
    const std::optional<std::size_t>& at = rows_[static_cast<std::size_t>(row)].copy;
    return at ? &owner->copies[*at] : nullptr;
}

QVariant DuplicatesModel::data(const QModelIndex& index, int role) const {
    const Group* owner = index.isValid() ? group(index.row()) : nullptr;
    if (!owner)
        return {};
    const Copy* member = copy(index.row());
    switch (role) {
    case kindRole:
        return static_cast<int>(member ? RowKind::copy : RowKind::heading);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return member ? qtText(member->path.displayString()) : heading(*owner);
    case Qt::ToolTipRole:
        return member ? QVariant(qtText(member->path.displayString())) : QVariant();
    case dateRole: {
        // Headings and files without a modification time give an empty text rather than an invalid
        // value.
        if (!member || !member->node.modificationTime)
            return QString();
        // The one date form of every page.
        return DateFormatting::date(*member->node.modificationTime);
    }
    case keptRole:
        return member && keptCopy(*owner).node.identity == member->node.identity;
    case selectedRole:
        return member && selected_.contains(member->node.identity);
    default:
        return {};
    }
}

void DuplicatesModel::setGroups(std::vector<Group> groups) {
    if (groups.empty() && groups_.empty())
        return;
    // Views must not read rows while groups_ and rows_ disagree, so both change inside the one
    // reset. The choices are left alone and are up to the caller.
    beginResetModel();
    groups_ = std::move(groups);
    rows_.clear();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        // Groups of 2 and 3 copies give 7 rows: headings at 0 and 3, copies at 1 to 2 and 4 to 6.
        rows_.push_back({g, std::nullopt});
        for (std::size_t c = 0; c < groups_[g].copies.size(); ++c)
            rows_.push_back({g, c});
    }
    endResetModel();
    emit groupsChanged();
}

void DuplicatesModel::clearChoices() {
    if (keep_.empty() && selected_.empty())
        return;
    keep_.clear();
    selected_.clear();
    choicesChangedInRows();
}

void DuplicatesModel::choicesChangedInRows() {
    // Keeping another copy changes two rows, so the whole range is reported instead of searching
    // for them.
    if (!rows_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {keptRole, selectedRole});
    emit choicesChanged();
    // canReview depends on whether anything is selected.
    emit commandsChanged();
}

void DuplicatesModel::setMessage(std::optional<QString> message) {
    if (message == message_)
        return;
    message_ = std::move(message);
    emit messageChanged();
}

void DuplicatesModel::setProgress(std::optional<Progress> progress) {
    if (progress == progress_)
        return;
    progress_ = std::move(progress);
    emit progressChanged();
}

void DuplicatesModel::setWork(std::shared_ptr<ScanCancellation> work) {
    // Compares the pointers, so a new token counts as a change even if the old one was in the same
    // state.
    if (work == work_)
        return;
    work_ = std::move(work);
    emit workChanged();
}

void DuplicatesModel::sessionChanged() {
    const std::optional<std::int64_t> shown =
        app_.session() ? std::optional<std::int64_t>(app_.session()->id) : std::nullopt;
    // Sent even when the scan stays the same, since canVerify reads the session.
    emit commandsChanged();
    // A signal for the scan already shown must not discard its groups and choices.
    if (shown == shownScan_)
        return;
    shownScan_ = shown;
    // The comparison then ends as stopped, and what it would have shown again is the
    // other scan's.
    before_.reset();
    cancel();
    // The list is emptied here and not left to finishCompare, which runs later and, with before_
    // gone, brings no groups back.
    setGroups({});
    clearChoices();
    setMessage(std::nullopt);
}

} // namespace brevanto
