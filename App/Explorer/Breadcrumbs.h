#pragma once
// The path of the current folder in the navigation bar: one segment per folder of the
// trail, the current one last, each a button that enters its folder. A long path scrolls
// sideways; after each navigation the current folder is scrolled to the trailing edge, and
// kept there as the bar's width changes until the user scrolls the path.

#include "Explorer/ExplorerModel.h"
#include "Model/ScanTarget.h"

#include <QScrollArea>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace brevanto {

class AppModel;
class PlainButton;

class Breadcrumbs final : public QScrollArea {
    Q_OBJECT

public:
    /// The title of the segment at `position`: the first of a single-root scan names
    /// the chosen target (the folder's last component, the volume's name).
    static QString title(size_t position, const FileNode& entry, const std::vector<FileNode>& roots,
                         const std::optional<ScanTarget>& target);

    explicit Breadcrumbs(AppModel& app, QWidget* parent = nullptr);

    const std::vector<PlainButton*>& segments() const { return segments_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// Whether the path keeps its current folder at the trailing edge: after each
    /// navigation, until the user scrolls it elsewhere.
    bool pinnedToEnd() const { return pinned_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void scrollToCurrent();
    void pinToEnd();

    AppModel& app_;
    ExplorerModel& explorer_;
    QWidget* row_;
    QHBoxLayout* layout_;
    std::vector<PlainButton*> segments_;
    std::optional<int64_t> lastID_;
    int rowHeight_ = 0;
    /// From the start: a page view is made anew each time its page is shown, and a path
    /// shown cut off before its current folder would hide where the user is.
    bool pinned_ = true;
    bool pinning_ = false;
};

} // namespace brevanto
