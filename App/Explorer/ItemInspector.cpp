/*
 * Builds the side panel that describes the explorer's selection, or the folder being explored when
 * nothing is selected. Change signals from the explorer, the app and the cleanup list lead to
 * scheduleRebuild, which gathers them into one queued rebuild; that picks what to show and
 * replaces the whole content widget. The path and the largest children come later: follow asks the
 * explorer for them, stores them with the Request they answer, and schedules another rebuild to
 * draw them. currentDetails hands them out only while that Request still fits the node shown, so
 * late or stale answers stay off the panel.
 */
#include "Explorer/ItemInspector.h"

#include "Design/Appearance.h"
#include "Design/Card.h"
#include "Design/DateFormatting.h"
#include "Design/EmptyState.h"
#include "Design/IconTile.h"
#include "Design/Icons.h"
#include "Design/Pill.h"
#include "Design/RowButton.h"
#include "Design/SectionLabel.h"
#include "Design/SizeBar.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerEnvironment.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/NodePresentation.h"
#include "Explorer/SelectableText.h"
#include "Model/AppModel.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/FileTypeGroup.h"
#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageIndex/KindLabel.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace brevanto {

// One load of details. The panel and the load's callbacks share it through a shared_ptr, so a
// callback can still read `cancelled` after the panel has dropped the task or moved on to another
// node.
struct ItemInspector::Task {
    Request request;
    bool cancelled = false;
};

namespace {

constexpr int padding = 16;
constexpr int spacing = 16;
constexpr PlatformText revealHelp{"Show in Finder", "Show in the file manager"};

// The length is passed along because a string_view need not end in a zero byte.
QString text(std::string_view words) {
    return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

// Goes by the name alone and minds the case: a folder "Notes.app" counts, a folder "Notes.APP" or
// a plain file "Notes.app" does not.
bool isApplicationBundle(const FileNode& node) {
    return node.kind == NodeKind::directory && node.displayName.ends_with(".app");
}

QFont figureFont() {
    // A figure that leads its panel: large and fixed, whatever the desktop's text size.
    return Typography::font(30, QFont::DemiBold, true);
}

/// `text` cut in the middle until it wraps to at most `lines` lines of `width`.
QString elideToLines(const QString& text, const QFont& font, double width, int lines) {
    if (static_cast<int>(WrappedText::wrap(text, font, width, 0).size()) <= lines)
        return text;
    QFontMetricsF metrics(font);
    // elidedText measures one unbroken line, while wrapping leaves unused room at line ends, so a
    // text cut to the full budget can still wrap to one line too many. The budget therefore
    // shrinks by a twentieth of the width per try: for a width of 200 and 2 lines it goes 400,
    // 390, 380 and on while above 100, and the first cut that fits wins, which keeps as much of
    // the text as these steps allow.
    for (double budget = width * lines; budget > width / 2; budget -= width / 20) {
        QString shorter = metrics.elidedText(text, Qt::ElideMiddle, budget);
        if (static_cast<int>(WrappedText::wrap(shorter, font, width, 0).size()) <= lines)
            return shorter;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

StyledButton* button(const QString& title, const char* symbol, StyledButton::Style style, QWidget* parent) {
    return new StyledButton(title, std::string(symbol), style, parent);
}

} // namespace

// MARK: - Rules

std::string_view ItemInspector::symbol(const FileNode& node) {
    // The node's own kind decides first, and only a plain file goes on to the lookup by name, so a
    // folder called "trip.mp4" keeps its folder symbol. The view returned points at a string
    // literal and never dangles.
    switch (node.kind) {
    case NodeKind::directory:
        return isApplicationBundle(node) ? "app" : "folder.fill";
    case NodeKind::symlink:
        return "arrow.turn.up.right";
    case NodeKind::other:
        return "questionmark.square.dashed";
    case NodeKind::file:
        break;
    }
    switch (fileTypeGroupOf(node.displayName)) {
    case FileTypeGroup::video:
        return "film";
    case FileTypeGroup::audio:
        return "waveform";
    case FileTypeGroup::image:
        return "photo";
    case FileTypeGroup::document:
        return "doc.text";
    case FileTypeGroup::archive:
        return "archivebox";
    case FileTypeGroup::diskImage:
        return "opticaldiscdrive";
    case FileTypeGroup::code:
        return "chevron.left.forwardslash.chevron.right";
    case FileTypeGroup::other:
        break;
    }
    return "doc";
}

// Folders and links are named here; the rest go by the file type group, and a group of `other`
// falls back to indexedKind. A special file is put in `other` without a look at its name, so one
// called "a.mp4" is not taken for a video.
QString ItemInspector::kind(const FileNode& node) {
    switch (node.kind) {
    case NodeKind::directory:
        return isApplicationBundle(node) ? QStringLiteral("App") : QStringLiteral("Folder");
    case NodeKind::symlink:
        return QStringLiteral("Link");
    case NodeKind::other:
    case NodeKind::file:
        break;
    }
    // A file of no known type (a Makefile, a special file) is named as the Kind column
    // names it, so that the panel never says "Other" beside a Kind of "File".
    FileTypeGroup group =
        node.kind == NodeKind::file ? fileTypeGroupOf(node.displayName) : FileTypeGroup::other;
    if (group == FileTypeGroup::other)
        return QString::fromStdString(indexedKind(node));
    return text(brevanto::title(group));
}

namespace {

/// The share text of `part` in `total`, the percentage written by `format(ratio, digits)`.
template <class Format>
QString shareText(int64_t part, int64_t total, Format format) {
    // The total must not be zero; addSingle checks that before it asks for a share.
    double ratio = static_cast<double>(part) / static_cast<double>(total);
    // A tiny part would round to a plain zero, so 1 of 5000 (0.0002) reads "< 0.1%". A part of
    // exactly 0 is left to `format`, since nothing is not the same as very little.
    if (ratio < 0.001 && part > 0)
        return QStringLiteral("< 0.1%");
    // Below a tenth one decimal is kept: 45 of 1000 is written with one digit, 250 of 1000 with
    // none.
    return format(ratio, ratio < 0.1 ? 1 : 0);
}

} // namespace

// Takes the locale from the caller; the overload below leaves that choice to ExplorerFormatting.
// Both share the rounding rules of shareText, so they can differ only in how the number is
// written.
QString ItemInspector::percent(int64_t part, int64_t total, std::string_view localeID) {
    return shareText(part, total, [localeID](double ratio, int digits) {
        return ExplorerFormatting::percent(ratio, digits, localeID);
    });
}

QString ItemInspector::percent(int64_t part, int64_t total) {
    return shareText(part, total,
                     [](double ratio, int digits) { return ExplorerFormatting::percent(ratio, digits); });
}

QString ItemInspector::title(const FileNode& node, const std::vector<FileNode>& roots,
                             const std::optional<ScanTarget>& target) {
    // A lone root takes the name of what was scanned: the volume's name, or the last component of
    // the folder's path. With several roots the target cannot tell which of them is meant, so each
    // keeps its own display name, as does any node that has a parent.
    if (!node.parentID && roots.size() == 1 && target) {
        if (const Volume* volume = target->volumeValue())
            return QString::fromStdString(volume->name);
        if (const RawPath* folder = target->folderPath())
            return QString::fromStdString(DisplayName::render(folder->lastComponent()));
    }
    return QString::fromStdString(node.displayName);
}

// Adds with saturation, so a huge sum stops at the limit instead of wrapping to a negative size.
// An empty span gives 0, which addSingle reads as "no share to show".
int64_t ItemInspector::total(std::span<const FileNode> nodes, SizeMetric metric) {
    int64_t sum = 0;
    for (const FileNode& node : nodes)
        sum = saturatingAdd(sum, node.size(metric));
    return sum;
}

// Counts on the list being sorted with the largest first. The floor of 1 keeps the division for
// the bars valid when the sizes are 0: with a front of 500 a child of 125 fills a quarter of its
// bar, with a front of 0 the scale is 1 and the bars stay empty.
int64_t ItemInspector::barScale(const std::vector<FileNode>& largest, SizeMetric metric) {
    return largest.empty() ? 1 : std::max<int64_t>(1, largest.front().size(metric));
}

// MARK: - The panel

ItemInspector::ItemInspector(AppModel& app, QWidget* parent)
    : QScrollArea(parent)
    , app_(app)
    , explorer_(explorerOf(app)) {
    setObjectName(QStringLiteral("explorer.inspector"));
    setFixedWidth(panelWidth);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // With no sideways scrolling, whatever is wider than the panel would be out of reach; this is
    // why addSingle cuts the title, the path and the child names to a computed width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    using Signal = void (ExplorerModel::*)();
    // The casts give the pointers one common type, which the braced list needs. A single
    // navigation can fire several of these signals, so they go to scheduleRebuild and not straight
    // to rebuild.
    for (Signal signal :
         {Signal(&ExplorerModel::selectionChanged), Signal(&ExplorerModel::trailChanged),
          Signal(&ExplorerModel::rootsChanged), Signal(&ExplorerModel::metricChanged),
          Signal(&ExplorerModel::includeHiddenChanged), Signal(&ExplorerModel::selectedNodesChanged)})
        connect(&explorer_, signal, this, &ItemInspector::scheduleRebuild);
    for (auto signal : {&AppModel::metricChanged, &AppModel::unitStyleChanged, &AppModel::selectionChanged,
                        &AppModel::sessionChanged})
        connect(&app_, signal, this, &ItemInspector::scheduleRebuild);
    // Staging or unstaging an item, here or elsewhere, swaps the button in addActions between
    // adding and removing.
    connect(&app_.smartCleanup(), &SmartCleanupModelInterface::stagedChanged, this,
            &ItemInspector::scheduleRebuild);
    // New colours need only a repaint, not new widgets. The viewport is the context object, so the
    // connection ends with it.
    connect(&Appearance::shared(), &Appearance::changed, viewport(), [this] { viewport()->update(); });
    // Gives the panel its content at once. It is not visible yet, so this call loads nothing;
    // showEvent starts the first load.
    rebuild();
}

// Marks a running load as cancelled, so that an answer which arrives afterwards returns before it
// touches any member.
ItemInspector::~ItemInspector() {
    cancelTask();
}

// Null until details have arrived for the very node, scan, metric and hidden-items setting now in
// force. The pointer leads into details_, so it must not be kept beyond the current build: the
// next load or a hide replaces or clears what it points to.
const ItemInspector::Details* ItemInspector::currentDetails() const {
    if (!details_ || !shown_)
        return nullptr;
    return requestFor(*shown_) == details_->request ? &*details_ : nullptr;
}

// Holds whatever the loaded answer depends on. The scan's id is part of it because a node id alone
// could match a different node of another scan. A value is returned for every node, which is why
// follow dereferences it unchecked.
std::optional<ItemInspector::Request> ItemInspector::requestFor(const FileNode& node) const {
    return Request{node.scanID, node.id, explorer_.metric(), explorer_.includeHidden()};
}

// Queuing also protects the buttons: rebuild deletes the old content, and a click that changes the
// selection or the cleanup list would otherwise destroy its own button while the click is still
// being handled.
void ItemInspector::scheduleRebuild() {
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    // Many changes come together (a navigation sets the trail, the selection and the
    // rows): the panel is built once after them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct call of rebuild in the meantime has cleared the flag, and this queued one
            // then has nothing left to do.
            if (rebuildPending_)
                rebuild();
        },
        Qt::QueuedConnection);
}

void ItemInspector::rebuild() {
    // Cleared before the work starts, so that a change signalled during the build queues a new one
    // instead of being swallowed.
    rebuildPending_ = false;
    // The explorer's own list: a selection of thousands is not copied per rebuild.
    const std::vector<FileNode>& selected = explorer_.selectedNodes();
    std::vector<FileNode> trail = explorer_.trail();
    // Taken before shown_ is overwritten; the scroll position below depends on the comparison of
    // old and new.
    std::optional<FileNode> previous = shown_;
    std::optional<FileNode> single;
    bool isSelection = false;
    if (selected.size() > 1) {
        presentation_ = Presentation::multiple;
    } else if (selected.size() == 1) {
        presentation_ = Presentation::single;
        single = selected.front();
        isSelection = true;
    } else if (!trail.empty()) {
        presentation_ = Presentation::single;
        // With nothing selected, the last entry of the trail is described. isSelection stays false
        // for it, which leaves out the cleanup button and disables the preview.
        single = trail.back();
    } else {
        presentation_ = Presentation::nothing;
    }
    shown_ = single;
    // A hidden panel asks for nothing. It still records shown_, and showEvent follows that node
    // when the panel appears.
    if (isVisible())
        follow(single);

    // The same node drawn again, for example when its details arrive or the unit changes, keeps
    // its scroll position; another node starts at the top. The value has to be read here, before
    // setWidget takes the old content away.
    int kept = previous && single && previous->id == single->id ? verticalScrollBar()->value() : 0;
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    switch (presentation_) {
    case Presentation::nothing:
        column->addWidget(new EmptyState("sidebar.right", QStringLiteral("Nothing selected"),
                                         QStringLiteral("Select an item to see its details."), nullptr,
                                         content));
        break;
    case Presentation::single:
        addSingle(*column, *single, isSelection);
        break;
    case Presentation::multiple:
        addMultiple(*column, selected);
        break;
    }
    column->addStretch();
    // QScrollArea owns its widget: this deletes the previous content together with its buttons and
    // their connections.
    setWidget(content);
    // Said a second time on purpose: setWidget switches the background fill on, which would cover
    // the canvas colour that paintEvent draws.
    content->setAutoFillBackground(false);
    verticalScrollBar()->setValue(kept);
    emit rebuilt();
}

// Starts loading the details of `node`, or stops the running load when there is none. It loads in
// two steps, the path and then the largest children, and publishes both together, so the panel
// never shows half of an answer.
void ItemInspector::follow(const std::optional<FileNode>& node) {
    if (!node) {
        cancelTask();
        return;
    }
    std::optional<Request> request = requestFor(*node);
    // task_ is kept after its load has finished, so this also catches a request that is already
    // answered. Without it, the rebuild that ends a load would start the same load again, without
    // end.
    if (task_ && task_->request == *request)
        return;
    cancelTask();
    auto task = std::make_shared<Task>(Task{*request});
    task_ = task;
    FileNode inspected = *node;
    whenReady(explorer_.path(inspected), this, [this, task, inspected](std::optional<RawPath> path) {
        // Checked after each step, because the selection may have moved on, or the panel been
        // hidden, while the answer was under way.
        if (task->cancelled)
            return;
        whenReady(explorer_.largestInside(inspected, largestLimit), this,
                  [this, task, path = std::move(path)](std::vector<FileNode> largest) {
                      if (task->cancelled)
                          return;
                      // Stored with the request it answers and not with the node shown now;
                      // currentDetails compares the two at the time of use.
                      details_ = Details{task->request, path, std::move(largest)};
                      emit detailsChanged();
                      scheduleRebuild();
                  });
    });
}

// Only marks and forgets the task. The explorer's query is not called off here; its answer finds
// the mark and returns.
void ItemInspector::cancelTask() {
    if (task_)
        task_->cancelled = true;
    task_.reset();
}

// Rebuilds made while the panel was hidden did not follow their node, so the load is started here.
// When the window merely comes back, the task is still there and follow returns at once.
void ItemInspector::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    follow(shown_);
}

void ItemInspector::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    // Hidden by the page (not by the window going to the dock or another desktop): what
    // was loaded is let go, and the panel starts afresh when it comes back.
    if (event->spontaneous())
        return;
    // Both have to go: if only details_ were cleared, follow would find the old task with the same
    // request at the next show and load nothing.
    cancelTask();
    details_.reset();
}

void ItemInspector::paintEvent(QPaintEvent*) {
    // The painter is opened on the viewport because a scroll area's paint events are for that
    // widget, not for the frame around it. The content above is transparent and lets this colour
    // through.
    QPainter(viewport()).fillRect(viewport()->rect(), Theme::canvas.color());
}

QString ItemInspector::incompleteText(const FileNode& node, bool scanStopped) {
    // Asked first, because a folder the scan never reached belongs to a stopped scan too and would
    // otherwise get the vaguer second sentence.
    if (ExplorerFormatting::notMeasured(node, scanStopped))
        return QStringLiteral("The scan was stopped before it reached this folder.");
    if (scanStopped)
        return QStringLiteral("The scan was stopped before all of it was measured.");
    return QStringLiteral("Part of it couldn't be read");
}

// Adds the sections from top to bottom. The path and the largest children are missing on the first
// build of a node and appear with the rebuild that follows their load. `node` is a local of
// rebuild, so what a click needs later must be copied into its handler.
void ItemInspector::addSingle(QVBoxLayout& column, const FileNode& node, bool isSelection) {
    QWidget* parent = column.parentWidget();
    SizeMetric metric = app_.metric();
    ByteUnitStyle style = app_.unitStyle();
    // Before the first layout the viewport may have no width, and the panel's fixed width stands
    // in for it. A viewport of 300 leaves 300 - 32 = 268; the floor of 100 keeps the measure
    // positive for the cuts below.
    double contentWidth =
        std::max(100, (viewport()->width() > 0 ? viewport()->width() : panelWidth) - 2 * padding);
    bool folder = node.kind == NodeKind::directory;
    const Details* current = currentDetails();

    // The header: the kind's symbol, the title and the kind.
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(
        new IconTile(std::string(symbol(node)), folder ? Theme::accent : Theme::series[1], 40, parent), 0,
        Qt::AlignTop);
    auto* naming = new QVBoxLayout();
    naming->setSpacing(4);
    QFont headline = Typography::font(TextStyle::headline);
    QString titleText = title(node, explorer_.roots(), app_.selection());
    // The 52 is the icon tile of 40 and the header's spacing of 12. Cutting in the middle keeps
    // both the start of a name and its extension readable.
    auto* titleLabel = new WrappedText(elideToLines(titleText, headline, contentWidth - 52, 2), headline,
                                       TextColor::primary(), parent);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setMaximumLines(2);
    titleLabel->setToolTip(QString::fromStdString(node.displayName));
    naming->addWidget(titleLabel);
    naming->addWidget(new Pill(kind(node), std::nullopt, Pill::Tone::neutral, parent), 0, Qt::AlignLeft);
    header->addLayout(naming, 1);
    column.addLayout(header);

    // The path, once loaded, when it says more than the name.
    if (current && current->path) {
        QString path = QString::fromStdString(current->path->displayString());
        if (path != QString::fromStdString(node.displayName)) {
            QFont caption = Typography::font(TextStyle::caption);
            auto* line = new SelectableText(caption, TextColor::secondary(), Qt::AlignLeft, parent);
            line->setObjectName(QStringLiteral("path"));
            line->setText(elideToLines(path, caption, contentWidth, 3));
            column.addWidget(line);
        }
    }

    // The size and its share of the scan.
    auto* sizes = new QVBoxLayout();
    sizes->setSpacing(2);
    bool stopped = ExplorerFormatting::isStoppedScan(app_.session(), explorer_.scanID());
    bool unmeasured = ExplorerFormatting::notMeasured(node, stopped);
    auto* size = new WrappedText(ExplorerFormatting::size(node, metric, style, stopped), figureFont(),
                                 TextColor::primary(), parent);
    size->setObjectName(QStringLiteral("size"));
    size->setMaximumLines(1);
    sizes->addWidget(size);
    int64_t scan = total(explorer_.roots(), explorer_.metric());
    // A total of 0 would mean dividing by zero, and a folder that was not measured has no size to
    // compare.
    if (scan >= 1 && !unmeasured) {
        auto* share = new WrappedText(percent(node.size(metric), scan) + QStringLiteral(" of this scan"),
                                      Typography::font(TextStyle::callout), TextColor::secondary(), parent);
        share->setObjectName(QStringLiteral("share"));
        sizes->addWidget(share);
    }
    if (node.flags.contains(NodeFlags::incomplete)) {
        auto* warning = new QHBoxLayout();
        warning->setSpacing(4);
        QFont caption = Typography::font(TextStyle::caption);
        warning->addWidget(new SymbolImage("exclamationmark.triangle", Icons::edge(caption),
                                           TextColor::role(Theme::caution), parent));
        auto* words =
            new WrappedText(incompleteText(node, stopped), caption, TextColor::role(Theme::caution), parent);
        words->setObjectName(QStringLiteral("partial"));
        warning->addWidget(words, 1);
        sizes->addLayout(warning);
    }
    column.addLayout(sizes);

    addActions(column, node, isSelection);

    // The facts of the record itself.
    auto* card = new Card(12, false, parent);
    card->addWidget(new SectionLabel(QStringLiteral("Details"), std::nullopt, card));
    // Both sizes are listed whichever metric is chosen; only the large figure above follows that
    // choice.
    card->addWidget(new StatRow(QStringLiteral("Size on disk"),
                                ExplorerFormatting::bytes(node.measurement.allocatedBytes, style),
                                std::nullopt, card));
    card->addWidget(new StatRow(QStringLiteral("File size"),
                                ExplorerFormatting::bytes(node.measurement.logicalBytes, style), std::nullopt,
                                card));
    if (folder) {
        card->addWidget(new StatRow(QStringLiteral("Files"),
                                    ExplorerFormatting::count(node.measurement.fileCount), std::nullopt,
                                    card));
        card->addWidget(new StatRow(QStringLiteral("Items inside"),
                                    ExplorerFormatting::count(node.measurement.descendantCount), std::nullopt,
                                    card));
    }
    card->addWidget(new StatRow(QStringLiteral("Modified"),
                                node.modificationTime ? DateFormatting::date(*node.modificationTime)
                                                      : QStringLiteral("Unknown"),
                                std::nullopt, card));
    column.addWidget(card);

    // The largest children, once loaded.
    if (current && !current->largest.empty()) {
        auto* largest = new QVBoxLayout();
        largest->setSpacing(8);
        largest->addWidget(new SectionLabel(QStringLiteral("Largest inside"), std::nullopt, parent));
        int64_t scale = barScale(current->largest, metric);
        QFont callout = Typography::font(TextStyle::callout);
        QFont figures = Typography::font(TextStyle::callout, true);
        // `child` refers into details_, which may be replaced before a click, so the handler below
        // captures plain ids.
        for (const FileNode& child : current->largest) {
            auto* row = new RowButton(RowButtonStyle{6}, parent);
            row->setObjectName(QStringLiteral("largest"));
            row->setProperty("nodeID", static_cast<qlonglong>(child.id));
            QString name = QString::fromStdString(child.displayName);
            row->setToolTip(QStringLiteral("Show ") + name);
            auto* holder = new QWidget(row);
            auto* lines = new QVBoxLayout(holder);
            lines->setContentsMargins(0, 2, 0, 2);
            lines->setSpacing(3);
            auto* line = new QHBoxLayout();
            line->setSpacing(6);
            line->addWidget(new SymbolImage(std::string(symbol(child)), Icons::edge(callout),
                                            TextColor::secondary(), holder));
            QString sizeText = ExplorerFormatting::bytes(child.size(metric), style);
            // What the name may take once the figures and the fixed gaps are set aside: with a
            // content width of 268 and figures 50 wide, 268 - 32 - 50 = 186. The figures are
            // measured, not cut, so a long name gives way and the size stays whole.
            double room = contentWidth - 16 - 6 - 4 - 6 - QFontMetricsF(figures).horizontalAdvance(sizeText);
            auto* label = new WrappedText(QFontMetricsF(callout).elidedText(name, Qt::ElideMiddle, room),
                                          callout, TextColor::primary(), holder);
            label->setMaximumLines(1);
            line->addWidget(label, 1);
            line->addSpacing(4);
            line->addWidget(new WrappedText(sizeText, figures, TextColor::secondary(), holder));
            lines->addLayout(line);
            lines->addWidget(new SizeBar(static_cast<double>(child.size(metric)) / static_cast<double>(scale),
                                         Theme::accent, 3, holder));
            row->addWidget(holder, 1);
            int64_t folderID = node.id;
            int64_t childID = child.id;
            connect(row, &QAbstractButton::clicked, this, [this, folderID, childID] {
                explorer_.navigate(folderID, true, childID, ExplorerModel::pageSize);
            });
            largest->addWidget(row);
        }
        column.addLayout(largest);
    }
}

void ItemInspector::addActions(QVBoxLayout& column, const FileNode& node, bool isSelection) {
    QWidget* parent = column.parentWidget();
    bool folder = node.kind == NodeKind::directory;
    std::vector<FileNode> trail = explorer_.trail();
    // True when `node` is the folder already being explored; Focus is disabled then, since it
    // would lead to the same place.
    bool current = !trail.empty() && trail.back().id == node.id;
    SecondaryButtonStyle secondary{true};

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* reveal = button(QStringLiteral("Reveal"), "folder", secondary, parent);
    reveal->setToolTip(text(revealHelp.shown()));
    auto* quickLook = button(text(ExplorerModelInterface::previewTitle.shown()), "eye", secondary, parent);
    quickLook->setToolTip(QStringLiteral("Preview the file (Space)"));
    // toggleQuickLook is given no node and works from the explorer's own state, so the button must
    // stay off when the panel describes the folder being explored instead of a selected item.
    quickLook->setEnabled(isSelection && isPreviewable(node));
    auto* focus = button(QStringLiteral("Focus"), "scope", secondary, parent);
    focus->setToolTip(QStringLiteral("Explore inside this folder"));
    focus->setEnabled(folder && !current);
    auto* copy = button(QStringLiteral("Copy Path"), "doc.on.doc", secondary, parent);
    grid->addWidget(reveal, 0, 0);
    grid->addWidget(quickLook, 0, 1);
    grid->addWidget(focus, 1, 0);
    grid->addWidget(copy, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column.addLayout(grid);

    // The node is captured by copy here and in the two handlers below, because the reference ends
    // with the build while the buttons live on.
    connect(reveal, &QAbstractButton::clicked, this, [this, node] { explorer_.reveal({node}); });
    connect(quickLook, &QAbstractButton::clicked, this, [this] { explorer_.toggleQuickLook(); });
    connect(focus, &QAbstractButton::clicked, this, [this, node] { explorer_.activate(node); });
    connect(copy, &QAbstractButton::clicked, this, [this, node] { explorer_.copyPaths({node}); });

    // stageSelection takes no node either, so adding is offered only when the node shown is the
    // selection.
    if (isSelection) {
        // An item on the Cleanup list already is not offered again: the button takes it off.
        const Details* details = currentDetails();
        // Being on the list is decided by path, and the path arrives with the details. Until then
        // the button offers to add, and the rebuild after the load corrects it if the item is
        // listed.
        std::optional<RawPath> listed = details ? details->path : std::nullopt;
        if (listed && !isStaged(*listed))
            listed.reset();
        if (listed) {
            auto* remove = button(QStringLiteral("Remove from Cleanup"), "minus.circle", secondary, parent);
            remove->setToolTip(QStringLiteral("On the Cleanup list. Taking it off changes nothing on disk."));
            connect(remove, &QAbstractButton::clicked, this,
                    [this, path = *listed] { app_.smartCleanup().unstage(path); });
            column.addWidget(remove);
        } else {
            auto* add = button(QStringLiteral("Add to Cleanup"), "plus.circle",
                               PrimaryButtonStyle{true, Theme::ink}, parent);
            add->setToolTip(QStringLiteral("Add to the Cleanup list. Nothing moves until you review it."));
            connect(add, &QAbstractButton::clicked, this, [this] { explorer_.stageSelection(); });
            column.addWidget(add);
        }
    }
}

bool ItemInspector::isStaged(const RawPath& path) const {
    const std::vector<SmartCleanupModelInterface::StagedPath>& staged = app_.smartCleanup().staged();
    // A linear search for an equal path. A staged folder does not make the items inside it count
    // as staged.
    return std::ranges::find(staged, path, &SmartCleanupModelInterface::StagedPath::first) != staged.end();
}

// Used for two or more nodes. It needs no loaded details, as the count and the sum come straight
// from the nodes; the sum saturates through total.
void ItemInspector::addMultiple(QVBoxLayout& column, const std::vector<FileNode>& nodes) {
    QWidget* parent = column.parentWidget();
    QString count = ExplorerFormatting::count(static_cast<std::int64_t>(nodes.size()));
    auto* heading = new WrappedText(count + QStringLiteral(" items selected"),
                                    Typography::font(TextStyle::headline), TextColor::primary(), parent);
    heading->setObjectName(QStringLiteral("title"));
    column.addWidget(heading);
    auto* size = new WrappedText(ExplorerFormatting::bytes(total(nodes, app_.metric()), app_.unitStyle()),
                                 figureFont(), TextColor::primary(), parent);
    size->setObjectName(QStringLiteral("size"));
    size->setMaximumLines(1);
    column.addWidget(size);

    SecondaryButtonStyle secondary{true};
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* reveal = button(QStringLiteral("Reveal"), "folder", secondary, parent);
    auto* copy = button(QStringLiteral("Copy Paths"), "doc.on.doc", secondary, parent);
    row->addWidget(reveal, 1);
    row->addWidget(copy, 1);
    column.addLayout(row);
    // The panel is rebuilt whenever the selected nodes change, so at a click they are the
    // ones it shows.
    connect(reveal, &QAbstractButton::clicked, this, [this] { explorer_.reveal(explorer_.selectedNodes()); });
    // The selection is read at the click and not captured, which spares each build a copy of what
    // may be thousands of nodes.
    connect(copy, &QAbstractButton::clicked, this,
            [this] { explorer_.copyPaths(explorer_.selectedNodes()); });

    auto* add = button(QStringLiteral("Add ") + count + QStringLiteral(" to Cleanup"), "plus.circle",
                       PrimaryButtonStyle{true, Theme::ink}, parent);
    connect(add, &QAbstractButton::clicked, this, [this] { explorer_.stageSelection(); });
    column.addWidget(add);
}

} // namespace brevanto
