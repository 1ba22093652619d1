/*
 * Shows the cleanup model's session as a header, a stack of pages and a footer of buttons, all
 * built once and then only updated. A sessionChanged signal runs refresh(), which rebuilds the
 * header if its inputs changed, picks the page for the stage and shows that stage's buttons. The
 * buttons and keys call the model, and the result comes back through the same signal. Quitting is
 * a second path over the same signal: requestQuit() records the wish, and quitWhenStopped()
 * carries it out once the stage is no longer running.
 */
#include "Cleanup/CleanupSheet.h"

#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Cleanup/ReceiptView.h"
#include "Cleanup/ReviewList.h"
#include "Design/Banner.h"
#include "Design/Divider.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/ModelTexts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace brevanto {

namespace {

using Stage = CleanupModelInterface::Stage;

/// The footer's buttons are the application's own, whose focus ring shows in either
/// appearance; the one Return presses is the prominent one. Return is the sheet's own,
/// whichever button has the keyboard.
StyledButton* footerButton(const QString& title, bool pressedByReturn, QWidget* parent) {
    if (pressedByReturn)
        return new StyledButton(title, PrimaryButtonStyle{}, parent);
    return new StyledButton(title, SecondaryButtonStyle{}, parent);
}

// Brings a 64-bit count into the int range QProgressBar takes: -1 becomes 0, and 3000000000
// becomes 2147483647 instead of wrapping to a negative number.
int clamped(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

// The sheet keeps references to both models, so they must outlive it. The header's lines and
// banners are not made here but by the refresh() at the end, once every widget the refresh
// functions touch exists.
CleanupSheet::CleanupSheet(AppModel& app, CleanupModel& cleanup, std::function<void()> openSettings,
                           std::function<void()> quit, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , cleanup_(cleanup)
    , openSettingsAction_(std::move(openSettings))
    , quit_(std::move(quit)) {
    setObjectName(QStringLiteral("cleanup.sheet"));
    setAccessibleName(QStringLiteral("cleanup.sheet"));
    setMinimumSize(leastSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header_ = new QVBoxLayout(header);
    header_->setContentsMargins(16, 16, 16, 16);
    header_->setSpacing(6);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("cleanup.title"));
    title_->setFont(Typography::font(TextStyle::title3, QFont::DemiBold));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    header_->addWidget(title_);
    column->addWidget(header);
    column->addWidget(new Divider(this));

    stack_ = new QStackedWidget(this);
    review_ = new ReviewList(app_, cleanup_, stack_);
    stack_->addWidget(review_);

    running_ = new QWidget(stack_);
    auto* runningColumn = new QVBoxLayout(running_);
    runningColumn->setContentsMargins(24, 24, 24, 24);
    runningColumn->addStretch(1);
    progress_ = new QProgressBar(running_);
    progress_->setTextVisible(false);
    runningColumn->addWidget(progress_);
    progressLine_ = new QLabel(running_);
    progressLine_->setAlignment(Qt::AlignHCenter);
    progressLine_->setFont(Typography::font(TextStyle::callout, true));
    runningColumn->addWidget(progressLine_);
    runningColumn->addStretch(1);
    stack_->addWidget(running_);

    receipt_ = new ReceiptView(app_, cleanup_, stack_);
    stack_->addWidget(receipt_);
    // A blank page for when there is no session, or a finished one that has no receipt.
    empty_ = new QWidget(stack_);
    stack_->addWidget(empty_);
    column->addWidget(stack_, 1);
    column->addWidget(new Divider(this));

    footer_ = new QWidget(this);
    auto* row = new QHBoxLayout(footer_);
    row->setContentsMargins(12, 12, 12, 12);
    summary_ =
        new WrappedText({}, Typography::font(TextStyle::callout, true), TextColor::secondary(), footer_);
    summary_->setObjectName(QStringLiteral("cleanup.selection"));
    summary_->setMaximumLines(1);
    row->addWidget(summary_, 1, Qt::AlignVCenter);
    showHistory_ = footerButton(QStringLiteral("Show Cleanup History"), false, footer_);
    row->addWidget(showHistory_);
    row->addStretch(1);
    cancel_ = footerButton(QStringLiteral("Cancel"), false, footer_);
    row->addWidget(cancel_);
    openSettings_ = footerButton(QStringLiteral("Open Settings\u2026"), false, footer_);
    row->addWidget(openSettings_);
    move_ = footerButton({}, true, footer_);
    move_->setObjectName(QStringLiteral("cleanup.confirm"));
    row->addWidget(move_);
    stop_ = footerButton(QStringLiteral("Stop After This Item"), false, footer_);
    row->addWidget(stop_);
    done_ = footerButton(QStringLiteral("Done"), true, footer_);
    row->addWidget(done_);
    column->addWidget(footer_);

    connect(cancel_, &QAbstractButton::clicked, &cleanup_, &CleanupModel::dismiss);
    // The tab is chosen before the window is opened, so that the window can come up on it. Without
    // an action the click still selects the tab.
    connect(openSettings_, &QAbstractButton::clicked, this, [this] {
        app_.setSettingsTab(SettingsTab::cleanup);
        if (openSettingsAction_)
            openSettingsAction_();
    });
    connect(move_, &QAbstractButton::clicked, &cleanup_, &CleanupModel::confirm);
    // The cancellation is asked for at the click rather than kept from construction, so the click
    // reaches the one the model holds at that moment.
    connect(stop_, &QAbstractButton::clicked, this, [this] { cleanup_.cancellation()->cancel(); });
    // The receipt's id is taken before dismiss(), because session is a reference into the model
    // and must not be relied on after the session is closed. A session without a receipt clears
    // the selection, so History does not open on one chosen earlier.
    connect(showHistory_, &QAbstractButton::clicked, this, [this] {
        const std::optional<CleanupSession>& session = cleanup_.session();
        cleanup_.setSelectedReceipt(session && session->receipt ? std::optional<Uuid>(session->receipt->id)
                                                                : std::nullopt);
        cleanup_.dismiss();
        app_.setPage(Page::history);
    });
    connect(done_, &QAbstractButton::clicked, &cleanup_, &CleanupModel::dismiss);

    // The keys of File › Quit, which the window under the sheet no longer takes while the
    // sheet is up, though it may have the focus: from every window of the application.
    auto* quitKey =
        new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this, nullptr, nullptr, Qt::ApplicationShortcut);
    connect(quitKey, &QShortcut::activated, this, &CleanupSheet::requestQuit);

    // These two connections must stay in this order. Qt calls slots in the order they were
    // connected, so refresh() writes the ordinary progress line first and quitWhenStopped() then
    // replaces it while a quit is pending. The other way round, each item of the job would bring
    // the ordinary line back.
    connect(&cleanup_, &CleanupModelInterface::sessionChanged, this, &CleanupSheet::refresh);
    connect(&cleanup_, &CleanupModelInterface::sessionChanged, this, &CleanupSheet::quitWhenStopped);
    // Safe mode decides the header's banner and which of the "Open Settings" and move buttons is
    // shown, so a change of the switch needs a full refresh.
    connect(&cleanup_, &CleanupModel::isEnabledChanged, this, &CleanupSheet::refresh);
    // In the sheet's own widgets the unit style is used only by the footer's selection summary, so
    // the header and body are left alone.
    connect(&app_, &AppModel::unitStyleChanged, this, &CleanupSheet::refreshFooter);
    refresh();
}

QMessageBox* CleanupSheet::quitQuestion() const {
    return question_;
}

// Has three ways on: with no job running it quits at once, with a job running it asks, and with
// the question already open it raises that one. Once quitting_ is set, further requests are
// ignored, so the key can be pressed repeatedly while the job winds down.
void CleanupSheet::requestQuit() {
    if (quitting_)
        return;
    if (cleanup_.sessionStage() != Stage::running) {
        quitting_ = true;
        quitWhenStopped();
        return;
    }
    // question_ is a QPointer and the box deletes itself on closing, so it becomes null after
    // "Keep Cleaning" and a later request asks anew.
    if (question_) {
        question_->raise();
        return;
    }
    // Not a window of its own: a sheet over the sheet, which Escape answers "Keep Cleaning".
    question_ =
        new QMessageBox(QMessageBox::Question, CleanupViewTexts::shown(CleanupViewTexts::quitQuestion),
                        CleanupViewTexts::shown(CleanupViewTexts::quitQuestion), QMessageBox::NoButton, this);
    question_->setObjectName(QStringLiteral("cleanup.quitQuestion"));
    question_->setInformativeText(CleanupViewTexts::shown(CleanupViewTexts::quitExplanation));
    QPushButton* stop = question_->addButton(CleanupViewTexts::shown(CleanupViewTexts::stopAndQuitTitle),
                                             QMessageBox::AcceptRole);
    QPushButton* keep = question_->addButton(CleanupViewTexts::shown(CleanupViewTexts::keepCleaningTitle),
                                             QMessageBox::RejectRole);
    // Return and Escape both keep the job going; stopping it takes a deliberate choice of the
    // other button.
    question_->setDefaultButton(keep);
    question_->setEscapeButton(keep);
    question_->setAttribute(Qt::WA_DeleteOnClose);
    question_->setWindowModality(Qt::WindowModal);
    connect(stop, &QPushButton::clicked, this, [this] {
        quitting_ = true;
        // The executor reads it between items: the one it is moving goes first.
        cleanup_.cancellation()->cancel();
        progressLine_->setText(CleanupViewTexts::shown(CleanupViewTexts::stoppingToQuitLine));
        stop_->setEnabled(false);
        // Covers a job that has already ended by the time of the click, when no further
        // sessionChanged may come to finish the quit. If the job still runs, this call only writes
        // the stopping line.
        quitWhenStopped();
    });
    question_->open();
}

// Runs at every session change as well as from requestQuit() and the question's stop button, so it
// must be harmless to call at any time. While a job runs it does no more than keep the stopping
// line up. Afterwards it goes on only if a quit was chosen or the question is still open, and only
// the first time.
void CleanupSheet::quitWhenStopped() {
    if (cleanup_.sessionStage() == Stage::running) {
        if (quitting_)
            progressLine_->setText(CleanupViewTexts::shown(CleanupViewTexts::stoppingToQuitLine));
        return;
    }
    // Asked while a job ran, and the job has ended since: nothing is left to ask about.
    if ((!quitting_ && !question_) || quitSent_)
        return;
    // Both flags are set before anything is closed: a sessionChanged raised by dismiss() leads
    // back into this function, where quitSent_ turns it away. Set later, they could let quit_ be
    // called twice.
    quitting_ = true;
    quitSent_ = true;
    if (question_)
        question_->close();
    cleanup_.dismiss();
    if (quit_)
        quit_();
}

bool CleanupSheet::isSafeMode() const {
    return cleanup_.scope().isSafeMode;
}

QWidget* CleanupSheet::body() const {
    return stack_->currentWidget();
}

void CleanupSheet::refresh() {
    refreshHeader();
    refreshBody();
    refreshFooter();
}

// Gathers all that the header depends on into a key and rebuilds only when it differs from the
// last one. Guidance, safe mode and the fixture note enter the key only while reviewing, so they
// disappear when the job starts, and a change of the switch during a job rebuilds nothing. The
// title and the error count in every stage.
void CleanupSheet::refreshHeader() {
    const std::optional<CleanupSession>& session = cleanup_.session();
    HeaderKey key;
    if (session) {
        key.present = true;
        key.title = qtText(session->plan.title);
        key.reviewing = session->stage.is(Stage::reviewing);
        if (key.reviewing) {
            key.guidance = session->guidance;
            key.safeMode = isSafeMode();
            key.fixture = cleanup_.fixtureRoot().has_value();
        }
        key.error = session->error;
    }
    // headerKey_ is empty until the first call, so that call builds the header even without a
    // session, when the key has only its default values.
    if (headerKey_ == key)
        return;
    headerKey_ = key;

    // Item 0 is the title, which stays; taking index 1 until one item is left removes the rest.
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // The widget is hidden at once because deleteLater() leaves it in place until control returns
    // to the event loop.
    while (header_->count() > 1) {
        QLayoutItem* item = header_->takeAt(1);
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // The old widgets are about to be deleted, so no pointer to them may remain; the accessors
    // give null for whatever is not built again below.
    lines_.clear();
    safeMode_ = nullptr;
    fixtureNote_ = nullptr;
    error_ = nullptr;
    title_->setText(key.title);
    QWidget* header = title_->parentWidget();
    for (const QString& line : key.guidance) {
        auto* guidance =
            new WrappedText(line, Typography::font(TextStyle::callout), TextColor::secondary(), header);
        header_->addWidget(guidance);
        lines_.push_back(guidance);
    }
    if (key.safeMode) {
        safeMode_ = new Banner(Banner::Kind::info, CleanupViewTexts::shown(CleanupViewTexts::safeModeBanner),
                               std::nullopt, {}, header);
        header_->addWidget(safeMode_);
    }
    if (key.fixture) {
        fixtureNote_ = new WrappedText(CleanupViewTexts::shown(CleanupViewTexts::fixtureNote),
                                       Typography::font(TextStyle::caption),
                                       TextColor::role(PlatformColor::orange), header);
        header_->addWidget(fixtureNote_);
        lines_.push_back(fixtureNote_);
    }
    if (key.error) {
        error_ = new Banner(Banner::Kind::error, *key.error, std::nullopt, {}, header);
        header_->addWidget(error_);
    }
}

// Except for a finished session with a receipt, each path hands the receipt view null, so it is
// not left with the receipt of an earlier session. The receipt is passed as a pointer into the
// model's session, not as a copy.
void CleanupSheet::refreshBody() {
    const std::optional<CleanupSession>& session = cleanup_.session();
    if (!session) {
        receipt_->setReceipt(nullptr);
        stack_->setCurrentWidget(empty_);
        return;
    }
    switch (session->stage.kind) {
    case Stage::reviewing:
        receipt_->setReceipt(nullptr);
        stack_->setCurrentWidget(review_);
        break;
    case Stage::running: {
        receipt_->setReceipt(nullptr);
        const std::int64_t done = session->stage.done;
        const std::int64_t total = session->stage.total;
        const int maximum = clamped(CleanupViewTexts::progressTotal(total));
        progress_->setRange(0, maximum);
        // QProgressBar ignores a value outside its range, so the count is capped: with a maximum
        // of 5, a done of 6 shows as 5 instead of leaving the bar where it was.
        progress_->setValue(std::min(clamped(done), maximum));
        progressLine_->setText(CleanupViewTexts::progressLine(done, total));
        stack_->setCurrentWidget(running_);
        break;
    }
    case Stage::finished:
        // The session's receipt stays where it is until the session next changes.
        receipt_->setReceipt(session->receipt ? &*session->receipt : nullptr);
        stack_->setCurrentWidget(session->receipt ? static_cast<QWidget*>(receipt_) : empty_);
        break;
    }
}

// Sets every button's visibility from the stage alone, plus safe mode while reviewing. Without a
// session the optional is empty and equals no stage, so the whole row is hidden.
void CleanupSheet::refreshFooter() {
    const std::optional<CleanupSession>& session = cleanup_.session();
    const std::optional<Stage> stage = session ? std::optional<Stage>(session->stage.kind) : std::nullopt;
    const bool reviewing = stage == Stage::reviewing;
    const bool safeMode = isSafeMode();
    summary_->setVisible(reviewing);
    cancel_->setVisible(reviewing);
    openSettings_->setVisible(reviewing && safeMode);
    move_->setVisible(reviewing && !safeMode);
    stop_->setVisible(stage == Stage::running);
    showHistory_->setVisible(stage == Stage::finished);
    done_->setVisible(stage == Stage::finished);
    // Past this point a session is certain to exist, since reviewing is true only with one; the
    // lines below dereference it.
    if (!reviewing)
        return;
    const auto selected = static_cast<std::int64_t>(session->selectedItems().size());
    summary_->setText(CleanupViewTexts::selectionSummary(*session, app_.unitStyle()));
    move_->setText(CleanupViewTexts::moveButtonTitle(selected));
    // With nothing selected the button is disabled, and Return does nothing either, because
    // keyPressEvent() checks the same state.
    move_->setEnabled(selected > 0);
}

// Return goes through click() on the visible button, so it has the same effect as the mouse.
// isVisibleTo(this) asks whether the button is hidden within the sheet, which does not depend on
// the sheet's window being on screen. In safe mode the move button is hidden, so Return is
// accepted and does nothing.
void CleanupSheet::keyPressEvent(QKeyEvent* event) {
    const std::optional<CleanupSession>& session = cleanup_.session();
    const std::optional<Stage> stage = session ? std::optional<Stage>(session->stage.kind) : std::nullopt;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken in every stage, so that no other button of the window answers it.
        if (stage == Stage::reviewing && move_->isVisibleTo(this) && move_->isEnabled())
            move_->click();
        else if (stage == Stage::finished)
            done_->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        // A running job is not closed over; otherwise Escape is "Cancel", or closes.
        if (stage != Stage::running)
            cleanup_.dismiss();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace brevanto
