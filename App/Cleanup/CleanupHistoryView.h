#pragma once
// The page that lists every cleanup the journal records and shows the receipt of the
// one picked, with its restore controls: a header with the model's last message as a
// banner, then the jobs beside the picked job's receipt, or "No cleanups yet" while
// there are none. The pick lives in the cleanup model, so it survives leaving the page
// and the cleanup sheet's "Show Cleanup History" can set it. Each time the page is shown
// it has the model load the history again, which first settles jobs an earlier run left
// unfinished.

#include <QListView>
#include <QString>
#include <QWidget>
#include <vector>

class QSplitter;
class QStackedWidget;
class QVBoxLayout;

namespace brevanto {

class AppModel;
class Banner;
class CleanupModel;
class EmptyState;
class HistoryJobsModel;
class ReceiptView;
class WrappedText;

class CleanupHistoryView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int listWidth = 220;
    static constexpr int detailMinimumWidth = 280;

    CleanupHistoryView(const AppModel& app, CleanupModel& cleanup, QWidget* parent = nullptr);

    /// The lines a job's subtitle takes at `width`, broken only between its parts (after
    /// a middle dot), at most `maximumLines`.
    static std::vector<QString> subtitleLines(const QString& subtitle, double width, int maximumLines);

    // What a person sees, for tests.
    WrappedText* title() const { return title_; }
    WrappedText* description() const { return description_; }
    /// Absent while the model has no message.
    Banner* banner() const { return banner_; }
    /// "No cleanups yet", or the jobs beside the detail.
    QWidget* body() const;
    EmptyState* noCleanups() const { return noCleanups_; }
    QSplitter* splitter() const { return splitter_; }
    QListView* jobList() const { return jobs_; }
    HistoryJobsModel& jobs() const { return *rows_; }
    /// The picked job's receipt, or "Select a cleanup".
    QWidget* detail() const;
    ReceiptView* receiptView() const { return receipt_; }
    EmptyState* selectPrompt() const { return selectPrompt_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshBanner();
    void refreshBody();
    void refreshDetail();
    void pick(const QModelIndex& index);

    CleanupModel& cleanup_;
    QVBoxLayout* header_;
    WrappedText* title_;
    WrappedText* description_;
    Banner* banner_ = nullptr;
    QStackedWidget* body_;
    EmptyState* noCleanups_;
    QSplitter* splitter_;
    QListView* jobs_;
    HistoryJobsModel* rows_;
    QStackedWidget* detail_;
    ReceiptView* receipt_;
    EmptyState* selectPrompt_;
};

} // namespace brevanto
