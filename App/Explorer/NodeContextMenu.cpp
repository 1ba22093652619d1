/*
 * Decides which actions the shared node menu offers, builds the menu and carries out a choice. The
 * enabling rules work on the nodes and a small state value alone; the builder reads that state
 * once, so entries keep the enabling they had when the menu was made. Each action carries its own
 * copy of the nodes to one dispatcher, which first asks the explorer whether it still holds them.
 * Quick Look and the two cleanup actions work through the explorer's selection, so the selection
 * has to be replaced before they are called.
 */
#include "Explorer/NodeContextMenu.h"

#include "Explorer/NodePresentation.h"
#include "Model/AppModel.h"

#include <QMenu>
#include <algorithm>
#include <set>

namespace brevanto {

namespace {

bool isRoot(const FileNode& node) {
    return !node.parentID.has_value();
}

std::set<int64_t> idsOf(const std::vector<FileNode>& nodes) {
    std::set<int64_t> ids;
    for (const FileNode& node : nodes)
        ids.insert(node.id);
    return ids;
}

// The length is passed along because a string view need not end in a zero byte.
QString shown(PlatformText text) {
    std::string_view words = text.shown();
    return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

} // namespace

std::vector<NodeContextMenu::Entry> NodeContextMenu::entries(const std::vector<FileNode>& nodes,
                                                             const State& state) {
    std::vector<Entry> result;
    if (nodes.size() == 1) {
        const FileNode& node = nodes.front();
        bool folder = node.kind == NodeKind::directory;
        // `isDisjoint` holds only when the node has none of the listed flags, so one of them is
        // enough to grey the entry. The entry stays in the menu, disabled, and the order does not
        // shift between nodes.
        result.push_back({Action::open,
                          folder ? QStringLiteral("Open") : QStringLiteral("Open with Default App"),
                          node.flags.isDisjoint({NodeFlags::unreadable, NodeFlags::mountPointSkipped})});
        if (isPreviewable(node))
            result.push_back({Action::quickLook, shown(ExplorerModelInterface::previewTitle),
                              node.flags.isDisjoint({NodeFlags::dataless, NodeFlags::unreadable})});
        // Only a result shown away from its folder has an enclosing folder to go to.
        if (!isRoot(node) && (state.searching || state.mode == ExplorerModel::Mode::largestFiles))
            result.push_back(
                {Action::showInEnclosingFolder, QStringLiteral("Show in Enclosing Folder"), true});
    }
    // For an empty list `any_of` gives false and `all_of` gives true, so neither rules out a click
    // on blank space; that is why `any` is part of the conditions below. Two folders that are not
    // roots enable Exclude, while a folder and a file together do not.
    bool any = !nodes.empty();
    bool rootAmong = std::any_of(nodes.begin(), nodes.end(), isRoot);
    // A scan skips excluded folders; a file excluded would be measured again all the same.
    bool foldersOnly = std::all_of(nodes.begin(), nodes.end(),
                                   [](const FileNode& node) { return node.kind == NodeKind::directory; });
    result.push_back({Action::reveal, shown(revealText), any});
    result.push_back({Action::copyPath, QStringLiteral("Copy Path"), any});
    result.push_back(
        {Action::exclude, QStringLiteral("Exclude from Future Scans"), any && !rootAmong && foldersOnly});
    result.push_back({Action::addToCleanup, QStringLiteral("Add to Cleanup List"), any && !rootAmong});
    // A plan in progress holds back this entry alone; adding to the Cleanup list stays possible
    // meanwhile.
    result.push_back(
        {Action::moveToTrash, QStringLiteral("Move to Trash\u2026"), any && !rootAmong && !state.planning});
    return result;
}

NodeContextMenu::State NodeContextMenu::state(const AppModel& app, const ExplorerModel& explorer) {
    return {explorer.isSearching(), explorer.mode(), app.cleanup().isPlanning()};
}

QMenu* NodeContextMenu::make(AppModel& app, ExplorerModel& explorer, std::vector<FileNode> nodes,
                             QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The menu belongs to `parent`, not to the explorer, so it could outlive it; the guarded
    // pointer then turns null and a click does nothing.
    QPointer<ExplorerModel> model(&explorer);
    for (const Entry& entry : entries(nodes, state(app, explorer))) {
        if (entry.action == firstLaterAction)
            menu->addSeparator();
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        // The entries are a temporary list that ends with the loop, so the action is copied into
        // the handler, and so are the nodes.
        QObject::connect(action, &QAction::triggered, menu, [model, action = entry.action, nodes] {
            if (model)
                perform(action, *model, nodes);
        });
    }
    return menu;
}

void NodeContextMenu::perform(Action action, ExplorerModel& explorer, const std::vector<FileNode>& nodes) {
    // The menu may have been opened on another scan's nodes: by identifier, every entry
    // would reach the nodes of the scan attached since.
    if (!explorer.holdsNodes(nodes))
        return;
    switch (action) {
    case Action::open:
        // The count is checked again here, so a direct call with several nodes does nothing
        // instead of taking the first.
        if (nodes.size() == 1)
            explorer.open(nodes.front());
        return;
    case Action::quickLook:
        // The preview is for this node, also when the click did not select it.
        if (nodes.size() == 1) {
            explorer.setSelection({nodes.front().id});
            explorer.toggleQuickLook();
        }
        return;
    case Action::showInEnclosingFolder:
        // A root has no parent, so the identifier is tested before it is read.
        if (nodes.size() == 1 && nodes.front().parentID)
            explorer.navigate(*nodes.front().parentID, true, nodes.front().id, ExplorerModel::pageSize);
        return;
    case Action::reveal:
        explorer.reveal(nodes);
        return;
    case Action::copyPath:
        explorer.copyPaths(nodes);
        return;
    case Action::exclude:
        explorer.exclude(nodes);
        return;
    case Action::addToCleanup:
        // The application model stages the explorer's selection: these nodes become it.
        explorer.setSelection(idsOf(nodes));
        explorer.stageSelection();
        return;
    case Action::moveToTrash:
        explorer.setSelection(idsOf(nodes));
        explorer.reviewSelection();
        return;
    }
}

} // namespace brevanto
