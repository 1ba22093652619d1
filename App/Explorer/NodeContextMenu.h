#pragma once
// The one context menu for scan-tree nodes, shared by the node table, the column browser
// and the visual panes, so the same actions, texts and enabling rules hold everywhere. It
// is built for each request from the nodes the click concerns (none for a click on blank
// space) and keeps no state; each choice calls the explorer or the application model and
// returns at once.

#include "Explorer/ExplorerModel.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/FileNode.h"

#include <QString>
#include <vector>

class QMenu;
class QWidget;

namespace brevanto {

class AppModel;

class NodeContextMenu final {
public:
    enum class Action {
        open,
        quickLook,
        showInEnclosingFolder,
        reveal,
        copyPath,
        exclude,
        addToCleanup,
        moveToTrash
    };

    /// One entry of the menu.
    struct Entry {
        Action action;
        QString text;
        bool enabled = true;

        bool operator==(const Entry&) const = default;
    };

    /// What the enabling rules read besides the nodes.
    struct State {
        bool searching = false;
        ExplorerModel::Mode mode = ExplorerModel::Mode::list;
        /// The cleanup model is making a plan: no second review can start.
        bool planning = false;
    };

    static constexpr PlatformText revealText{"Reveal in Finder", "Show in File Manager"};
    /// The divider stands before this action.
    static constexpr Action firstLaterAction = Action::exclude;

    /// The entries for `nodes` in menu order. Open, Quick Look and Show in Enclosing
    /// Folder exist for a single node only; the rest always, disabled without nodes.
    static std::vector<Entry> entries(const std::vector<FileNode>& nodes, const State& state);
    /// The state of the application model and its explorer now.
    static State state(const AppModel& app, const ExplorerModel& explorer);

    /// A menu of `entries` for `nodes`, owned by `parent`; choosing an entry performs it.
    static QMenu* make(AppModel& app, ExplorerModel& explorer, std::vector<FileNode> nodes, QWidget* parent);
    /// What choosing `action` does with `nodes`: nothing but the explorer's notice when
    /// they are not of the scan on screen.
    static void perform(Action action, ExplorerModel& explorer, const std::vector<FileNode>& nodes);
};

} // namespace brevanto
