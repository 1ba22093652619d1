#pragma once
// The lower half of the sidebar: the startup disk's card (how full it is), the quick
// wins of the scan on screen (each opens in the Explorer) and its file types (a bar of
// every group and rows for the first seven). Each section rebuilds itself from the
// application model when what it shows changes.

#include "Design/StackedBar.h"
#include "Model/AppModel.h"

#include <QString>
#include <QWidget>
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

/// The disk card's figures: `used` is the total less the free bytes, 0 when the free
/// bytes exceed the total.
struct DiskFigures {
    std::int64_t total = 0;
    std::int64_t used = 0;
    std::int64_t free = 0;
    bool operator==(const DiskFigures&) const = default;
};
DiskFigures diskFigures(const Volume& volume);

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

/// The startup volume's card: its name, a ring and Total, Used and Free. Hidden while
/// there is no startup volume.
class DiskCardView final : public QWidget {
    Q_OBJECT

public:
    explicit DiskCardView(AppModel& model, QWidget* parent = nullptr);

    SectionLabel* label() const { return label_; }
    DiskRing* ring() const { return ring_; }
    /// The three figures as shown, in order: Total, Used, Free.
    QStringList figures() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    AppModel& model_;
    SectionLabel* label_;
    DiskRing* ring_;
    std::vector<WrappedText*> figures_;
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
