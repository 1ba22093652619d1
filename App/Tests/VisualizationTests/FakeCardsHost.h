/*
 * Feeds a cards view from memory and logs what it asks for. Setters replace the rows, trail or
 * selection and then emit the matching signal, so a directly connected slot that reads back finds
 * the new value. Actions have no effect of their own: ids go to the public logs, which a test
 * reads after driving the view.
 */
#pragma once
// The folder cards' host over hand-set rows and trail that records what is asked of it.

#include "Visualization/FolderCardsHost.h"

#include <QMenu>
#include <vector>

namespace brevanto::test {

class FakeCardsHost final : public FolderCardsHost {
public:
    void setRows(std::vector<FileNode> rows) {
        rows_ = std::move(rows);
        emit rowsChanged();
    }
    void setTrail(std::vector<FileNode> trail) {
        trail_ = std::move(trail);
        emit figuresChanged();
    }
    const std::vector<FileNode>& rows() const override { return rows_; }
    std::vector<FileNode> trail() const override { return trail_; }
    SizeMetric metric() const override { return sizeMetric; }
    ByteUnitStyle unitStyle() const override { return style; }
    std::set<std::int64_t> selection() const override { return selection_; }
    void setSelection(std::set<std::int64_t> selection) override {
        // Counted and signalled even when the new set equals the old one, so a redundant write
        // shows up in the count.
        selection_ = std::move(selection);
        ++selectionWrites;
        emit selectionChanged();
    }
    void activate(const FileNode& node) override { activated.push_back(node.id); }
    QMenu* contextMenu(std::vector<FileNode> nodes, QWidget* parent) override {
        std::vector<std::int64_t> ids;
        for (const FileNode& node : nodes)
            ids.push_back(node.id);
        menus.push_back(ids);
        // Empty menu; a non-null parent owns it.
        return new QMenu(parent);
    }

    SizeMetric sizeMetric = SizeMetric::allocated;
    ByteUnitStyle style = ByteUnitStyle::decimal;
    std::vector<std::int64_t> activated;
    std::vector<std::vector<std::int64_t>> menus;
    int selectionWrites = 0;

private:
    std::vector<FileNode> rows_;
    std::vector<FileNode> trail_;
    std::set<std::int64_t> selection_;
};

} // namespace brevanto::test
