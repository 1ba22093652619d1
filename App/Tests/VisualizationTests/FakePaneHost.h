/*
 * Lets tests drive a visual pane without a model behind it. Setters store a value and then emit,
 * so a slot called directly reads the new state through the getters, while the action overrides
 * only count calls or append ids to public logs. One selection set serves every path: the pane
 * writes it through the same override a test uses, and selected nodes are worked out from it on
 * demand.
 */
#pragma once
// A pane's host over a hand-built visual tree, rows and trail that records the actions
// asked of it.

#include "TestSupport/EnglishTexts.h"
#include "Visualization/VisualPaneHost.h"

#include <QMenu>
#include <vector>

namespace brevanto::test {

class FakePaneHost final : public VisualPaneHost {
public:
    void setVisual(std::optional<VisualTree> tree) {
        visual_ = std::move(tree);
        emit changed();
    }
    void setRows(std::vector<FileNode> rows) {
        rows_ = std::move(rows);
        emit rowsChanged();
    }
    void setTrail(std::vector<FileNode> trail) {
        trail_ = std::move(trail);
        emit figuresChanged();
    }
    const std::optional<VisualTree>& visual() const override { return visual_; }
    const std::vector<FileNode>& rows() const override { return rows_; }
    std::vector<FileNode> trail() const override { return trail_; }
    SizeMetric metric() const override { return sizeMetric; }
    std::set<std::int64_t> selection() const override { return selection_; }
    void setSelection(std::set<std::int64_t> selection) override {
        selection_ = std::move(selection);
        ++selectionWrites;
        // Two signals for one write: a listener connected to both runs twice, each time with the
        // new selection already stored.
        emit changed();
        emit selectionChanged();
    }
    // Looks the selected ids up among the tree's children, so the order is that of
    // childrenByParent, not of selection. Ids found only in the rows are left out, and without a
    // tree the result is empty whatever is selected.
    std::vector<FileNode> selectedNodes() const override {
        std::vector<FileNode> nodes;
        if (visual_)
            for (const auto& [parent, children] : visual_->childrenByParent)
                for (const FileNode& node : children)
                    if (selection_.contains(node.id))
                        nodes.push_back(node);
        return nodes;
    }
    ByteUnitStyle unitStyle() const override { return style; }
    bool scanStopped() const override { return stopped; }
    void activate(const FileNode& node) override { activated.push_back(node.id); }
    void goUp() override { ++wentUp; }
    void toggleQuickLook() override { ++quickLooks; }
    QMenu* contextMenu(std::vector<FileNode> nodes, QWidget* parent) override {
        std::vector<std::int64_t> ids;
        for (const FileNode& node : nodes)
            ids.push_back(node.id);
        menus.push_back(ids);
        return new QMenu(parent);
    }

    SizeMetric sizeMetric = SizeMetric::allocated;
    ByteUnitStyle style = ByteUnitStyle::decimal;
    bool stopped = false;
    std::vector<std::int64_t> activated;
    std::vector<std::vector<std::int64_t>> menus;
    int wentUp = 0;
    int quickLooks = 0;
    int selectionWrites = 0;

private:
    std::optional<VisualTree> visual_;
    std::vector<FileNode> rows_;
    std::vector<FileNode> trail_;
    std::set<std::int64_t> selection_;
};

} // namespace brevanto::test
