#pragma once
// The lower part of the Overview's investigation block: the folders the scan on screen
// could not measure (five at first, twenty more per "Show more paths"), each with what
// is known of it and "Retry Folder", which measures that one folder again; then
// "Rescan Original Location", "Browse Files" and "Review Cleanup".
//
// One retry runs at a time: while it runs its row shows a spinner and "Cancel", and
// every other retry and the rescan are disabled. Its outcome is kept by path for as
// long as the panel lives and changes nothing else: the scan's figures stay as they
// were until the location is scanned again. "Cancel", a new retry and the panel's end
// cancel the folder's scan; an answer that comes after is dropped. Another scan on
// screen starts the panel afresh: no retry, no outcomes, five gaps.

#include "Coverage/FolderRetryJob.h"
#include "Model/AppModel.h"

#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace brevanto {

class ActivitySpinner;
class PlainButton;
class SelectablePath;
class StyledButton;
class WrappedText;

class InvestigationActions final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    /// The controls of one listed gap.
    struct GapRow {
        CoverageIssue issue;
        SelectablePath* path = nullptr;
        WrappedText* status = nullptr;
        /// Absent for a folder that is gone, and while this row's retry runs.
        StyledButton* retry = nullptr;
        /// Present while this row's retry runs, with the spinner.
        StyledButton* cancel = nullptr;
        ActivitySpinner* spinner = nullptr;
    };

    /// `job` absent: the scanner's retry on the application's pool.
    explicit InvestigationActions(AppModel& model, FolderRetryJob job = {}, QWidget* parent = nullptr);
    /// Cancels a retry that still runs.
    ~InvestigationActions() override;

    /// The gap being measured again.
    const std::optional<CoverageIssue>& retry() const { return retry_; }
    /// The outcome of every finished retry, by the gap's path.
    const std::map<RawPath, QString>& results() const { return results_; }
    int64_t limit() const { return limit_; }

    /// Measures the gap's folder again, cancelling a retry that runs.
    void startRetry(const CoverageIssue& issue);
    /// Stops the running retry; it leaves no outcome.
    void cancelRetry();
    void showMore();
    /// The three ways on.
    void rescan();
    void browseFiles();
    void reviewCleanup();

    // The parts.
    WrappedText* header() const { return header_; }
    const std::vector<GapRow>& rows() const { return rows_; }
    PlainButton* showMoreButton() const { return showMore_; }
    StyledButton* rescanButton() const { return rescan_; }
    StyledButton* browseButton() const { return browse_; }
    StyledButton* reviewButton() const { return review_; }

private:
    void sessionChanged();
    /// Cancels the running retry, if any, and forgets it.
    void dropRetry();
    void rebuildGaps();
    void refreshControls();
    QWidget* makeRow(const CoverageIssue& issue);
    void finished(const CoverageIssue& issue, const std::shared_ptr<ScanCancellation>& cancellation,
                  const std::optional<ScanSummary>& summary);

    AppModel& model_;
    FolderRetryJob job_;
    std::optional<CoverageIssue> retry_;
    std::shared_ptr<ScanCancellation> cancellation_;
    std::map<RawPath, QString> results_;
    int64_t limit_;
    /// The scan whose gaps the state above belongs to.
    std::optional<int64_t> shownScan_;

    QWidget* gapsBox_ = nullptr;
    WrappedText* header_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<GapRow> rows_;
    PlainButton* showMore_ = nullptr;
    StyledButton* rescan_ = nullptr;
    StyledButton* browse_ = nullptr;
    StyledButton* review_ = nullptr;
};

} // namespace brevanto
