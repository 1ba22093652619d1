// Targets, navigation and the Explorer's hand-offs: which target is selected and which
// of its stored scans goes with it, the folders offered as targets, the ways from other
// pages into the Explorer, and the Explorer's selection handed to the two cleanup paths
// once it is sure to belong to the scan on screen.

#include "Model/AppModel.h"
#include "Model/ModelTexts.h"
#include "StorageDomain/Json.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>

namespace brevanto {

namespace {

const QString& staleSelection = ExplorerModelInterface::staleSelectionMessage;

} // namespace

// MARK: Selection

QFuture<void> AppModel::select(ScanTarget target, std::optional<Page> page) {
    return selectTarget(std::move(target), page, true);
}

Task<void> AppModel::selectTarget(ScanTarget target, std::optional<Page> page, bool clearsError) {
    if (page)
        setPage(*page);
    // The selection stays while a scan runs.
    if (activity_ != Activity::idle)
        co_return;
    if (selection_ == target && session_)
        co_return;
    setSelection(target);
    if (clearsError)
        setErrorMessage(std::nullopt);
    Task<void> loading = loadLatestResult(std::move(target));
    co_await loading;
}

Task<void> AppModel::loadLatestResult(ScanTarget target) {
    if (!index_)
        co_return;
    std::shared_ptr<StorageIndexInterface> index = index_;
    std::expected<std::vector<ScanRoot>, std::string> roots;
    if (const Volume* volume = target.volumeValue()) {
        roots = resolver_.roots(*volume);
    } else {
        // Resolving a folder may wait on a dead mount.
        auto resolving = work_->run(
            [resolver = resolver_,
             folder = *target.folderPath()]() -> std::expected<std::vector<ScanRoot>, std::string> {
                auto resolved = resolver.roots(folder);
                if (!resolved)
                    return std::unexpected(resolved.error().description());
                return std::move(*resolved);
            });
        roots = co_await resolving;
    }
    // Each wait may have let a newer selection in: that one shows its own scan. A fresh
    // record of the same volume is still this selection.
    if (!ScanTarget::same(selection_, target))
        co_return;
    if (!roots) {
        setErrorMessage(qtText(roots.error()));
        clearShownScan();
        co_return;
    }
    auto reading = index->latestScan(std::move(*roots));
    auto latest = co_await reading;
    if (!ScanTarget::same(selection_, target))
        co_return;
    if (!latest) {
        setErrorMessage(qtText(latest.error().text()));
        clearShownScan();
        co_return;
    }
    if (!*latest) {
        clearShownScan();
        co_return;
    }
    Task<void> showing = showScan((*latest)->id, std::move(target));
    co_await showing;
}

void AppModel::clearShownScan() {
    setSession(std::nullopt);
    setCoverage(std::nullopt);
    overview_->clear();
    explorer_->clear();
}

// MARK: Folder targets

void AppModel::addFolderTarget(const RawPath& path) {
    if (launchOnlyFolder_ == path) {
        // The user adds the launch folder: from now on it is saved like any other.
        launchOnlyFolder_.reset();
        persistFolders();
        return;
    }
    if (std::find(folderTargets_.begin(), folderTargets_.end(), path) != folderTargets_.end())
        return;
    std::vector<RawPath> targets = folderTargets_;
    targets.push_back(path);
    setFolderTargets(std::move(targets));
    persistFolders();
}

void AppModel::removeFolderTarget(const RawPath& path) {
    if (activity_ != Activity::idle)
        return;
    std::vector<RawPath> targets = folderTargets_;
    std::erase(targets, path);
    setFolderTargets(std::move(targets));
    if (launchOnlyFolder_ == path)
        launchOnlyFolder_.reset();
    persistFolders();
    const RawPath* selected = selection_ ? selection_->folderPath() : nullptr;
    if (selected && *selected == path && !volumes_.empty())
        select(ScanTarget::volume(volumes_.front()), std::nullopt);
}

void AppModel::persistFolders() {
    std::vector<RawPath> saved = folderTargets_;
    if (launchOnlyFolder_)
        std::erase(saved, *launchOnlyFolder_);
    defaults_->setValue(folderTargetsKey, QByteArray::fromStdString(encodeJson(saved)));
}

QFuture<void> AppModel::chooseFolder() {
    return pickFolder();
}

Task<void> AppModel::pickFolder() {
    if (!panels_)
        co_return;
    auto choosing = panels_->choose(OpenPanelRequest::make(
        QStringLiteral("Choose"), QStringLiteral("Choose a folder to measure. Nothing is changed on disk."),
        true, false, false));
    std::optional<QStringList> chosen = co_await choosing;
    if (!chosen || chosen->isEmpty())
        co_return;
    Task<std::vector<RawPath>> checking = existingChoices(QStringList{chosen->front()});
    std::vector<RawPath> paths = co_await checking;
    if (paths.empty())
        co_return;
    addFolderTarget(paths.front());
    QFuture<void> selecting = select(ScanTarget::folder(paths.front()), Page::explorer);
    co_await selecting;
}

Task<std::vector<RawPath>> AppModel::existingChoices(QStringList chosen) {
    // A name that is not valid in the file-name encoding does not survive the panel's
    // text: its bytes come back changed and name nothing, so each choice is looked at.
    std::vector<RawPath> paths;
    for (const QString& choice : chosen) {
        QByteArray bytes = QFile::encodeName(choice);
        paths.emplace_back(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    struct Checked {
        std::vector<RawPath> existing;
        std::optional<std::string> problem;
    };
    auto checking = work_->run([paths] {
        Checked checked;
        for (const RawPath& path : paths) {
            struct stat st {};
            auto cPath = path.cString();
            int error = !cPath ? EINVAL : (::lstat(*cPath, &st) == 0 ? 0 : errno);
            if (error == 0)
                checked.existing.push_back(path);
            else if (!checked.problem)
                checked.problem = ScanScopeResolver::ResolutionError{
                    ScanScopeResolver::ResolutionError::PathNotFound{
                        path.displayString(),
                        error}}.description();
        }
        return checked;
    });
    Checked checked = co_await checking;
    if (checked.problem)
        setErrorMessage(qtText(*checked.problem));
    co_return std::move(checked.existing);
}

// MARK: Into the Explorer

QFuture<void> AppModel::showInExplorer(int64_t nodeID) {
    return showNode(nodeID);
}

Task<void> AppModel::showNode(int64_t nodeID) {
    std::optional<ScanSession> basis = space_->basis();
    if (!basis)
        co_return;
    if (!session_ || session_->id != basis->id) {
        // This platform has no sealed system volume: the volume at "/" stands for it.
        auto system = std::find_if(volumes_.begin(), volumes_.end(), [](const Volume& v) {
            return v.roles.contains(VolumeRole::systemSealed);
        });
        if (system == volumes_.end())
            system = std::find_if(volumes_.begin(), volumes_.end(),
                                  [](const Volume& v) { return v.mountPath.bytes() == "/"; });
        if (basis->roots == resolver_.startupVolumeGroupRoots() && system != volumes_.end()) {
            QFuture<void> selecting = select(ScanTarget::volume(*system), Page::explorer);
            co_await selecting;
        } else if (basis->roots.size() == 1) {
            RawPath root = basis->roots.front().path;
            addFolderTarget(root);
            QFuture<void> selecting = select(ScanTarget::folder(root), Page::explorer);
            co_await selecting;
        }
    }
    if (session_ && session_->id == basis->id) {
        setPage(Page::explorer);
        QFuture<void> navigating = explorer_->navigate(nodeID, true, std::nullopt, explorerPageLimit);
        co_await navigating;
    } else {
        // The target's newest scan is another one than the Space page measured.
        setNoticeMessage(
            QStringLiteral("That scan is not the latest one for its location; scan again to explore it."));
    }
}

QFuture<std::optional<AppModel::HeldInScan>> AppModel::scanHolding(RawPath folder) {
    return findHolding(std::move(folder));
}

Task<std::optional<AppModel::HeldInScan>> AppModel::findHolding(RawPath folder) {
    if (!index_)
        co_return std::nullopt;
    std::shared_ptr<StorageIndexInterface> index = index_;
    auto listing = index->scans(heldScanLimit);
    auto scans = co_await listing;
    if (!scans)
        co_return std::nullopt;
    // Newest first: the first scan of some roots is the newest of them, the one their
    // target shows.
    std::vector<std::vector<ScanRoot>> seen;
    for (const ScanSession& scan : *scans) {
        if (scan.state == ScanState::running || std::ranges::find(seen, scan.roots) != seen.end())
            continue;
        seen.push_back(scan.roots);
        bool holds = std::ranges::any_of(scan.roots, [&folder](const ScanRoot& root) {
            return root.path != folder && root.path.isPrefix(folder);
        });
        if (!holds)
            continue;
        auto reading = index->node(scan.id, folder);
        auto node = co_await reading;
        if (node && *node)
            co_return HeldInScan{scan, std::move(**node)};
    }
    co_return std::nullopt;
}

QFuture<void> AppModel::showHeld(HeldInScan held) {
    return showHeldNode(std::move(held));
}

Task<void> AppModel::showHeldNode(HeldInScan held) {
    if (activity_ != Activity::idle)
        co_return;
    // The volume whose roots the scan measured, else its one root as a folder target.
    auto volume = std::ranges::find_if(
        volumes_, [this, &held](const Volume& v) { return resolver_.roots(v) == held.scan.roots; });
    if (volume != volumes_.end()) {
        QFuture<void> selecting = select(ScanTarget::volume(*volume), Page::explorer);
        co_await selecting;
    } else if (held.scan.roots.size() == 1) {
        RawPath root = held.scan.roots.front().path;
        addFolderTarget(root);
        QFuture<void> selecting = select(ScanTarget::folder(root), Page::explorer);
        co_await selecting;
    }
    if (!session_ || session_->id != held.scan.id) {
        setNoticeMessage(
            QStringLiteral("That scan is not the latest one for its location; scan again to explore it."));
        co_return;
    }
    setPage(Page::explorer);
    QFuture<void> navigating = explorer_->navigate(held.node.id, true, std::nullopt, explorerPageLimit);
    co_await navigating;
}

QFuture<void> AppModel::openQuickWin(QuickWin win) {
    return openWin(std::move(win));
}

Task<void> AppModel::openWin(QuickWin win) {
    if (!win.nodeID) {
        // A set of files rather than one folder: the Explorer's list of all files, of
        // those the quick win counted, whatever was searched for before.
        FindFilter files;
        files.minimum = largeFileBytes;
        files.leftOut = ownRecords_;
        QFuture<void> showing = explorer_->showFiles(std::move(files));
        setPage(Page::explorer);
        co_await showing;
        co_return;
    }
    setPage(Page::explorer);
    QFuture<void> navigating = explorer_->navigate(*win.nodeID, true, std::nullopt, explorerPageLimit);
    co_await navigating;
}

// MARK: The Explorer's selection to cleanup

Task<std::optional<AppModel::StagedPaths>> AppModel::selectedItems() {
    std::optional<int64_t> scanID = explorer_->scanID();
    if (!scanID)
        co_return std::nullopt;
    std::set<int64_t> selection = explorer_->selection();
    // The nodes the explorer knows, then the identifiers it has not loaded (a child
    // beyond the page on screen), which are read from the index rather than left out.
    std::vector<std::pair<int64_t, std::optional<FileNode>>> wanted;
    std::set<int64_t> unknown = selection;
    for (const FileNode& node : explorer_->selectedNodes()) {
        wanted.emplace_back(node.id, node);
        unknown.erase(node.id);
    }
    for (int64_t id : unknown)
        wanted.emplace_back(id, std::nullopt);
    auto changed = [&] { return explorer_->scanID() != scanID || explorer_->selection() != selection; };

    StagedPaths pairs;
    for (auto& item : wanted) {
        int64_t id = item.first;
        std::optional<FileNode>& known = item.second;
        // A scan root is never handed on.
        if (known && !known->parentID)
            continue;
        std::shared_ptr<StorageIndexInterface> index = explorer_->index();
        if (!index || changed()) {
            setNoticeMessage(staleSelection);
            co_return std::nullopt;
        }
        auto finding = index->path(*scanID, id);
        auto path = co_await finding;
        if (!path || !*path || changed()) {
            setNoticeMessage(staleSelection);
            co_return std::nullopt;
        }
        if (!known) {
            // The node at that path gives the size, and whether it is a root.
            auto reading = index->node(*scanID, **path);
            auto node = co_await reading;
            if (!node || !*node || (*node)->id != id || changed()) {
                setNoticeMessage(staleSelection);
                co_return std::nullopt;
            }
            known = std::move(**node);
            if (!known->parentID)
                continue;
        }
        pairs.emplace_back(std::move(**path), known->measurement.allocatedBytes);
    }
    // A selected root: nothing is handed on.
    if (pairs.size() != selection.size())
        co_return std::nullopt;
    co_return pairs;
}

QFuture<void> AppModel::reviewExplorerSelection() {
    return reviewSelection();
}

Task<void> AppModel::reviewSelection() {
    Task<std::optional<StagedPaths>> collecting = selectedItems();
    std::optional<StagedPaths> items = co_await collecting;
    if (!items || items->empty())
        co_return;
    std::vector<RawPath> paths;
    for (auto& item : *items)
        paths.push_back(std::move(item.first));
    QFuture<void> reviewing = cleanup_->reviewManualSelection(std::move(paths));
    co_await reviewing;
}

QFuture<void> AppModel::stageExplorerSelection() {
    return stageSelection();
}

Task<void> AppModel::stageSelection() {
    Task<std::optional<StagedPaths>> collecting = selectedItems();
    std::optional<StagedPaths> items = co_await collecting;
    if (!items || items->empty())
        co_return;
    // An item already on the list is not added again, and the notice says so rather than
    // counting it as added.
    const std::vector<SmartCleanupModelInterface::StagedPath>& listed = smartCleanup_->staged();
    const auto already = static_cast<std::int64_t>(std::ranges::count_if(*items, [&listed](const auto& item) {
        return std::ranges::find(listed, item.first, &SmartCleanupModelInterface::StagedPath::first) !=
               listed.end();
    }));
    const auto added = static_cast<std::int64_t>(items->size()) - already;
    smartCleanup_->stage(std::move(*items));
    if (added == 0) {
        setNoticeMessage(byCount(already, "It is", "They are") +
                         QStringLiteral(" on the Cleanup list already. Review ") +
                         byCount(already, "it", "them") + QStringLiteral(" on the Cleanup page."));
        co_return;
    }
    QString notice = QStringLiteral("Added ") + counted(added, "item") +
                     QStringLiteral(" to the Cleanup list. Review them on the Cleanup page.");
    if (already > 0)
        notice += QStringLiteral(" ") + counted(already, "other") + byCount(already, " was", " were") +
                  QStringLiteral(" on it already.");
    setNoticeMessage(notice);
}

} // namespace brevanto
