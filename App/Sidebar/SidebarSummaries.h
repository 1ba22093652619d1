#pragma once
// The lower half of the sidebar: the startup disk's card (how full it is), the quick
// wins of the scan on screen (each opens in the Explorer) and its file types (a bar of
// every group and rows for the first seven). Each section rebuilds itself from the
// application model when what it shows changes.

#include "Design/StackedBar.h"
#include "Model/AppModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace brevanto {

class DiskRing;
class RowButton;
class SectionLabel;
class StackedBar;
class WrappedText;

namespace SidebarRules {

/// The disk card's figures: `used` is what the file system counts in use (df's Used),
/// `reserved` the free blocks it keeps for the system and `free` what ordinary
/// programs can still write; the three add up to the total.
struct DiskFigures {
    std::int64_t total = 0;
    std::int64_t used = 0;
    std::int64_t reserved = 0;
    std::int64_t free = 0;
    bool operator==(const DiskFigures&) const = default;
};
DiskFigures diskFigures(const Volume& volume);
/// How often the card reads the volumes' figures again while its window is shown.
inline constexpr double capacityRefreshSeconds = 60;

/// The quick wins' total as the section label's trailing text; none below 1 byte.
std::optional<QString> quickWinsTotal(const std::vector<QuickWin>& wins, ByteUnitStyle style);
/// The line under the label: none while the list has rows.
std::optional<QString> quickWinsStatus(bool hasSession, const std::vector<QuickWin>& wins);
/// A quick win's figure: "≥ " for a lower bound, then its bytes.
QString quickWinFigure(const QuickWin& win, ByteUnitStyle style);

/// The file types' bar: one segment per group, in list order.
std::vector<StackSegment> fileTypeSegments(const std::vector<FileTypeTotal>& totals);
/// How many groups get a row.
inline constexpr size_t fileTypeRows = 7;

} // namespace SidebarRules

/// The startup volume's card: its name, a ring and Total, Used, Reserved (where the file
/// system reserves blocks for the system) and Free. Hidden while there is no startup
/// volume. Free space changes while the window stays open: the card has the volumes
/// read again when its window is activated and every minute while it is shown.
class DiskCardView final : public QWidget {
    Q_OBJECT

public:
    explicit DiskCardView(AppModel& model, QWidget* parent = nullptr);
    ~DiskCardView() override;

    SectionLabel* label() const { return label_; }
    DiskRing* ring() const { return ring_; }
    /// The figures as shown, in order: Total, Used, Reserved (empty when hidden), Free.
    QStringList figures() const;
    /// Whether the Reserved row is shown.
    bool showsReserved() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    /// Reads the volumes again, unless a scan runs (its end reads them).
    void rereadCapacities();
    void scheduleReread();

    AppModel& model_;
    SectionLabel* label_;
    DiskRing* ring_;
    std::vector<WrappedText*> figures_;
    QWidget* reservedRow_ = nullptr;
    QPointer<QWidget> watchedWindow_;
    std::unique_ptr<ClockTimer> reread_;
};

/// The quick wins: the label with their total, a status line or one row per win.
class QuickWinsView final : public QWidget {
    Q_OBJECT

public:
    explicit QuickWinsView(AppModel& model, QWidget* parent = nullptr);

    SectionLabel* label() const { return label_; }
    WrappedText* status() const { return status_; }
    const std::vector<RowButton*>& rows() const { return rows_; }

private:
    void rebuild();

    AppModel& model_;
    SectionLabel* label_;
    WrappedText* status_;
    QVBoxLayout* list_;
    std::vector<RowButton*> rows_;
};

/// The file types: the bar and the first seven rows. Hidden while the list is empty.
class FileTypesView final : public QWidget {
    Q_OBJECT

public:
    explicit FileTypesView(AppModel& model, QWidget* parent = nullptr);

    StackedBar* bar() const { return bar_; }
    /// The titles of the rows shown, in order.
    QStringList rowTitles() const;

private:
    void rebuild();

    AppModel& model_;
    StackedBar* bar_;
    QVBoxLayout* list_;
    std::vector<QWidget*> rows_;
};

} // namespace brevanto
