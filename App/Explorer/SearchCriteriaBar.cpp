/*
 * Shows the explorer's search state and sends edits back to it. Signals of the explorer and the
 * app lead to refresh, which derives the scope control, the summary and the criterion tokens anew.
 * Clicks change no widget state of their own accord: they build a new FindFilter and pass it to
 * the explorer's setter. The token list and the scope id remembered between refreshes serve to
 * skip needless rebuilding and to tell the folder segment which folder it stands for.
 */
#include "Explorer/SearchCriteriaBar.h"

#include "Design/DateFormatting.h"
#include "Design/Icons.h"
#include "Design/Shapes.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/ExplorerFormatting.h"
#include "Model/AppModel.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevanto {

namespace {

// Shared by sizeHint and paintEvent, which must agree on the geometry: if one used other measures,
// the text would be cut or leave a gap.
constexpr double tokenSpacing = 5;
constexpr double tokenSymbol = 12;
constexpr QMarginsF tokenInsets(7, 3, 7, 3);

// Kinds other than folders and links all read as "File".
QString kindText(NodeKind kind) {
    switch (kind) {
    case NodeKind::directory:
        return QStringLiteral("Folder");
    case NodeKind::symlink:
        return QStringLiteral("Symbolic Link");
    default:
        return QStringLiteral("File");
    }
}

} // namespace

CriterionToken::CriterionToken(QString text, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setFont(Typography::font(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Remove ") + text);
    setAccessibleName(QStringLiteral("Remove ") + text);
    // The token can be reached with the Tab key, while a click does not take the focus away from
    // where it is.
    setFocusPolicy(Qt::TabFocus);
}

// Text 100 wide gives 7 + 100 + 5 + 12 + 7 = 131, and text 300 wide is held at 200, giving 231.
// Rounding up matters: rounding down could leave the label a fraction too narrow and cut text that
// should fit.
QSize CriterionToken::sizeHint() const {
    QFontMetricsF metrics(font());
    double textWidth = std::min(maximumTextWidth, metrics.horizontalAdvance(text()));
    double width = tokenInsets.left() + textWidth + tokenSpacing + tokenSymbol + tokenInsets.right();
    double height = tokenInsets.top() + std::max(metrics.height(), tokenSymbol) + tokenInsets.bottom();
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void CriterionToken::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = QRectF(rect());
    // A radius of half the height makes the ends round. The fill is fainter while the button is
    // pressed.
    Shapes::fill(painter, bounds, bounds.height() / 2, Theme::wash.color(isDown() ? 0.7 : 1.0));
    QRectF inner = bounds.marginsRemoved(tokenInsets);
    QRectF symbol(inner.right() - tokenSymbol, inner.center().y() - tokenSymbol / 2, tokenSymbol,
                  tokenSymbol);
    // The label gets what remains between the left inset and the symbol. Text beyond that loses
    // its middle, so the start, which names the criterion, and the end both stay readable.
    QRectF label(inner.left(), inner.top(), symbol.left() - tokenSpacing - inner.left(), inner.height());
    QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(Foreground::primary());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideMiddle, label.width()));
    Icons::paint(painter, symbol, "xmark.circle.fill", Foreground::secondary());
}

// The pushes follow the order of the Criterion enum. A criterion counts as present by the same
// test that removing makes false: a set flag, a filled optional or a non-empty value.
std::vector<SearchCriteriaBar::Token>
SearchCriteriaBar::tokens(const FindFilter& filter, ExplorerModel::Mode mode, ByteUnitStyle style) {
    std::vector<Token> list;
    if (filter.path)
        list.push_back({Criterion::path, QStringLiteral("Full Path")});
    if (filter.kind && mode != ExplorerModel::Mode::largestFiles)
        list.push_back({Criterion::kind, kindText(*filter.kind)});
    if (!filter.suffix.empty())
        list.push_back(
            {Criterion::suffix, QStringLiteral("Extension: ") + QString::fromStdString(filter.suffix)});
    if (filter.minimum)
        list.push_back({Criterion::minimum,
                        QStringLiteral("\u2265 ") + ExplorerFormatting::bytes(*filter.minimum, style)});
    if (filter.maximum)
        list.push_back({Criterion::maximum,
                        QStringLiteral("\u2264 ") + ExplorerFormatting::bytes(*filter.maximum, style)});
    if (filter.since)
        list.push_back({Criterion::since, QStringLiteral("Since ") + DateFormatting::date(*filter.since)});
    if (filter.until)
        list.push_back({Criterion::until, QStringLiteral("Before ") + DateFormatting::date(*filter.until)});
    if (!filter.leftOut.empty())
        list.push_back({Criterion::leftOut, leftOutText});
    return list;
}

// Works on its own copy, so the caller's filter stays as it was. Each case puts the field into the
// state for which tokens makes no token; a new criterion needs a branch in both.
FindFilter SearchCriteriaBar::removing(FindFilter filter, Criterion criterion) {
    switch (criterion) {
    case Criterion::path:
        filter.path = false;
        break;
    case Criterion::kind:
        filter.kind.reset();
        break;
    case Criterion::suffix:
        filter.suffix.clear();
        break;
    case Criterion::minimum:
        filter.minimum.reset();
        break;
    case Criterion::maximum:
        filter.maximum.reset();
        break;
    case Criterion::since:
        filter.since.reset();
        break;
    case Criterion::until:
        filter.until.reset();
        break;
    case Criterion::leftOut:
        filter.leftOut.clear();
        break;
    }
    return filter;
}

// A chosen folder that the explorer does not know falls through to the last node of the trail. The
// node is returned by value, so it does not depend on the explorer's containers afterwards.
std::optional<FileNode> SearchCriteriaBar::scopeNode(const ExplorerModel& explorer) {
    if (const auto& id = explorer.findFilter().folderID) {
        auto known = explorer.known().find(*id);
        if (known != explorer.known().end())
            return known->second;
    }
    std::vector<FileNode> trail = explorer.trail();
    if (trail.empty())
        return std::nullopt;
    return trail.back();
}

SearchCriteriaBar::SearchCriteriaBar(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , explorer_(explorerOf(app)) {
    setFont(Typography::font(TextStyle::callout));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 0, 14, 8);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    searchLabel_ = new QLabel(QStringLiteral("Search:"), this);
    row->addWidget(searchLabel_);

    scope_ = new QWidget(this);
    scope_->setAccessibleName(QStringLiteral("Search in"));
    auto* segments = new QHBoxLayout(scope_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(scope_);
    group->setExclusive(true);
    // Makes one checkable segment. Capturing by reference is fine because the lambda is used only
    // within this constructor.
    auto segment = [&](const QString& title) {
        auto* button = new QToolButton(scope_);
        button->setText(title);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(button);
        segments->addWidget(button);
        return button;
    };
    entire_ = segment(QStringLiteral("Entire Scan"));
    folder_ = segment(currentFolderText);
    // Connected to clicked and not to toggled: refresh calls setChecked on these buttons, which
    // emits toggled, and that would write the filter back from a mere redraw.
    connect(entire_, &QToolButton::clicked, this,
            [this] { edit([](FindFilter& filter) { filter.folderID.reset(); }); });
    connect(folder_, &QToolButton::clicked, this, [this] {
        // The id is the one stored by the last refresh, so the click applies to the folder the
        // segment was showing. Without a scope there is nothing to set.
        if (scopeID_)
            edit([this](FindFilter& filter) { filter.folderID = scopeID_; });
    });
    row->addWidget(scope_);

    allFiles_ = new QLabel(QStringLiteral("All Files"), this);
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    allFiles_->setFont(medium);
    row->addWidget(allFiles_);
    row->addSpacing(4);
    row->addStretch(1);

    auto* busy = new QProgressBar(this);
    // An empty range makes Qt draw a busy indicator instead of a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(48, 8);
    progress_ = busy;
    row->addWidget(progress_);
    summary_ =
        new WrappedText(QString(), Typography::font(TextStyle::callout, true), TextColor::secondary(), this);
    row->addWidget(summary_, 0, Qt::AlignVCenter);
    clear_ = new QPushButton(QStringLiteral("Clear Search"), this);
    clear_->setAutoDefault(false);
    connect(clear_, &QPushButton::clicked, this, [this] {
        // The default filter drops the folder scope along with the criteria. The search text is
        // separate state and has its own setter.
        explorer_.setFindFilter(FindFilter{});
        explorer_.setSearchText(QString());
    });
    row->addWidget(clear_);
    column->addLayout(row);

    tokenRow_ = new QWidget(this);
    tokenLayout_ = new WrapLayout(8, 4, tokenRow_);
    tokenLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tokenRow_);

    // A braced list needs elements of one type, so the signals declared in ExplorerModelInterface
    // have a loop of their own. All of them share one slot, as any of these values can alter the
    // bar.
    for (auto signal : {&ExplorerModel::findFilterChanged, &ExplorerModel::isLoadingChanged,
                        &ExplorerModel::rowsChanged, &ExplorerModel::totalRowCountChanged,
                        &ExplorerModel::searchDurationChanged, &ExplorerModel::knownChanged})
        connect(&explorer_, signal, this, &SearchCriteriaBar::refresh);
    for (auto signal : {&ExplorerModelInterface::searchTextChanged, &ExplorerModelInterface::modeChanged,
                        &ExplorerModelInterface::trailChanged})
        connect(&explorer_, signal, this, &SearchCriteriaBar::refresh);
    connect(&app_, &AppModel::unitStyleChanged, this, &SearchCriteriaBar::refresh);
    refresh();
}

// Reads the layout and not the child widgets: tokens awaiting deletion are still children of the
// row but have already left the layout.
std::vector<CriterionToken*> SearchCriteriaBar::tokenButtons() const {
    std::vector<CriterionToken*> buttons;
    for (int i = 0; i < tokenLayout_->count(); ++i)
        if (auto* token = qobject_cast<CriterionToken*>(tokenLayout_->itemAt(i)->widget()))
            buttons.push_back(token);
    return buttons;
}

void SearchCriteriaBar::refresh() {
    bool searching = explorer_.isSearching();
    const FindFilter& filter = explorer_.findFilter();
    searchLabel_->setVisible(searching);
    scope_->setVisible(searching);
    std::optional<FileNode> scope = scopeNode(explorer_);
    std::vector<FileNode> trail = explorer_.trail();
    scopeID_ = scope ? std::optional<int64_t>(scope->id) : std::nullopt;
    folder_->setVisible(scope.has_value());
    // With the trail ending at folder 7 and no folder in the filter, the segment reads "This
    // Folder" and is unchecked. With the known folder 12 in the filter it reads "Selected Folder"
    // and is checked.
    if (scope)
        folder_->setText(!trail.empty() && trail.back().id == scope->id ? currentFolderText
                                                                        : selectedFolderText);
    bool folderChosen = filter.folderID && scope && *filter.folderID == scope->id;
    // In an exclusive group the checked button ignores setChecked(false); it is the other button's
    // setChecked(true) that clears it. Both calls are therefore needed, and one of the two always
    // passes true.
    folder_->setChecked(folderChosen);
    entire_->setChecked(!folderChosen);
    scopeHelp_ = scope ? QString::fromStdString(scope->displayName) : QStringLiteral("Entire Scan");
    scope_->setToolTip(scopeHelp_);
    entire_->setToolTip(scopeHelp_);
    folder_->setToolTip(scopeHelp_);
    allFiles_->setVisible(explorer_.mode() == ExplorerModel::Mode::largestFiles);
    progress_->setVisible(explorer_.isLoading());
    summary_->setText(explorer_.resultsSummary());
    clear_->setVisible(searching);

    // The class name is required: the local variable hides the function of the same name from its
    // own initializer on.
    std::vector<Token> tokens = SearchCriteriaBar::tokens(filter, explorer_.mode(), app_.unitStyle());
    // Refresh runs for many signals, such as new rows, that leave the tokens alone. Rebuilding
    // each time would replace a button while it is pressed or has the focus.
    if (tokens != shownTokens_) {
        shownTokens_ = tokens;
        // A token may be the sender of this change: it goes once its click is over.
        while (QLayoutItem* item = tokenLayout_->takeAt(0)) {
            // Hidden at once, since the deferred deletion would otherwise leave the old token
            // visible beside the new ones. The layout item is a separate object that takeAt hands
            // over, so it is deleted here.
            item->widget()->hide();
            item->widget()->deleteLater();
            delete item;
        }
        for (const Token& token : tokens) {
            auto* button = new CriterionToken(token.text, tokenRow_);
            // Copied for the lambda, because the list being looped over ends with this call.
            Criterion criterion = token.criterion;
            connect(button, &CriterionToken::clicked, this, [this, criterion] {
                // The filter is read at click time, so changes made since the token was created
                // are kept and just this one criterion goes.
                explorer_.setFindFilter(removing(explorer_.findFilter(), criterion));
            });
            tokenLayout_->addWidget(button);
        }
    }
    tokenRow_->setVisible(!tokens.empty());
}

// Changes a copy and assigns it whole, so the explorer sees one complete new filter through its
// setter and never a half-edited one.
void SearchCriteriaBar::edit(const std::function<void(FindFilter&)>& change) {
    FindFilter filter = explorer_.findFilter();
    change(filter);
    explorer_.setFindFilter(std::move(filter));
}

} // namespace brevanto
