#pragma once
// The Overview page: the target picker and the scan buttons, the last-scan line, the
// running scan, the drive block (the startup disk's hero or another volume's capacity),
// what the scan on screen measured with its coverage (or the invitation to scan), the
// cleanup card and the Full Disk Access card, in one column at most 920 wide. The page
// owns no data: each block reads the application model and the page only decides which
// blocks stand, again at every change of the session, activity or selection.

#include "Model/AppModel.h"
#include "Overview/OverviewCardSources.h"

#include <QWidget>
#include <functional>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brevanto {

class CapacitySection;
class CleanupSummarySection;
class CoverageSummary;
class NotScannedCard;
class OverviewHero;
class PermissionCard;
class ScanningCard;
class StyledButton;
class TargetPicker;
class UsageSection;
class WrappedText;

/// The window's coverage flag, which the main window owns.
struct CoverageFlag {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

class OverviewView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 24;
    static constexpr int blockSpacing = 22;

    OverviewView(AppModel& model, CoverageFlag coverage, OverviewCardSources cards = {},
                 QWidget* parent = nullptr);
    ~OverviewView() override;

    /// Adds the page's toolbar group (the scan button and "Coverage") to `toolbar`'s
    /// layout; the items go with the toolbar.
    void addToolbarItems(QWidget* toolbar);
    /// "Overview", and the selected target's name.
    static QString title() { return QStringLiteral("Overview"); }
    QString subtitle() const;

    void refresh();

    // The blocks, as they are now (hidden ones included).
    TargetPicker* picker() const { return picker_; }
    StyledButton* scanButton() const { return scan_; }
    StyledButton* exploreButton() const { return explore_; }
    WrappedText* lastScanLine() const { return lastScan_; }
    ScanningCard* scanningCard() const { return scanning_; }
    OverviewHero* hero() const { return hero_; }
    CapacitySection* capacity() const { return capacity_; }
    UsageSection* usage() const { return usage_; }
    CoverageSummary* coverageSummary() const { return coverageSummary_; }
    QWidget* notScannedCard() const { return notScanned_; }
    CleanupSummarySection* cleanupCard() const { return cleanup_; }
    PermissionCard* permissionCard() const { return permission_; }
    QToolButton* coverageButton() const { return coverageButton_; }
    QWidget* column() const { return column_; }
    QScrollArea* scrollArea() const { return scroll_; }

    /// As wide as the page's column needs beside its scroll bar: it scrolls only up and
    /// down, so anything narrower would cut its figures.
    QSize minimumSizeHint() const override;

signals:
    void subtitleChanged();

protected:
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runPageTask();
    void refreshDriveBlock(bool hero, bool capacity);
    void refreshUsage(bool shown);

    AppModel& model_;
    CoverageFlag coverage_;
    OverviewCardSources cards_;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* blocks_;
    TargetPicker* picker_;
    StyledButton* scan_;
    StyledButton* explore_;
    WrappedText* lastScan_;
    ScanningCard* scanning_;
    QVBoxLayout* driveBlock_;
    OverviewHero* hero_ = nullptr;
    CapacitySection* capacity_ = nullptr;
    QVBoxLayout* usageBlock_;
    UsageSection* usage_ = nullptr;
    std::optional<std::int64_t> usageSession_;
    CoverageSummary* coverageSummary_;
    QWidget* notScanned_;
    CleanupSummarySection* cleanup_ = nullptr;
    PermissionCard* permission_;
    QToolButton* coverageButton_ = nullptr;
};

} // namespace brevanto
