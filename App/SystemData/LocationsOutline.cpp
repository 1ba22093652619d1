/*
 * Draws the location tree and swaps it for a notice when there is nothing to list. New groups
 * reset the model, after which the opened rows and the selection are put back from their ids,
 * since model indexes do not outlive a reset. The tree's signals keep those ids current while it
 * is used. `restoring_` mutes the handlers while this class itself opens or selects rows, so that
 * its own steps are neither recorded nor announced.
 */
#include "SystemData/LocationsOutline.h"

#include "Design/EmptyState.h"
#include "Design/WrappedText.h"
#include "SystemData/SystemDataOutlineModel.h"
#include "SystemData/SystemDataRow.h"

#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace brevanto {

namespace {

// Indexes into the stack, so the constructor has to insert the two pages in this order.
enum Page { treePage, emptyPage };

} // namespace

LocationsOutline::LocationsOutline(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget;
    model_ = new SystemDataOutlineModel(this);
    tree_ = new QTreeView;
    tree_->setObjectName(QStringLiteral("systemData.outline"));
    tree_->setModel(model_);
    tree_->setItemDelegate(new SystemDataRow(*model_, tree_));
    applySelectionColors(*tree_);
    tree_->setHeaderHidden(true);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree measures one row and takes its height for the rest, so the delegate must give each
    // row the same height.
    tree_->setUniformRowHeights(true);
    tree_->setMouseTracking(true);
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (const SystemDataItem* item = model_->item(index); item && !restoring_)
            expandedIDs_.insert(item->id);
    });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (const SystemDataItem* item = model_->item(index); item && !restoring_)
            expandedIDs_.erase(item->id);
    });
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (restoring_)
                    return;
                if (const SystemDataItem* item = model_->item(current))
                    selectedID_ = item->id;
                emit selectionChanged();
            });
    stack_->insertWidget(treePage, tree_);
    empty_ = new EmptyState("tray", QStringLiteral("No Items"), QString());
    stack_->insertWidget(emptyPage, empty_);
    column->addWidget(stack_);
}

bool LocationsOutline::showsEmptyState() const {
    return stack_->currentIndex() == emptyPage;
}

void LocationsOutline::show(std::vector<SystemDataItem> groups, const QString& filter, ByteUnitStyle style) {
    // Taken before the move below, after which `groups` can no longer be asked.
    const bool empty = groups.empty();
    model_->setUnitStyle(style);
    // Equal groups leave the model alone, so the tree keeps its rows and needs no restore.
    if (groups != model_->groups()) {
        model_->setGroups(std::move(groups));
        restore();
    }
    // Only whether a search is set decides the panel, not why the list is empty.
    empty_->titleText()->setText(filter.isEmpty() ? QStringLiteral("No Items")
                                                  : QStringLiteral("No Results for “%1”").arg(filter));
    stack_->setCurrentIndex(empty ? emptyPage : treePage);
}

void LocationsOutline::restore() {
    restoring_ = true;
    for (const std::string& id : expandedIDs_)
        if (QModelIndex index = model_->indexOfID(id); index.isValid())
            tree_->expand(index);
    select(selectedID_);
    restoring_ = false;
}

void LocationsOutline::select(const std::optional<std::string>& id) {
    // restore() calls this with the flag already set, so the earlier value is put back at the end
    // and not plain false. It also passes `selectedID_` itself by reference; the flag keeps the
    // handler from changing it meanwhile.
    const bool wasRestoring = restoring_;
    restoring_ = true;
    const QModelIndex index = id ? model_->indexOfID(*id) : QModelIndex();
    if (index.isValid()) {
        // Rows opened on the way to the selection do not enter `expandedIDs_`, as the flag is set.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree_->expand(up);
        tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        tree_->scrollTo(index);
    } else {
        tree_->selectionModel()->clearSelection();
    }
    restoring_ = wasRestoring;
    selectedID_ = id;
}

} // namespace brevanto
