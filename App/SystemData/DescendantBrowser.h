#pragma once
// The folders and files below one System Data location as the shown scan recorded them,
// largest first, read from the scan index 200 at a time through the System Data model
// (which keeps the pages it read), with folders that open in place to any depth. A
// "Show more items" row follows the entries of a folder while more of them exist. It is
// read-only. Without an open index, a basis scan or an index node the sheet says the
// folder is not part of the scan on screen. Return is "Done".

#include "Model/AppModel.h"
#include "StorageDomain/SystemDataItem.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QStackedWidget;
class QTreeView;

namespace brevanto {

class ElidedLine;
class EmptyState;
class SystemDataModel;
class WrappedText;

/// The entries below a root item as a lazy tree: the root's children are read when the
/// model is made, a folder's when the view opens it; a closed folder holds no entries.
class DescendantModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr std::int64_t pageSize = 200;

    enum class RowKind {
        entry,
        /// A small progress indicator while a folder's first page is read.
        loading,
        /// "Show more items".
        more,
        /// "No indexed descendants." under the root.
        empty,
    };
    enum Role {
        KindRole = Qt::UserRole + 1,
        /// The entry's size in the unit style, or "Unknown".
        SizeRole,
        /// "folder" or "doc".
        SymbolRole,
    };

    DescendantModel(AppModel& model, SystemDataModel& systemData, SystemDataItem root,
                    std::shared_ptr<StorageIndexInterface> index, std::int64_t scanID,
                    QObject* parent = nullptr);
    ~DescendantModel() override;

    RowKind kind(const QModelIndex& index) const;
    /// The entry of an entry row.
    const SystemDataItem* item(const QModelIndex& index) const;
    /// What pressing a row does: "Show more items" reads the folder's next page.
    void activate(const QModelIndex& index);
    /// Drops a closed folder's entries (the System Data model keeps its pages).
    void close(const QModelIndex& index);
    std::int64_t scanID() const { return scanID_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;

    Node* node(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    /// Whether `node` can be opened: a folder with descendants and an index node.
    static bool opens(const Node& node);
    void load(Node* node, bool more);
    void apply(Node* node, std::optional<std::vector<SystemDataItem>> entries);
    /// Sets the rows after a loaded folder's entries: "Show more items" while more
    /// exist, "No indexed descendants." under an empty root.
    void refreshTail(Node* node);
    void refreshTails();

    AppModel& model_;
    SystemDataModel& systemData_;
    std::shared_ptr<StorageIndexInterface> index_;
    std::int64_t scanID_;
    std::unique_ptr<Node> root_;
};

class DescendantBrowser final : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize leastSize{620, 440};
    static constexpr QSize idealSize{720, 540};

    DescendantBrowser(AppModel& model, SystemDataModel& systemData, SystemDataItem item,
                      QWidget* parent = nullptr);
    ~DescendantBrowser() override;

    const SystemDataItem& item() const { return item_; }

    // What a person sees, for tests.
    WrappedText* titleText() const { return title_; }
    ElidedLine* pathText() const { return path_; }
    EmptyState* placeholder() const { return placeholder_; }
    /// Null while the placeholder shows.
    QTreeView* tree() const { return tree_; }
    DescendantModel* entries() const { return entries_; }
    QPushButton* doneButton() const { return done_; }

private:
    /// Chooses between the list and the placeholder from the open index, the basis scan
    /// and the item's node; a list keeps the scan it was made on.
    void refresh();

    AppModel& model_;
    SystemDataModel& systemData_;
    SystemDataItem item_;

    WrappedText* title_ = nullptr;
    ElidedLine* path_ = nullptr;
    QStackedWidget* body_ = nullptr;
    EmptyState* placeholder_ = nullptr;
    QTreeView* tree_ = nullptr;
    DescendantModel* entries_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace brevanto
