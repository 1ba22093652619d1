#pragma once
// The one sheet every cleanup the user starts passes through: the plan the cleanup
// model made, to review and leave items out of; the job's progress while it runs, with
// a way to stop after the current item; and its receipt once it ends. It keeps nothing
// of its own: it shows the model's session as it stands and every control calls one
// model operation. Return is the sheet's own button, the prominent one (the move button
// while reviewing, nothing in safe mode; "Done" once finished), Escape "Cancel". Ctrl+Q, which the menus
// of the window under the sheet cannot take, quits: it closes a review or a receipt at
// once; while a job runs it asks first, then stops the job after the item it is moving
// and quits once the job has written its end.

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMessageBox;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace brevanto {

class AppModel;
class Banner;
class CleanupModel;
class ReceiptView;
class ReviewList;
class StyledButton;
class WrappedText;

class CleanupSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize leastSize{620, 440};
    static constexpr QSize firstSize{700, 560};

    /// `openSettings` opens the settings window; the sheet selects its Cleanup tab first.
    /// `quit` is the application's way out.
    CleanupSheet(AppModel& app, CleanupModel& cleanup, std::function<void()> openSettings,
                 std::function<void()> quit = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override { return firstSize; }

    // What a person sees, for tests.
    QLabel* title() const { return title_; }
    /// The header's lines under the title, in order (guidance, notes; banners apart).
    const std::vector<WrappedText*>& headerLines() const { return lines_; }
    /// Absent unless shown.
    Banner* safeModeBanner() const { return safeMode_; }
    WrappedText* fixtureNote() const { return fixtureNote_; }
    Banner* errorBanner() const { return error_; }
    ReviewList* reviewList() const { return review_; }
    ReceiptView* receiptView() const { return receipt_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* progressLine() const { return progressLine_; }
    /// The page of the body on screen.
    QWidget* body() const;
    WrappedText* selectionSummary() const { return summary_; }
    StyledButton* cancelButton() const { return cancel_; }
    StyledButton* openSettingsButton() const { return openSettings_; }
    StyledButton* moveButton() const { return move_; }
    StyledButton* stopButton() const { return stop_; }
    StyledButton* showHistoryButton() const { return showHistory_; }
    StyledButton* doneButton() const { return done_; }
    /// The question asked before quitting during a job; null unless it is open.
    QMessageBox* quitQuestion() const;
    /// The job is being stopped so that the application can quit.
    bool isQuitting() const { return quitting_; }

    /// What Ctrl+Q does.
    void requestQuit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    /// Quits once no job runs any more.
    void quitWhenStopped();
    void refreshHeader();
    void refreshBody();
    void refreshFooter();
    bool isSafeMode() const;

    AppModel& app_;
    CleanupModel& cleanup_;
    std::function<void()> openSettingsAction_;
    std::function<void()> quit_;
    QPointer<QMessageBox> question_;
    bool quitting_ = false;
    bool quitSent_ = false;

    QVBoxLayout* header_;
    QLabel* title_;
    std::vector<WrappedText*> lines_;
    Banner* safeMode_ = nullptr;
    WrappedText* fixtureNote_ = nullptr;
    Banner* error_ = nullptr;
    /// What the header was last built from: it is built again only when that changes,
    /// not at every item of a job.
    struct HeaderKey {
        bool present = false;
        QString title;
        QStringList guidance;
        bool reviewing = false;
        bool safeMode = false;
        bool fixture = false;
        std::optional<QString> error;
        bool operator==(const HeaderKey&) const = default;
    };
    std::optional<HeaderKey> headerKey_;

    QStackedWidget* stack_;
    ReviewList* review_;
    QWidget* running_;
    QProgressBar* progress_;
    QLabel* progressLine_;
    ReceiptView* receipt_;
    QWidget* empty_;

    QWidget* footer_;
    WrappedText* summary_;
    StyledButton* cancel_;
    StyledButton* openSettings_;
    StyledButton* move_;
    StyledButton* stop_;
    StyledButton* showHistory_;
    StyledButton* done_;
};

} // namespace brevanto
