/*
 * Builds the menu and its help text from the explorer's current roots. The constructor connects
 * changes of the roots, the metric and the unit style to refresh, then calls it once for the first
 * state. Refresh rebuilds everything from the models, so no menu state has to be kept in step. A
 * chosen item hands its root's id back to the explorer.
 */
#include "Explorer/RootPicker.h"

#include "Design/MenuText.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/ExplorerFormatting.h"
#include "Model/AppModel.h"

#include <QMenu>

namespace brevanto {

QString RootPicker::linuxHelp(const std::vector<FileNode>& roots) {
    QString parts;
    for (size_t i = 0; i < roots.size(); ++i) {
        // The separator goes before each part but the first, and the last one gets the word: three
        // roots read “/”, “/home” and “/var”, two read “/” and “/home”.
        if (i > 0)
            parts += i + 1 == roots.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        parts += QStringLiteral("\u201C") + QString::fromStdString(roots[i].displayName) +
                 QStringLiteral("\u201D");
    }
    return QStringLiteral("This disk was scanned as ") + QString::number(roots.size()) +
           QStringLiteral(" non-overlapping parts: ") + parts + QStringLiteral(".");
}

QString RootPicker::help(const std::vector<FileNode>& roots) {
#ifdef __linux__
    return linuxHelp(roots);
#else
    return darwinHelp(static_cast<int64_t>(roots.size()));
#endif
}

QString RootPicker::darwinHelp(int64_t rootCount) {
    return QStringLiteral("This disk was scanned as ") + QString::number(rootCount) +
           QStringLiteral(
               " non-overlapping parts: \u201C/\u201D and the Data volume content that is not visible "
               "from \u201C/\u201D.");
}

RootPicker::RootPicker(AppModel& app, QWidget* parent)
    : SymbolButton("square.stack.3d.up", TextColor::secondary(), parent)
    , app_(app)
    , explorer_(explorerOf(app))
    , menu_(new QMenu(this)) {
    setAccessibleName(QStringLiteral("Scanned Parts"));
    setText(QStringLiteral("Scanned Parts"));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(menu_);
    connect(&explorer_, &ExplorerModel::rootsChanged, this, &RootPicker::refresh);
    connect(&app_, &AppModel::metricChanged, this, &RootPicker::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &RootPicker::refresh);
    refresh();
}

void RootPicker::refresh() {
    const std::vector<FileNode>& roots = explorer_.roots();
    setVisible(roots.size() >= 2);
    setToolTip(help(roots));
    // The menu owns the actions added below, so clearing it deletes them along with their
    // connections; without this each refresh would append the roots again.
    menu_->clear();
    for (const FileNode& root : roots) {
        QString title = QString::fromStdString(root.displayName) + QStringLiteral(" \u2014 ") +
                        ExplorerFormatting::bytes(root.size(app_.metric()), app_.unitStyle());
        // The action outlives this loop and the roots may be replaced before it is triggered, so
        // it captures the id by value and not the node.
        int64_t id = root.id;
        menu_->addAction(menuItemText(title), this,
                         [this, id] { explorer_.navigate(id, true, std::nullopt, 1000); });
    }
}

} // namespace brevanto
