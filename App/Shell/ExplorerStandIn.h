#pragma once
// The explorer page until its own view lands: the live scan view while a target is
// selected and a scan runs or stops, as the explorer page shows it in place of its
// content, and otherwise the shell's placeholder naming the page. The live view is
// made anew each time a scan starts and dropped when it ends. The page's toolbar group
// holds the scan button on every face.

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace brevanto {

class AppModel;

class ExplorerStandIn final : public QWidget {
    Q_OBJECT

public:
    /// Places the scan button in `toolbar`'s layout when there is one.
    ExplorerStandIn(AppModel& model, QWidget* toolbar, QWidget* parent = nullptr);

    /// The live scan view or the placeholder, as on screen now.
    QWidget* face() const { return face_; }
    bool showsLiveScan() const { return live_; }

private:
    void follow();

    AppModel& model_;
    QVBoxLayout* layout_;
    QPointer<QWidget> face_;
    bool live_ = false;
};

} // namespace brevanto
