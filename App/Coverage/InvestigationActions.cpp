/*
 * Lists the folders a scan could not measure and lets one at a time be measured again. What is
 * shown follows from the model's gaps and from retry_, cancellation_, results_ and limit_: after a
 * change, rebuildGaps makes the rows anew and refreshControls decides which buttons are enabled.
 * startRetry gives the job a cancellation token of its own, and finished accepts an answer only if
 * that token is not cancelled and its issue is still the current one. A change of scan id resets
 * all of this state.
 */
#include "Coverage/InvestigationActions.h"

#include "Coverage/CoverageTexts.h"
#include "Coverage/InvestigationRules.h"
#include "Coverage/PathText.h"
#include "Coverage/SelectablePath.h"
#include "Design/PlainButton.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerModel.h"
#include "Overview/ActivitySpinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brevanto {

namespace {

WrappedText* note(std::string_view text) {
    return new WrappedText(CoverageTexts::qt(text), Typography::font(TextStyle::caption),
                           TextColor::secondary());
}

} // namespace

// An empty job tests false and is replaced by the pool's. That one keeps a reference to the
// model's work object, so the model must outlive the panel.
InvestigationActions::InvestigationActions(AppModel& model, FolderRetryJob job, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , job_(job ? std::move(job) : folderRetryOnPool(model.work()))
    , limit_(InvestigationRules::initialLimit) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    gapsBox_ = new QWidget();
    auto* gaps = new QVBoxLayout(gapsBox_);
    gaps->setContentsMargins(0, 0, 0, 0);
    gaps->setSpacing(spacing);
    header_ = new WrappedText(QString(), Typography::font(TextStyle::callout, QFont::Medium));
    gaps->addWidget(header_);
    // The rows have a layout of their own, so rebuildGaps can empty it without touching the header
    // above or the button and note below.
    rowsLayout_ = new QVBoxLayout();
    rowsLayout_->setSpacing(spacing);
    gaps->addLayout(rowsLayout_);
    showMore_ = new PlainButton(QStringLiteral("Show more paths"), std::nullopt,
                                Typography::font(TextStyle::caption), TextColor::role(Theme::accent));
    connect(showMore_, &QAbstractButton::clicked, this, &InvestigationActions::showMore);
    gaps->addWidget(showMore_, 0, Qt::AlignLeft);
    gaps->addWidget(note(InvestigationRules::retryNote));
    column->addWidget(gapsBox_);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    rescan_ = new StyledButton(QStringLiteral("Rescan Original Location"), SecondaryButtonStyle{});
    browse_ = new StyledButton(QStringLiteral("Browse Files"), SecondaryButtonStyle{});
    review_ = new StyledButton(QStringLiteral("Review Cleanup"), PrimaryButtonStyle{});
    connect(rescan_, &QAbstractButton::clicked, this, &InvestigationActions::rescan);
    connect(browse_, &QAbstractButton::clicked, this, &InvestigationActions::browseFiles);
    connect(review_, &QAbstractButton::clicked, this, &InvestigationActions::reviewCleanup);
    actions->addWidget(rescan_);
    actions->addWidget(browse_);
    actions->addStretch(1);
    actions->addWidget(review_);
    column->addLayout(actions);
    column->addWidget(note(InvestigationRules::cleanupNote));
    // Height to spare goes below, not between the lines.
    column->addStretch(1);

    connect(&model_.overview(), &OverviewModel::gapsChanged, this, &InvestigationActions::rebuildGaps);
    connect(&model_, &AppModel::sessionChanged, this, &InvestigationActions::sessionChanged);
    // What `canScan` is made of.
    connect(&model_, &AppModel::selectionChanged, this, &InvestigationActions::refreshControls);
    connect(&model_, &AppModel::indexChanged, this, &InvestigationActions::refreshControls);
    connect(&model_, &AppModel::activityChanged, this, &InvestigationActions::refreshControls);
    // Recorded before any signal arrives, so a later sessionChanged for the same scan is not
    // mistaken for a new one and does not wipe the outcomes.
    shownScan_ = model_.session() ? std::optional<int64_t>(model_.session()->id) : std::nullopt;
    rebuildGaps();
}

InvestigationActions::~InvestigationActions() {
    // The job may still be running on the pool, and the panel does not wait for it; the shared
    // token stays alive for as long as the job holds it.
    if (cancellation_)
        cancellation_->cancel();
}

// dropRetry has to come first, since it clears the very fields that are set next.
void InvestigationActions::startRetry(const CoverageIssue& issue) {
    dropRetry();
    retry_ = issue;
    auto cancellation = std::make_shared<ScanCancellation>();
    cancellation_ = cancellation;
    QFuture<std::optional<ScanSummary>> measuring =
        job_(issue, model_.exclusions().scanExclusions(), cancellation);
    // The callback keeps its own issue and token. By the time it runs, cancellation_ may belong to
    // a newer retry, and checking that one would let an outdated answer through.
    whenReady(measuring, this, [this, issue, cancellation](const std::optional<ScanSummary>& summary) {
        finished(issue, cancellation, summary);
    });
    rebuildGaps();
}

// The token matters even when the issue matches: if a folder is retried, cancelled and retried
// again, the first answer still equals retry_, but its token was cancelled by dropRetry.
void InvestigationActions::finished(const CoverageIssue& issue,
                                    const std::shared_ptr<ScanCancellation>& cancellation,
                                    const std::optional<ScanSummary>& summary) {
    // A cancelled retry, or one overtaken by another, leaves no trace.
    if (cancellation->isCancelled() || retry_ != issue)
        return;
    // Keyed by path, so a later retry of the same folder replaces the earlier text. An empty
    // summary is passed on as well, so a retry that could not measure also leaves an outcome.
    results_[issue.path] = InvestigationRules::retryOutcome(issue, summary, model_.unitStyle());
    // Cleared before the rebuild, so the row gets its retry button back and the other buttons are
    // enabled again.
    retry_.reset();
    cancellation_.reset();
    rebuildGaps();
}

void InvestigationActions::cancelRetry() {
    dropRetry();
    rebuildGaps();
}

// The token is cancelled before it is released, as afterwards there would be no way to reach the
// job. The rows are not redrawn here; the callers do that once their own changes are made.
void InvestigationActions::dropRetry() {
    if (cancellation_)
        cancellation_->cancel();
    cancellation_.reset();
    retry_.reset();
}

void InvestigationActions::sessionChanged() {
    std::optional<int64_t> shown =
        model_.session() ? std::optional<int64_t>(model_.session()->id) : std::nullopt;
    // A scan that appears or disappears counts as a change too, since an empty id differs from a
    // set one. With the same id the retry and outcomes are kept and only the rows are redrawn.
    if (shown != shownScan_) {
        // Another scan starts afresh: what was retried belongs to the one before.
        shownScan_ = shown;
        dropRetry();
        results_.clear();
        limit_ = InvestigationRules::initialLimit;
    }
    rebuildGaps();
}

// The limit may grow past the number of gaps; rebuildGaps cuts it to what exists.
void InvestigationActions::showMore() {
    limit_ += InvestigationRules::limitStep;
    rebuildGaps();
}

// The button is disabled in these same cases, but the method is public and can be called without
// it.
void InvestigationActions::rescan() {
    if (!model_.canScan() || retry_)
        return;
    model_.refreshPermissions();
    model_.requestScan();
}

// Clears search and filter first and changes the page last, so the explorer is already set to its
// largest files when it comes up. Another implementation of the interface fails the cast, and its
// filter is left alone.
void InvestigationActions::browseFiles() {
    ExplorerModelInterface& explorer = model_.explorer();
    if (!explorer.searchText().isEmpty())
        explorer.setSearchText(QString());
    // The filter is the explorer's own; its setter stores only a different one.
    if (auto* own = qobject_cast<ExplorerModel*>(&explorer))
        own->setFindFilter(FindFilter{});
    if (explorer.mode() != ExplorerModelInterface::Mode::largestFiles)
        explorer.setMode(ExplorerModelInterface::Mode::largestFiles);
    if (model_.page() != Page::explorer)
        model_.setPage(Page::explorer);
}

void InvestigationActions::reviewCleanup() {
    if (model_.page() != Page::cleanup)
        model_.setPage(Page::cleanup);
}

void InvestigationActions::rebuildGaps() {
    const std::vector<CoverageIssue>& gaps = model_.overview().gaps();
    // The entries point at widgets that are about to go, so they are dropped before any of those
    // are.
    rows_.clear();
    // Later: the button whose click rebuilds the rows is among them.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden at once to keep it from
            // showing beside the new ones.
            old->hide();
            old->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete the widget it
        // held.
        delete item;
    }
    gapsBox_->setVisible(!gaps.empty());
    std::optional<int64_t> total;
    if (model_.session())
        total = model_.session()->gapCount;
    header_->setText(InvestigationRules::header(static_cast<int64_t>(gaps.size()), limit_, total));
    // With 8 gaps and a limit of 5, five rows are listed and the button for more is shown; at a
    // limit of 25 all eight are listed and the button is hidden.
    size_t listed = std::min(gaps.size(), static_cast<size_t>(limit_));
    for (size_t i = 0; i < listed; ++i)
        rowsLayout_->addWidget(makeRow(gaps[i]));
    showMore_->setVisible(limit_ < static_cast<int64_t>(gaps.size()));
    // Has to follow the rows, because new buttons start out enabled even while a retry runs.
    refreshControls();
}

// Besides returning the widget, this appends its controls to rows_, so the entries there keep the
// order of the layout.
QWidget* InvestigationActions::makeRow(const CoverageIssue& issue) {
    GapRow row{issue};
    auto* widget = new QWidget();
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    row.path =
        new SelectablePath(displayText(issue.path), pathFont(TextStyle::caption), TextColor::primary(), 2);
    // The outcome of a finished retry takes the place of the general status for the issue's kind.
    auto result = results_.find(issue.path);
    row.status =
        new WrappedText(result != results_.end() ? result->second : InvestigationRules::status(issue.kind),
                        Typography::font(TextStyle::caption), TextColor::secondary());
    texts->addWidget(row.path);
    texts->addWidget(row.status);
    line->addLayout(texts, 1);

    // An empty retry_ equals no issue, so without a running retry no row gets the spinner.
    if (retry_ == issue) {
        row.spinner = new ActivitySpinner(ActivitySpinner::miniEdge);
        row.cancel = new StyledButton(QStringLiteral("Cancel"), SecondaryButtonStyle{});
        connect(row.cancel, &QAbstractButton::clicked, this, &InvestigationActions::cancelRetry);
        line->addWidget(row.spinner, 0, Qt::AlignVCenter);
        line->addWidget(row.cancel, 0, Qt::AlignVCenter);
    } else if (issue.kind != CoverageIssueKind::vanished) {
        row.retry = new StyledButton(QStringLiteral("Retry Folder"), SecondaryButtonStyle{});
        // The issue is captured by value, because the model's list of gaps may have changed by the
        // time of the click.
        connect(row.retry, &QAbstractButton::clicked, this, [this, issue] { startRetry(issue); });
        line->addWidget(row.retry, 0, Qt::AlignVCenter);
    }
    rows_.push_back(row);
    return widget;
}

// Rows without a retry button are passed over, among them the one being measured. Its Cancel
// button is not touched, so it stays usable while the others are disabled.
void InvestigationActions::refreshControls() {
    bool free = !retry_ && model_.canScan();
    for (const GapRow& row : rows_)
        if (row.retry)
            row.retry->setEnabled(free);
    rescan_->setEnabled(free);
}

} // namespace brevanto
