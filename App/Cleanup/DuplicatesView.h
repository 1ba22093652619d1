#pragma once
// The Duplicates page: a header with the status line and "Verify Copies" (or the
// spinner, how many files are checked of how many, and "Cancel" while a comparison
// runs), then either an empty state or the
// verified groups, each a heading and one row per copy: its "Review" tick, its path,
// its date, "Keep this" (or "Keeping") and "Reveal"; and a footer with what is ticked
// and "Review Selection…", the prominent button once a copy is ticked (until then
// "Verify Copies" is). The rows are one list drawn by a delegate, so thousands of
// groups cost only the rows on screen. The state is the page's own model, which goes
// with the page and stops its comparison then.

#include "Cleanup/DuplicatesModel.h"
#include "StorageDomain/Date.h"

#include <QListView>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace brevanto {

class ActivitySpinner;
class AppModel;
class CleanupModelInterface;
class DesktopServices;
class EmptyState;
class SizeBar;
class StyledButton;
class WrappedText;

class DuplicatesView final : public QWidget {
    Q_OBJECT

public:
    /// The width of "Keep this" and "Keeping".
    static constexpr double keepWidth = 94;
    /// The bar under the progress line.
    static constexpr int progressBarWidth = 260;
    static constexpr double progressBarHeight = 4;

    /// What a copy row's controls occupy, in the list's viewport.
    struct CopyRow {
        QRect toggle;
        QRectF path;
        QRectF date;
        QRect keep;
        QRect reveal;
    };

    DuplicatesView(AppModel& app, CleanupModelInterface& cleanup, std::shared_ptr<DesktopServices> desktop,
                   QWidget* parent = nullptr);

    DuplicatesModel& model() const { return *model_; }

    // What a person sees, for tests.
    WrappedText* status() const { return status_; }
    /// How many files and bytes the comparison under way has checked, of how many.
    WrappedText* progress() const { return progress_; }
    SizeBar* progressBar() const { return progressBar_; }
    StyledButton* verifyButton() const { return verify_; }
    StyledButton* cancelButton() const { return cancel_; }
    ActivitySpinner* spinner() const { return spinner_; }
    /// "Scan a folder first", "Compare copies", or the list with its footer.
    QWidget* body() const;
    EmptyState* noScanState() const { return noScan_; }
    EmptyState* compareState() const { return compare_; }
    QListView* list() const { return list_; }
    QLabel* footerText() const { return footer_; }
    StyledButton* reviewButton() const { return review_; }
    /// How long after a comparison ends "Verify Copies", which takes the place of
    /// "Cancel" under the pointer, starts nothing: a click meant for "Cancel" comes late.
    static constexpr double verifyPause = 1.0;
    /// Where row `row`'s controls are; empty rects for a heading.
    CopyRow copyRow(int row) const;

private:
    void refreshHeader();
    void refreshBody();
    void refreshFooter();

    AppModel& app_;
    DuplicatesModel* model_;
    WrappedText* status_;
    WrappedText* progress_;
    SizeBar* progressBar_;
    ActivitySpinner* spinner_;
    StyledButton* cancel_;
    StyledButton* verify_;
    bool wasWorking_ = false;
    std::optional<Date> workEnded_;
    QStackedWidget* body_;
    EmptyState* noScan_;
    EmptyState* compare_;
    QWidget* groups_;
    QListView* list_;
    QLabel* footer_;
    StyledButton* review_;
};

} // namespace brevanto
