#pragma once
// What a pane of the explorer reads of it and asks of it: the visual tree the picture
// panes draw, the row list and trail the folder cards show, the size metric and unit
// style, the selection, the node actions and the shared context menu. The application's
// host reads the explorer model and the application model; tests give a fake that records
// the calls.

#include "Explorer/ExplorerRecords.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QMenu;
class QWidget;

namespace brevanto {

class AppModel;
class ExplorerModel;

class VisualPaneHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const std::optional<VisualTree>& visual() const = 0;
    virtual const std::vector<FileNode>& rows() const = 0;
    /// The folders from the root down; the last is the one the rows are taken of.
    virtual std::vector<FileNode> trail() const = 0;
    virtual SizeMetric metric() const = 0;
    virtual std::set<std::int64_t> selection() const = 0;
    virtual void setSelection(std::set<std::int64_t> selection) = 0;
    virtual std::vector<FileNode> selectedNodes() const = 0;
    virtual ByteUnitStyle unitStyle() const = 0;
    /// Whether the scan shown was stopped before its end: a folder it never reached was
    /// not measured, and its size says nothing.
    virtual bool scanStopped() const = 0;

    /// The actions start and return at once; nothing waits for them.
    virtual void activate(const FileNode& node) = 0;
    virtual void goUp() = 0;
    virtual void toggleQuickLook() = 0;
    /// The node context menu for `nodes`, owned by `parent`.
    virtual QMenu* contextMenu(std::vector<FileNode> nodes, QWidget* parent) = 0;

signals:
    // The picture panes follow `changed`; the folder cards follow the three after it.

    /// The tree, the selection or the unit style changed.
    void changed();
    void rowsChanged();
    void selectionChanged();
    /// The trail, the metric or the unit style changed: every figure is written again.
    void figuresChanged();
};

/// The host of the running application.
class ExplorerPaneHost final : public VisualPaneHost {
    Q_OBJECT

public:
    ExplorerPaneHost(AppModel& app, ExplorerModel& explorer, QObject* parent = nullptr);

    const std::optional<VisualTree>& visual() const override;
    const std::vector<FileNode>& rows() const override;
    std::vector<FileNode> trail() const override;
    SizeMetric metric() const override;
    std::set<std::int64_t> selection() const override;
    void setSelection(std::set<std::int64_t> selection) override;
    std::vector<FileNode> selectedNodes() const override;
    ByteUnitStyle unitStyle() const override;
    bool scanStopped() const override;
    void activate(const FileNode& node) override;
    void goUp() override;
    void toggleQuickLook() override;
    QMenu* contextMenu(std::vector<FileNode> nodes, QWidget* parent) override;

private:
    AppModel& app_;
    ExplorerModel& explorer_;
};

} // namespace brevanto
