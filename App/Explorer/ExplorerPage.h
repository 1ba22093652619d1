#pragma once
// The Explorer page: one of four faces, by the first that holds: no volume or folder
// chosen; a scan running (the live scan view); no stored scan of the chosen target
// ("Not scanned yet", with "Scan"); else the scan status bar above the explorer view.
// A face that is left is dropped with everything below it, so the explorer view is made
// anew when a scan ends. The page also gives the window its title and subtitle and three
// toolbar items: the scan button, the size-metric menu and the coverage button.

#include "Design/SortMenu.h"
#include "Explorer/ExplorerView.h"
#include "Model/AppModel.h"
#include "Model/ScanTarget.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/FileNode.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace brevanto {

class AppModel;
class PreviewReading;
class ScanStatusBar;
class StyledButton;

class ExplorerPage final : public QWidget {
    Q_OBJECT

public:
    enum class Face { noTarget, liveScan, notScanned, explorer };

    // On Linux the page is named as its section is, "Explore", not as a program of its own.
    static constexpr PlatformText noTargetTitleText{"Disk Explorer", "Explore"};
    static inline const QString noTargetTitle = QString::fromUtf8(
        noTargetTitleText.shown().data(), static_cast<qsizetype>(noTargetTitleText.shown().size()));
    static constexpr PlatformText notScannedEnding{
        " to see what uses space. File contents are never read and "
        "nothing leaves this Mac.",
        " to see what uses space. File contents are never read and "
        "nothing leaves this computer."};
    static inline const QString metricHelp = QStringLiteral(
        "Size on disk: the space files take up. File size: their length, which can be larger for copies that "
        "share space.");

    /// What the page is made with besides the application model.
    struct Services {
        /// The window's coverage column flag, which the window owns.
        Binding<bool> showCoverage;
        /// Makes the live view of the running scan; without one the face says a scan runs.
        std::function<QWidget*(QWidget* parent)> makeLiveView;
        /// Reads the files of the built-in preview; absent: the system's.
        std::shared_ptr<PreviewReading> previewReader;
        /// Makes the panes of the picture modes; absent: those modes say what they would show.
        ExplorerView::PaneMaker makePane;
    };

    static Face faceOf(const AppModel& app);
    /// The volume's name, or the folder's last component ("/" for the root).
    static QString targetName(const ScanTarget& target);
    /// The volume's mount path or the folder's path.
    static QString targetPath(const ScanTarget& target);
    /// `noTargetTitle` without a target, else its name.
    static QString title(const std::optional<ScanTarget>& target);
    /// Empty without a target, else its path.
    static QString subtitle(const std::optional<ScanTarget>& target);
    /// The title and subtitle while the explorer shows `trail`: inside the scan, the
    /// folder shown and its path (the root's path, then the names below it); at a root
    /// (or with no trail), the target's.
    static QString title(const std::optional<ScanTarget>& target, const std::vector<FileNode>& trail);
    static QString subtitle(const std::optional<ScanTarget>& target, const std::vector<FileNode>& trail);
    static QString notScannedText(const ScanTarget& target);
    /// What the not-scanned face says of a folder that a scan of an enclosing folder or
    /// volume measured: "The scan of home from Dec 30, 2026 holds lib: 50.3 MB in 12
    /// files. Scan lib to measure it on its own."
    static QString heldText(const ScanTarget& target, const ScanSession& scan, const FileNode& node,
                            SizeMetric metric, ByteUnitStyle style);
    /// The metric menu's label.
    static QString metricLabel(SizeMetric metric);

    ExplorerPage(AppModel& app, Services services, QWidget* parent = nullptr);
    ~ExplorerPage() override;

    Face face() const { return face_; }
    QWidget* faceWidget() const { return faceWidget_; }
    /// While the explorer face shows; null otherwise.
    ScanStatusBar* statusBar() const { return statusBar_; }
    ExplorerView* explorerView() const { return explorerView_; }
    /// The "Scan" button of the not-scanned face; null on other faces.
    StyledButton* scanButton() const { return scanButton_; }
    /// The not-scanned face's "Show in That Scan", while a stored scan holds the folder.
    StyledButton* showHeldButton() const { return showHeldButton_; }
    /// The window's title and subtitle: the target's, or the folder the explorer shows.
    QString pageTitle() const;
    QString pageSubtitle() const;

    /// Puts the page's toolbar group (scan, metric, coverage) into `toolbar`'s layout (a
    /// horizontal one is made when it has none). The items go with the page.
    void addToolbarItems(QWidget* toolbar);
    QToolButton* metricButton() const { return metric_; }
    QMenu* metricMenu() const { return metricMenu_; }
    QToolButton* coverageButton() const { return coverage_; }

signals:
    /// The window's title or subtitle changed.
    void titleChanged();

private:
    const std::optional<ScanTarget>& selection() const;
    void refreshFace();
    /// The not-scanned face: what a scan holding the folder measured of it, when one does.
    QWidget* notScannedFace(const std::optional<AppModel::HeldInScan>& held);
    /// Asks whether a stored scan holds the folder target, and shows it on the face.
    void lookForHoldingScan();
    void refreshTitle();
    /// The trail the title follows: the explorer's, while its face shows.
    std::vector<FileNode> shownTrail() const;
    void refreshToolbar();
    void refreshScanButton();

    AppModel& app_;
    Services services_;
    QStackedWidget* faces_;
    Face face_ = Face::noTarget;
    /// The target the face was built for.
    std::optional<ScanTarget> faceTarget_;
    bool built_ = false;
    QWidget* faceWidget_ = nullptr;
    ScanStatusBar* statusBar_ = nullptr;
    ExplorerView* explorerView_ = nullptr;
    StyledButton* scanButton_ = nullptr;
    StyledButton* showHeldButton_ = nullptr;
    QPointer<QToolButton> metric_;
    QPointer<QMenu> metricMenu_;
    QPointer<QToolButton> coverage_;
    std::vector<QPointer<QWidget>> toolbarItems_;
};

} // namespace brevanto
