#pragma once
// What the folder cards read of the explorer and ask of it: the row list, the trail
// whose last folder the shares are taken of, the size metric and unit style, the
// selection, activation and the node context menu. The application's host reads the
// explorer model and the application model; tests give a fake that records the calls.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"

#include <QObject>
#include <cstdint>
#include <set>
#include <vector>

class QMenu;
class QWidget;

namespace brevanto {

class AppModel;
class ExplorerModel;

class FolderCardsHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const std::vector<FileNode>& rows() const = 0;
    virtual std::vector<FileNode> trail() const = 0;
    virtual SizeMetric metric() const = 0;
    virtual ByteUnitStyle unitStyle() const = 0;
    virtual std::set<std::int64_t> selection() const = 0;
    virtual void setSelection(std::set<std::int64_t> selection) = 0;
    /// Starts and returns at once; nothing waits for it.
    virtual void activate(const FileNode& node) = 0;
    /// The node context menu for `nodes`, owned by `parent`.
    virtual QMenu* contextMenu(std::vector<FileNode> nodes, QWidget* parent) = 0;

signals:
    void rowsChanged();
    void selectionChanged();
    /// The trail, the metric or the unit style changed: every figure is written again.
    void figuresChanged();
};

/// The host of the running application.
class ExplorerCardsHost final : public FolderCardsHost {
    Q_OBJECT

public:
    ExplorerCardsHost(AppModel& app, ExplorerModel& explorer, QObject* parent = nullptr);

    const std::vector<FileNode>& rows() const override;
    std::vector<FileNode> trail() const override;
    SizeMetric metric() const override;
    ByteUnitStyle unitStyle() const override;
    std::set<std::int64_t> selection() const override;
    void setSelection(std::set<std::int64_t> selection) override;
    void activate(const FileNode& node) override;
    QMenu* contextMenu(std::vector<FileNode> nodes, QWidget* parent) override;

private:
    AppModel& app_;
    ExplorerModel& explorer_;
};

} // namespace brevanto
