#pragma once
// What the explorer page shows while a scan runs or stops: a header naming the target,
// the path being read, four running counters and Stop; below it, for one scan root at a
// time (a selector picks it when there are several), the root's direct entries as the
// scanner measures them, largest first, with a footnote saying how many are shown.
// Before the first progress record, or while it names no root, a "Starting…"
// placeholder stands in for the list.
//
// It holds nothing but the chosen root; everything else it reads from the application
// model and draws again at each change (a progress record about every 150 ms). The only
// thing it does is ask the model to stop the scan.

#include "Model/AppModel.h"

#include <QString>
#include <QWidget>
#include <array>
#include <chrono>
#include <optional>
#include <string_view>

class QStackedWidget;
class QTabBar;
class QTableView;

namespace brevanto {

class ActivitySpinner;
class ElidedLine;
class LiveEntriesModel;
class Metric;
class StyledButton;
class WrappedText;

class LiveScanView final : public QWidget {
    Q_OBJECT

public:
    // Lengths of the layout.
    static constexpr int headerSpacing = 18;
    static constexpr int headerHorizontalInset = 16;
    static constexpr int headerVerticalInset = 10;
    static constexpr int titleLineGap = 2;
    static constexpr int titleMinimumWidth = 160;
    static constexpr int selectorInset = 8;
    static constexpr int footnoteHorizontalInset = 12;
    static constexpr int footnoteVerticalInset = 5;

    /// "Stopping…" while the stop is under way, else "Scanning " and the target's name
    /// (the volume's name, the folder's last component) and "…".
    static QString title(AppModel::Activity activity, const std::optional<ScanTarget>& selection);
    /// The path being read, or a single space.
    static QString pathLine(const std::optional<ScanProgress>& progress);
    /// Whole minutes and seconds with the locale's narrow unit names, zero units left
    /// out, "0s" below one second.
    static QString elapsedText(std::chrono::nanoseconds elapsed, std::string_view localeID);
    /// In the user's locale.
    static QString elapsedText(std::chrono::nanoseconds elapsed);
    /// A count with the locale's grouping.
    static QString countText(std::int64_t count);
    /// The sentence under the list: what "≥ " means, and how many entries of how many
    /// in which root are shown.
    static QString footnote(const LiveRoot& root);
    /// The position of the root shown for a chosen position among `rootCount` roots
    /// (at least one): the last root when the choice lies past the end.
    static size_t shownRoot(int rootIndex, size_t rootCount);

    explicit LiveScanView(AppModel& model, QWidget* parent = nullptr);
    ~LiveScanView() override;

    /// The root chosen in the selector; never changed but by the selector.
    int rootIndex() const { return rootIndex_; }

    // The parts, as they are on screen now.
    WrappedText* titleText() const { return title_; }
    ElidedLine* pathText() const { return path_; }
    const std::array<Metric*, 4>& counters() const { return counters_; }
    StyledButton* stopButton() const { return stop_; }
    QTabBar* rootSelector() const { return selector_; }
    QTableView* table() const { return table_; }
    LiveEntriesModel* entries() const { return entries_; }
    WrappedText* footnoteText() const { return footnote_; }
    /// True while the placeholder stands in for the list.
    bool showsPlaceholder() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* makeHeader();
    QWidget* makePlaceholder();
    QWidget* makeList();
    void refresh();
    void refreshSelector(const std::vector<LiveRoot>& roots);

    AppModel& model_;
    int rootIndex_ = 0;

    ActivitySpinner* spinner_ = nullptr;
    WrappedText* title_ = nullptr;
    ElidedLine* path_ = nullptr;
    std::array<Metric*, 4> counters_{};
    StyledButton* stop_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QWidget* list_ = nullptr;
    QWidget* selectorRow_ = nullptr;
    QTabBar* selector_ = nullptr;
    QTableView* table_ = nullptr;
    LiveEntriesModel* entries_ = nullptr;
    WrappedText* footnote_ = nullptr;
};

} // namespace brevanto
