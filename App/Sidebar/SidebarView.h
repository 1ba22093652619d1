#pragma once
// The sidebar column: the scan of the startup disk (its button, or the running scan's
// card with Stop), Home and Folder…, the "Locations" to measure (the scannable volumes,
// then the folders the user added), and below them the startup disk's card, the quick
// wins and the file types of the scan on screen. Everything is read from the
// application model and every control calls one of its operations; the view keeps no
// state of its own. While a scan runs only the selected location stays clickable.

#include "Model/AppModel.h"
#include "Model/ScanTarget.h"
#include "StorageAccounting/PlatformText.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace brevanto {

class DiskCardView;
class FileTypesView;
class QuickWinsView;
class RowButton;
class StyledButton;
class WrappedText;

namespace SidebarRules {

/// The scan button: "Scan Mac" on macOS; here it scans the computer's startup volume
/// group, "/" with a separate /home.
inline constexpr PlatformText scanTitle{"Scan Mac", "Scan Computer"};
inline constexpr const char* scanToolTip = "Scan the whole startup disk. Only sizes and names are read.";

/// "12,345 files · 1.2 GB": the running scan's files so far and their allocated bytes.
QString progressLine(const ScanProgress& progress, ByteUnitStyle style);
/// A folder row's title: the last component of the path rendered for display.
QString folderTitle(const RawPath& path);
/// A volume row's detail: "120 GB free".
QString freeDetail(const Volume& volume, ByteUnitStyle style);

} // namespace SidebarRules

/// One row of the location list.
struct SidebarRow {
    ScanTarget target;
    QString title;
    RowButton* button = nullptr;
    bool selected = false;
};

class SidebarView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int inset = 12;
    static constexpr int sectionSpacing = 16;
    static constexpr int rowHeight = 28;

    explicit SidebarView(AppModel& model, bool scrolls = true, QWidget* parent = nullptr);
    ~SidebarView() override;

    /// The scroll area, when the column scrolls.
    QScrollArea* scrollArea() const { return scrollArea_; }
    StyledButton* scanButton() const { return scanButton_; }
    /// The running scan's card and its parts.
    QWidget* scanCard() const { return scanCard_; }
    WrappedText* scanState() const { return scanState_; }
    QAbstractButton* stopButton() const { return stopButton_; }
    WrappedText* progressLine() const { return progressLine_; }
    StyledButton* homeButton() const { return homeButton_; }
    StyledButton* folderButton() const { return folderButton_; }
    const std::vector<SidebarRow>& rows() const { return rows_; }
    /// The context menu of a folder row: "Remove from Sidebar"; null for a volume row.
    std::unique_ptr<QMenu> menuFor(const SidebarRow& row);

    DiskCardView* diskCard() const { return diskCard_; }
    QuickWinsView* quickWins() const { return quickWins_; }
    FileTypesView* fileTypes() const { return fileTypes_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* makeScanControls();
    void refreshScanControls();
    void refreshProgress();
    void rebuildLocations();
    void refreshRows();
    RowButton* makeRow(const ScanTarget& target, const QString& title, std::string_view symbol,
                       std::optional<QString> detail, bool selected);

    AppModel& model_;
    QScrollArea* scrollArea_ = nullptr;
    StyledButton* scanButton_ = nullptr;
    QWidget* scanCard_ = nullptr;
    WrappedText* scanState_ = nullptr;
    QAbstractButton* stopButton_ = nullptr;
    WrappedText* progressLine_ = nullptr;
    StyledButton* homeButton_ = nullptr;
    StyledButton* folderButton_ = nullptr;
    QVBoxLayout* locations_ = nullptr;
    std::vector<SidebarRow> rows_;
    DiskCardView* diskCard_ = nullptr;
    QuickWinsView* quickWins_ = nullptr;
    FileTypesView* fileTypes_ = nullptr;
};

} // namespace brevanto
