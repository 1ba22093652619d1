/*
 * Builds the explorer's bottom strip: a summary of the selection or folder, a note on hidden
 * items, paging and the hidden-items checkbox. Static functions turn a State snapshot into texts
 * and flags without touching widgets, and refresh() takes a new snapshot and applies them. Model
 * signals lead to refresh(), while the button and checkbox call the explorer model, whose change
 * signals bring the result back here.
 */
#include "Explorer/ExplorerFooter.h"

#include "Design/PlainButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/ItemInspector.h"
#include "Model/AppModel.h"
#include "Model/ModelTexts.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace brevanto {

namespace {} // namespace

// The braces fill State by position, so the order here must match the order of its fields. The
// fourth value is the number of rows loaded so far, which showsPaging() compares with the total
// before it.
ExplorerFooter::State ExplorerFooter::state(const AppModel& app, const ExplorerModel& explorer) {
    return {explorer.selectedNodes(), explorer.trail(),
            explorer.totalRowCount(), static_cast<int64_t>(explorer.rows().size()),
            explorer.hiddenSummary(), explorer.isSearching(),
            explorer.mode(),          app.metric(),
            app.unitStyle()};
}

// A selection takes precedence, even during a search or in the largest-files mode. An empty result
// makes refresh() hide the label.
QString ExplorerFooter::summary(const State& state) {
    if (!state.selectedNodes.empty())
        return ExplorerFormatting::count(static_cast<int64_t>(state.selectedNodes.size())) +
               QStringLiteral(" selected \u00B7 ") +
               ExplorerFormatting::bytes(ItemInspector::total(state.selectedNodes, state.metric),
                                         state.style);
    // The empty-trail test must come before trail.back() below, which is undefined on an empty
    // container.
    if (state.trail.empty() || state.searching || state.mode == ExplorerModel::Mode::largestFiles)
        return {};
    return ExplorerFormatting::count(state.totalRowCount) + byCount(state.totalRowCount, " item", " items") +
           QStringLiteral(" \u00B7 ") +
           ExplorerFormatting::bytes(state.trail.back().size(state.metric), state.style);
}

// Empty when there is no hidden summary, its count is below 1, or a search is running. The byte
// figure follows the chosen metric, as in summary().
QString ExplorerFooter::hiddenLine(const State& state) {
    if (!state.hiddenSummary || state.hiddenSummary->count < 1 || state.searching)
        return {};
    const auto& hidden = *state.hiddenSummary;
    int64_t bytes = state.metric == SizeMetric::allocated ? hidden.measurement.allocatedBytes
                                                          : hidden.measurement.logicalBytes;
    return ExplorerFormatting::count(hidden.count) + byCount(hidden.count, " hidden item", " hidden items") +
           QStringLiteral(" not shown (") + ExplorerFormatting::bytes(bytes, state.style) +
           QStringLiteral(")");
}

// Paging applies to the list, to the largest files and to a search in whatever mode. With 200 of
// 1000 rows loaded it is true; at 1000 of 1000 it is false.
bool ExplorerFooter::showsPaging(const State& state) {
    bool pages = state.mode == ExplorerModel::Mode::list || state.searching ||
                 state.mode == ExplorerModel::Mode::largestFiles;
    return pages && state.loadedRows < state.totalRowCount;
}

QString ExplorerFooter::pagingText(int64_t loaded, int64_t total) {
    return QStringLiteral("Showing the first ") + ExplorerFormatting::count(loaded) + QStringLiteral(" of ") +
           ExplorerFormatting::count(total);
}

ExplorerFooter::ExplorerFooter(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , explorer_(explorerOf(app)) {
    QFont caption = Typography::font(TextStyle::caption, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 5, 12, 5);
    row->setSpacing(12);
    summary_ = new WrappedText(QString(), caption, TextColor::primary(), this);
    summary_->setObjectName(QStringLiteral("explorer.footer.summary"));
    summary_->setMaximumLines(1);
    row->addWidget(summary_);
    hidden_ = new WrappedText(QString(), caption, TextColor::secondary(), this);
    hidden_->setMaximumLines(1);
    row->addWidget(hidden_);
    // The stretch takes the spare width, keeping the paging controls and the checkbox at the
    // trailing edge.
    row->addStretch(1);
    paging_ = new WrappedText(QString(), caption, TextColor::secondary(), this);
    paging_->setMaximumLines(1);
    row->addWidget(paging_);
    showMore_ = new PlainButton(QStringLiteral("Show More"), std::nullopt, caption,
                                TextColor::role(Theme::accent), this);
    connect(showMore_, &PlainButton::clicked, this, [this] { explorer_.loadMore(); });
    row->addWidget(showMore_);
    toggle_ = new QCheckBox(hiddenToggleText, this);
    toggle_->setFont(caption);
    toggle_->setObjectName(QStringLiteral("explorer.hiddenItems"));
    toggle_->setToolTip(
        QString::fromUtf8(hiddenHelp.shown().data(), static_cast<qsizetype>(hiddenHelp.shown().size())));
    // QCheckBox emits clicked for user action but not for setChecked(), so the update in refresh()
    // does not call back into the model.
    connect(toggle_, &QCheckBox::clicked, this, [this](bool on) { explorer_.setIncludeHidden(on); });
    row->addWidget(toggle_);

    // Two loops are needed because a member pointer's type names the class that declares the
    // signal, and one braced list must deduce a single type.
    for (auto signal : {&ExplorerModel::rowsChanged, &ExplorerModel::totalRowCountChanged,
                        &ExplorerModel::hiddenSummaryChanged, &ExplorerModel::isLoadingChanged,
                        &ExplorerModel::findFilterChanged, &ExplorerModel::selectedNodesChanged})
        connect(&explorer_, signal, this, &ExplorerFooter::refresh);
    for (auto signal :
         {&ExplorerModelInterface::trailChanged, &ExplorerModelInterface::modeChanged,
          &ExplorerModelInterface::searchTextChanged, &ExplorerModelInterface::includeHiddenChanged})
        connect(&explorer_, signal, this, &ExplorerFooter::refresh);
    connect(&app_, &AppModel::metricChanged, this, &ExplorerFooter::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &ExplorerFooter::refresh);
    // Fills the widgets once now, since none of the signals connected above need fire before the
    // footer is first shown.
    refresh();
}

void ExplorerFooter::refresh() {
    State now = state(app_, explorer_);
    // The local variable hides the static method of the same name, so the call has to be
    // qualified.
    QString summary = ExplorerFooter::summary(now);
    summary_->setText(summary);
    summary_->setVisible(!summary.isEmpty());
    QString hidden = hiddenLine(now);
    hidden_->setText(hidden);
    hidden_->setVisible(!hidden.isEmpty());
    bool paging = showsPaging(now);
    paging_->setVisible(paging);
    showMore_->setVisible(paging);
    if (paging)
        paging_->setText(pagingText(now.loadedRows, now.totalRowCount));
    // Blocks another page request while one is loading; isLoadingChanged runs refresh() again to
    // enable the button.
    showMore_->setEnabled(!explorer_.isLoading());
    toggle_->setChecked(explorer_.includeHidden());
}

} // namespace brevanto
