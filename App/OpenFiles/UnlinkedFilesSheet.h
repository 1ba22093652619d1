#pragma once
// The sheet of deleted files still in use: a file a running process keeps open stays on
// disk after it was deleted, and no folder shows it. Each time the sheet is shown it asks
// /proc and lsof, on the application's pool, for the regular files without a link that the
// user's processes hold, and lists them per holding with the process, how it holds the
// file (a descriptor, a mapping into memory, the program it runs), the logical size and
// the former path. It only reports: it deletes and stops nothing and adds no total to any
// disk figure.
//
// What /proc gives is shown as soon as it is read, with a word that lsof is still asked;
// lsof's listing joins it when it ends, and where it did not the problem says that only
// that listing is missing. One inspection runs at a time ("Inspect Again" is disabled
// meanwhile); a result that arrives after the sheet was closed goes nowhere. Return is
// "Done", Escape closes.

#include "Model/AppModel.h"
#include "Scanner/UnlinkedFileInspector.h"

#include <QDialog>
#include <QSize>
#include <memory>
#include <optional>

class QListView;
class QPushButton;
class QStackedWidget;

namespace brevanto {

class EmptyState;
class UnlinkedFilesModel;
class WrappedText;

class UnlinkedFilesSheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr int inset = 20;
    static constexpr int spacing = 12;
    static constexpr QSize leastSize{520, 380};
    static constexpr QSize idealSize{650, 480};

    /// Inspects with lsof's standard runner (12 seconds, 2 MiB of output) and this
    /// machine's /proc.
    explicit UnlinkedFilesSheet(AppModel& model, QWidget* parent = nullptr);
    /// Inspects with `runner` in place of the standard one, and `processes` in place of
    /// /proc (lsof alone without).
    UnlinkedFilesSheet(AppModel& model, std::shared_ptr<const SystemCommandRunning> runner,
                       QWidget* parent = nullptr,
                       std::shared_ptr<const ProcessDescriptors> processes = nullptr);
    ~UnlinkedFilesSheet() override;

    /// Starts an inspection unless one is running; the report replaces the shown one.
    void inspect();
    bool loading() const { return loading_; }
    /// Absent until the /proc walk of this showing's inspection has been read (with
    /// lsof alone, until lsof has ended); while `loading`, lsof is still asked.
    const std::optional<UnlinkedFileReport>& report() const { return report_; }

    // What a person sees, for tests.
    WrappedText* titleText() const { return title_; }
    WrappedText* explanationText() const { return explanation_; }
    /// The page of the body on screen: nothing, the progress, or the report.
    QWidget* body() const;
    QWidget* progress() const { return progress_; }
    QWidget* reportPage() const { return reportPage_; }
    WrappedText* problemText() const { return problem_; }
    /// Beside the problem while lsof is still asked.
    QWidget* waitingIndicator() const { return waiting_; }
    EmptyState* emptyState() const { return empty_; }
    /// Shown instead of `emptyState` for an inspection that did not finish.
    EmptyState* unfinishedState() const { return unfinished_; }
    QListView* list() const { return list_; }
    UnlinkedFilesModel* files() const { return files_; }
    WrappedText* captionText() const { return caption_; }
    QPushButton* inspectAgainButton() const { return inspectAgain_; }
    QPushButton* doneButton() const { return done_; }

signals:
    void loadingChanged();
    void reportChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showReport(UnlinkedFileReport report);
    void finish(UnlinkedFileReport report);
    void refresh();
    void copySelectedPath();

    AppModel& model_;
    std::shared_ptr<const SystemCommandRunning> runner_;
    std::shared_ptr<const ProcessDescriptors> processes_;
    std::optional<UnlinkedFileReport> report_;
    bool loading_ = false;
    /// Counts the showings, so that a result of an earlier one is dropped.
    int showing_ = 0;

    WrappedText* title_ = nullptr;
    WrappedText* explanation_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* nothing_ = nullptr;
    QWidget* progress_ = nullptr;
    QWidget* reportPage_ = nullptr;
    QWidget* waiting_ = nullptr;
    WrappedText* problem_ = nullptr;
    QStackedWidget* results_ = nullptr;
    EmptyState* empty_ = nullptr;
    EmptyState* unfinished_ = nullptr;
    QListView* list_ = nullptr;
    UnlinkedFilesModel* files_ = nullptr;
    WrappedText* caption_ = nullptr;
    QPushButton* inspectAgain_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace brevanto
