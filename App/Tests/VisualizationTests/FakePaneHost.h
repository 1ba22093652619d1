#pragma once
// A picture pane's host over a hand-built visual tree that records the actions asked of it.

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
    const std::optional<VisualTree>& visual() const override { return visual_; }
    std::set<std::int64_t> selection() const override { return selection_; }
    void setSelection(std::set<std::int64_t> selection) override {
        selection_ = std::move(selection);
        ++selectionWrites;
        emit changed();
    }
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

    ByteUnitStyle style = ByteUnitStyle::decimal;
    std::vector<std::int64_t> activated;
    std::vector<std::vector<std::int64_t>> menus;
    int wentUp = 0;
    int quickLooks = 0;
    int selectionWrites = 0;

private:
    std::optional<VisualTree> visual_;
    std::set<std::int64_t> selection_;
};

} // namespace brevanto::test
