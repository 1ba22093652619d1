#pragma once
// The explorer's Top Sizes: the 50 largest items of the current folder, or of the whole
// scan's files or folders, ranked with a bar each against the first. A click selects a
// row, a double click opens it, a secondary click offers the node menu for that row
// alone. The list is painted as one widget; the state lives in a `TopSizesModel`.

#include "Visualization/TopSizesModel.h"

#include <QWidget>
#include <array>
#include <vector>

class QAbstractButton;
class QMenu;
class QProgressBar;
class QScrollArea;

namespace brevanto {

class TopSizesList;

class TopSizesPane final : public QWidget {
    Q_OBJECT

public:
    TopSizesPane(AppModel& app, ExplorerModel& explorer, QWidget* parent = nullptr);
    ~TopSizesPane() override;

    TopSizesModel& model() { return model_; }
    QAbstractButton* segment(TopSizesModel::Scope scope) const;
    /// Whether the spinner shows.
    bool showsSpinner() const;
    /// The rows on screen, in order.
    const std::vector<FileNode>& shownRows() const;
    /// The rectangle of row `index` in pane coordinates.
    QRect rowRect(size_t index) const;
    /// The bar of row `index` in pane coordinates.
    QRectF barRect(size_t index) const;
    /// The menu the last secondary click opened.
    QMenu* lastMenu() const;

private:
    friend class TopSizesList;

    void refresh();
    void openRow(const FileNode& node);

    AppModel& app_;
    ExplorerModel& explorer_;
    TopSizesModel model_;
    std::array<QAbstractButton*, 3> segments_{};
    QProgressBar* spinner_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    TopSizesList* list_ = nullptr;
};

} // namespace brevanto
