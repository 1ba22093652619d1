/*
 * Shows deleted files that are still held open, and runs the inspection that finds them. Showing
 * the sheet starts `inspect`, which runs the /proc walk and then the lsof listing on the pool;
 * their results come back through `showReport` and `finish`. What is on screen follows from
 * `loading_` and `report_` alone, so each change to them is followed by `refresh`. `showing_` ties
 * a result to the showing that asked for it: hiding the sheet raises it, and later results of the
 * old showing are dropped.
 */
#include "OpenFiles/UnlinkedFilesSheet.h"

#include "Design/EmptyState.h"
#include "Design/SheetPresentation.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "OpenFiles/UnlinkedFileRow.h"
#include "OpenFiles/UnlinkedFilesModel.h"
#include "OpenFiles/UnlinkedFilesTexts.h"
#include "Overview/ActivitySpinner.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevanto {

UnlinkedFilesSheet::UnlinkedFilesSheet(AppModel& model, QWidget* parent)
    : UnlinkedFilesSheet(model, UnlinkedFileInspector::standardRunner(), parent,
                         std::make_shared<LinuxProcessDescriptors>()) {}

// The model is kept by reference and must outlive the sheet, while runner and processes are shared
// with inspections still running on the pool.
UnlinkedFilesSheet::UnlinkedFilesSheet(AppModel& model, std::shared_ptr<const SystemCommandRunning> runner,
                                       QWidget* parent, std::shared_ptr<const ProcessDescriptors> processes)
    : QDialog(parent)
    , model_(model)
    , runner_(std::move(runner))
    , processes_(std::move(processes)) {
    setObjectName(QStringLiteral("openFiles.sheet"));
    SheetLook::prepare(*this, UnlinkedFilesTexts::title, leastSize, idealSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(spacing);

    title_ = new WrappedText(UnlinkedFilesTexts::title, Typography::font(TextStyle::title2, QFont::DemiBold),
                             TextColor::primary(), this);
    column->addWidget(title_);
    explanation_ = new WrappedText(UnlinkedFilesTexts::explanation, Typography::font(TextStyle::callout),
                                   TextColor::secondary(), this);
    column->addWidget(explanation_);

    body_ = new QStackedWidget(this);
    // The blank page, for when there is neither a report nor an inspection, as before the first
    // showing and after a close.
    nothing_ = new QWidget(body_);
    body_->addWidget(nothing_);

    progress_ = new QWidget(body_);
    auto* progress = new QVBoxLayout(progress_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    progress->addStretch(1);
    progress->addWidget(new ActivitySpinner(ActivitySpinner::smallEdge, progress_), 0, Qt::AlignHCenter);
    auto* inspecting = new WrappedText(UnlinkedFilesTexts::inspecting, Typography::font(TextStyle::callout),
                                       TextColor::secondary(), progress_);
    inspecting->setTextAlignment(Qt::AlignHCenter);
    progress->addWidget(inspecting);
    progress->addStretch(1);
    body_->addWidget(progress_);

    reportPage_ = new QWidget(body_);
    auto* report = new QVBoxLayout(reportPage_);
    report->setContentsMargins(0, 0, 0, 0);
    report->setSpacing(spacing);
    auto* problemRow = new QHBoxLayout();
    problemRow->setContentsMargins(0, 0, 0, 0);
    problemRow->setSpacing(8);
    waiting_ = new ActivitySpinner(ActivitySpinner::miniEdge, reportPage_);
    problemRow->addWidget(waiting_, 0, Qt::AlignTop);
    problem_ =
        new WrappedText(QString(), Typography::font(TextStyle::callout), TextColor::secondary(), reportPage_);
    problemRow->addWidget(problem_, 1);
    report->addLayout(problemRow);
    results_ = new QStackedWidget(reportPage_);
    empty_ = new EmptyState("doc.magnifyingglass", UnlinkedFilesTexts::noMatches,
                            UnlinkedFilesTexts::noMatchesDetail, nullptr, results_);
    results_->addWidget(empty_);
    unfinished_ = new EmptyState("exclamationmark.triangle", UnlinkedFilesTexts::unfinished,
                                 UnlinkedFilesTexts::unfinishedDetail, nullptr, results_);
    results_->addWidget(unfinished_);
    list_ = new QListView(results_);
    list_->setObjectName(QStringLiteral("openFiles.list"));
    files_ = new UnlinkedFilesModel(list_);
    // The style at this moment; the connection at the end of the constructor passes on later
    // changes.
    files_->setUnitStyle(model_.unitStyle());
    list_->setModel(files_);
    list_->setItemDelegate(new UnlinkedFileRow(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows shorten their texts to the width they have, so there is nothing to scroll to sideways.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The path of the selected row is the text a person copies.
    auto* copy = new QAction(list_);
    copy->setShortcut(QKeySequence::Copy);
    // Copy works only while the list itself has the focus, and leaves the shortcut free for other
    // widgets.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &UnlinkedFilesSheet::copySelectedPath);
    list_->addAction(copy);
    results_->addWidget(list_);
    report->addWidget(results_, 1);
    caption_ = new WrappedText(UnlinkedFilesTexts::caption, Typography::font(TextStyle::caption),
                               TextColor::secondary(), reportPage_);
    report->addWidget(caption_);
    body_->addWidget(reportPage_);
    column->addWidget(body_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    inspectAgain_ = SheetLook::button(UnlinkedFilesTexts::inspectAgain, this);
    inspectAgain_->setObjectName(QStringLiteral("openFiles.inspectAgain"));
    buttons->addWidget(inspectAgain_);
    buttons->addStretch(1);
    done_ = SheetLook::button(UnlinkedFilesTexts::done, this, true);
    done_->setObjectName(QStringLiteral("openFiles.done"));
    buttons->addWidget(done_);
    column->addLayout(buttons);

    connect(inspectAgain_, &QPushButton::clicked, this, &UnlinkedFilesSheet::inspect);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&model_, &AppModel::unitStyleChanged, this, [this] { files_->setUnitStyle(model_.unitStyle()); });
    // Sets the first state, which is the blank page with "Inspect Again" enabled.
    refresh();
}

UnlinkedFilesSheet::~UnlinkedFilesSheet() = default;

QWidget* UnlinkedFilesSheet::body() const {
    return body_->currentWidget();
}

// The old report is dropped before `refresh`, which therefore shows the progress page. `loading_`
// stays true through both steps until `finish` or a close resets it.
void UnlinkedFilesSheet::inspect() {
    if (loading_)
        return;
    loading_ = true;
    report_.reset();
    refresh();
    emit loadingChanged();
    // Two steps on the pool, never on this thread: the /proc walk, which takes
    // milliseconds and is shown at once, then lsof, which may take all of its 12 seconds.
    auto inspector = std::make_shared<const UnlinkedFileInspector>(runner_, processes_);
    // The task holds its own share of the inspector and nothing of the sheet, so it can run to its
    // end after the sheet is gone.
    QFuture<std::optional<UnlinkedOpenFileReport>> walking =
        model_.work().run([inspector] { return inspector->walk(); });
    whenReady(
        walking, this, [this, showing = showing_, inspector](std::optional<UnlinkedOpenFileReport> walked) {
            // The sheet was closed meanwhile. Leaving here also means that lsof is not started for
            // it; `hideEvent` has already reset `loading_`.
            if (showing != showing_)
                return;
            // Without a walk there is nothing to show yet, and the progress page stays until lsof
            // has ended.
            if (walked)
                showReport(UnlinkedFileInspector::awaitingLsof(*walked));
            // The mount table is read inside the task, so that work stays off this thread too.
            QFuture<UnlinkedFileReport> listing = model_.work().run(
                [inspector] { return inspector->listed(MountTable::current(FirmlinkMap::empty())); });
            // The walk is handed on because its rows are merged into the listing. The showing is
            // compared once more, as the sheet may have been closed while lsof ran.
            whenReady(listing, this, [this, showing, walked = std::move(walked)](UnlinkedFileReport listed) {
                if (showing == showing_)
                    finish(walked ? UnlinkedFileInspector::merged(std::move(listed), *walked)
                                  : std::move(listed));
            });
        });
}

void UnlinkedFilesSheet::showReport(UnlinkedFileReport report) {
    // The rows are copied to the model before the report is moved from; the other way round the
    // list would get what the move left. The signal comes last, when the pages already match the
    // report.
    files_->setFiles(report.files);
    report_ = std::move(report);
    refresh();
    emit reportChanged();
}

void UnlinkedFilesSheet::finish(UnlinkedFileReport report) {
    // Cleared before `showReport`, whose `refresh` reads it to hide the spinner and enable the
    // button again. Listeners to `reportChanged` thus already find `loading` false.
    loading_ = false;
    showReport(std::move(report));
    emit loadingChanged();
}

// Works out the whole display from the state and may be called at any time. Without a report the
// body is the progress page or blank, and the report page's widgets are left as they were.
void UnlinkedFilesSheet::refresh() {
    inspectAgain_->setEnabled(!loading_);
    if (!report_) {
        body_->setCurrentWidget(loading_ ? progress_ : nothing_);
        return;
    }
    // The /proc rows are shown while lsof still runs; the spinner beside the problem says so.
    waiting_->setVisible(loading_);
    problem_->setVisible(report_->problem.has_value());
    problem_->setText(report_->problem ? QString::fromStdString(*report_->problem) : QString());
    // Only a finished inspection may say that nothing was found; an empty one that did not finish
    // says so instead. Any rows at all take precedence over both.
    QWidget* nothingListed = report_->finished ? static_cast<QWidget*>(empty_) : unfinished_;
    results_->setCurrentWidget(report_->files.empty() ? nothingListed : static_cast<QWidget*>(list_));
    body_->setCurrentWidget(reportPage_);
}

// Without a current row, or for a file without a path, the clipboard keeps what it held.
void UnlinkedFilesSheet::copySelectedPath() {
    const QModelIndex current = list_->currentIndex();
    const QVariant name = current.isValid() ? current.data(UnlinkedFilesModel::NameRole) : QVariant();
    if (name.isValid())
        QGuiApplication::clipboard()->setText(name.toString());
}

void UnlinkedFilesSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window; those
    // keep the present report and start nothing.
    if (!event->spontaneous())
        inspect();
}

void UnlinkedFilesSheet::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // Shown again, the sheet starts from nothing; what is still running goes nowhere.
    ++showing_;
    // Remembered so that `loadingChanged` is emitted only if an inspection was cut short. For
    // example, an inspection begun at showing 0 finds 1 when it returns and is dropped; as
    // `loading_` is false again, reopening the sheet can start a new one at once, even while the
    // old one still runs on the pool.
    const bool wasLoading = loading_;
    loading_ = false;
    report_.reset();
    files_->setFiles({});
    refresh();
    if (wasLoading)
        emit loadingChanged();
}

} // namespace brevanto
