#pragma once
// The status row at the bottom of the explorer: what the selection or the current folder
// holds, how many hidden items the listing leaves out, whether more rows can be paged in
// ("Show More"), and the hidden-items checkbox. It keeps nothing of its own.

#include "Explorer/ExplorerModel.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"

#include <QWidget>
#include <span>

class QCheckBox;

namespace brevanto {

class AppModel;
class PlainButton;
class WrappedText;

class ExplorerFooter final : public QWidget {
    Q_OBJECT

public:
    static inline const QString hiddenToggleText = QStringLiteral("Show hidden items");
    /// The shortcut is the shell's "Show Hidden Items" command.
    static constexpr PlatformText hiddenHelp{
        "Show items whose names start with a dot or that are marked hidden (\u21E7\u2318.)",
        "Show items whose names start with a dot or that are marked hidden (Ctrl+H)"};

    /// What the footer reads, gathered so its rules can be tested without a view.
    struct State {
        /// The explorer's own list: a selection of thousands is not copied per redraw.
        std::span<const FileNode> selectedNodes;
        std::vector<FileNode> trail;
        int64_t totalRowCount = 0;
        int64_t loadedRows = 0;
        std::optional<ExplorerModel::HiddenSummary> hiddenSummary;
        bool searching = false;
        ExplorerModel::Mode mode = ExplorerModel::Mode::list;
        SizeMetric metric = SizeMetric::allocated;
        ByteUnitStyle style = ByteUnitStyle::decimal;
    };
    static State state(const AppModel& app, const ExplorerModel& explorer);

    /// The selection summary, else the folder summary, else nothing.
    static QString summary(const State& state);
    /// "3 hidden items not shown (1.2 MB)"; empty without hidden items or while searching.
    static QString hiddenLine(const State& state);
    /// Whether "Showing the first … of …" and "Show More" show.
    static bool showsPaging(const State& state);
    static QString pagingText(int64_t loaded, int64_t total);

    explicit ExplorerFooter(AppModel& app, QWidget* parent = nullptr);

    WrappedText* summaryText() const { return summary_; }
    WrappedText* hiddenText() const { return hidden_; }
    WrappedText* pagingLabel() const { return paging_; }
    PlainButton* showMoreButton() const { return showMore_; }
    QCheckBox* hiddenToggle() const { return toggle_; }

    void refresh();

private:
    AppModel& app_;
    ExplorerModel& explorer_;
    WrappedText* summary_;
    WrappedText* hidden_;
    WrappedText* paging_;
    PlainButton* showMore_;
    QCheckBox* toggle_;
};

} // namespace brevanto
