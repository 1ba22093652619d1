#pragma once
// The one sheet every cleanup the user starts passes through: the plan the cleanup
// model made, to review and leave items out of; the job's progress while it runs, with
// a way to stop after the current item; and its receipt once it ends. It keeps nothing
// of its own: it shows the model's session as it stands and every control calls one
// model operation. Return is the sheet's own button (the move button while reviewing,
// nothing in safe mode; "Done" once finished), Escape "Cancel".

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brevanto {

class AppModel;
class Banner;
class CleanupModel;
class ReceiptView;
class ReviewList;
class WrappedText;

class CleanupSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize leastSize{620, 440};
    static constexpr QSize firstSize{700, 560};

    /// `openSettings` opens the settings window; the sheet selects its Cleanup tab first.
    CleanupSheet(AppModel& app, CleanupModel& cleanup, std::function<void()> openSettings,
                 QWidget* parent = nullptr);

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
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* openSettingsButton() const { return openSettings_; }
    QPushButton* moveButton() const { return move_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* showHistoryButton() const { return showHistory_; }
    QPushButton* doneButton() const { return done_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// The first time: the sheet's window takes the first size, as far as the screen has
    /// room, rather than the share of the screen a dialog otherwise starts at.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshHeader();
    void refreshBody();
    void refreshFooter();
    bool isSafeMode() const;

    AppModel& app_;
    CleanupModel& cleanup_;
    std::function<void()> openSettingsAction_;
    bool placed_ = false;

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
    QPushButton* cancel_;
    QPushButton* openSettings_;
    QPushButton* move_;
    QPushButton* stop_;
    QPushButton* showHistory_;
    QPushButton* done_;
};

} // namespace brevanto
