/*
 * Fills the lists of cleanup opportunities, temporary folders and snapshots, each a tree over an
 * item model that shares a stacked widget with a placeholder page. Each show clears its model and
 * builds the rows anew. An entry packs its lines into one display text joined by line breaks; for
 * the temporary and snapshot lists LinesDelegate splits and wraps that text, with the same routine
 * for measuring and painting. Ticked opportunities are kept outside the model as a set of ids, so
 * they outlive a refill, and the footer total and the review callback read that set.
 */
#include "SystemData/LocationsLists.h"

#include "Coverage/PathText.h"
#include "Design/DateFormatting.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/Icons.h"
#include "Design/PlainButton.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "StorageAccounting/PlatformText.h"
#include "SystemData/LocationsTexts.h"
#include "SystemData/OpportunityRow.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>

namespace brevanto {

namespace {

// The id of an opportunity or a snapshot, kept as a string on the row's first item. The tick
// handler and setTicked recognise an opportunity by it.
enum Roles { idRole = Qt::UserRole + 1 };
// This role has two effects in LinesDelegate: it turns an item's text to the secondary colour in
// either column, and in the first column it also marks the item as a note, drawn as a wrapped
// caption.
constexpr int secondaryRole = OpportunityRow::secondaryRole;

using LocationsTexts::text;

using LocationsTexts::bytes;

constexpr PlatformText temporaryCaption{"These are the current user's own temporary folders under "
                                        "/private/var/folders. macOS clears them; Brevanto "
                                        "only reports them and never removes them.",
                                        "These are the current user's own temporary folders. The system "
                                        "clears them; Brevanto only reports them and "
                                        "never removes them."};
constexpr PlatformText snapshotsCaption{
    "Snapshots are kept by macOS and backup tools. Brevanto never removes them and never offers them as "
    "cleanup. "
    "Open Disk Utility or Time Machine to manage them.",
    "Snapshots are kept by the system and backup tools. Brevanto never removes them and never offers them as "
    "cleanup. Manage them in Disks or in the backup tool that made them."};
constexpr PlatformText noSnapshotsTitle{"No APFS snapshots listed", "No snapshots listed"};
constexpr PlatformText noSnapshotsMessage{
    "No local snapshot is listed on the volumes Brevanto reads. macOS manages snapshot retention.",
    "No local snapshot is listed on the volumes Brevanto reads. The system and your backup tools manage "
    "snapshot "
    "retention."};
constexpr PlatformText disksTitle{"Open Disk Utility", "Open Disks"};

/// The footer's note beside "Selected: up to …", and under it on a line of its own.
const QString footerNoteBeside =
    QStringLiteral("from verified candidates; nothing is freed until the Trash is emptied.");
const QString footerNoteBelow = QStringLiteral(
    "The figure counts verified candidates only; nothing is freed until the Trash is emptied.");

// Draws a row's first line (a name) in the body font, cut in the middle, and the lines
// after it (what the item is, why it is kept) as captions in the secondary colour,
// wrapped at word boundaries to the column's width; the row's checkbox and symbol first.
class LinesDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The gap at the left and right of a row's content and above and below it in the size hint;
    // twice this separates the checkbox, the symbol and the text.
    static constexpr int padding = 4;
    static constexpr int iconEdge = 16;
    /// The most lines one explanation wraps to; the last is elided when more follows.
    static constexpr int explanationLines = 3;

    // Rows that drawnHere refuses go to the base class. The others are drawn by hand as a block of
    // lines centred in the row. The lines come from shownLines with the fonts and deductions
    // sizeHint uses, so a change to one method needs the same change in the other, or text is cut
    // off or leaves a gap.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The option's text has its line breaks turned into separators: read the item's own.
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!drawnHere(index)) {
            QStyleOptionViewItem shifted = option;
            // A section's heading starts where the list's caption does, off the edge.
            if (index.column() == 0 && !index.parent().isValid())
                shifted.rect.adjust(OpportunityRow::headingInset, 0, 0, 0);
            // The base paint fills in the option again from the index, so only the rectangle has
            // to be prepared here.
            QStyledItemDelegate::paint(painter, shifted, index);
            return;
        }
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        painter->save();
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
            QStyleOptionViewItem check = opt;
            check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
            check.state = check.state & ~QStyle::State_HasFocus;
            check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
        }
        const bool note = isNote(index);
        const QFont rest = Typography::font(TextStyle::caption);
        // A note has no name line, so its first line is a caption like the rest.
        const QFont first = note ? rest : opt.font;
        const double x = opt.rect.left() + textLeft(opt);
        // Held at zero, because in a very narrow column the text's left edge can pass the right
        // edge and a negative width would reach the eliding and wrapping.
        const double width = std::max(0.0, opt.rect.right() - x - padding);
        const std::vector<QString> lines = shownLines(text, note, first, rest, width);
        const double height = blockHeight(first, rest, lines.size());
        // For a row 60 high whose top is at 100, the centre is 129; a block 40 high then starts at
        // 109.
        double y = opt.rect.center().y() - height / 2;
        // x already leaves room for the symbol: textLeft added 16 + 8 = 24 for it. Stepping back
        // by the same 24 puts the symbol at the start of that room, level with the top of the
        // first line.
        if (!opt.icon.isNull())
            opt.icon.paint(painter, QRect(static_cast<int>(x) - iconEdge - padding * 2, static_cast<int>(y),
                                          iconEdge, iconEdge));
        const bool enabled = opt.state & QStyle::State_Enabled;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QFont& font = i == 0 ? first : rest;
            const QFontMetricsF metrics(font);
            painter->setFont(font);
            QColor color = i == 0 && !note ? Foreground::primary() : Foreground::secondary();
            if (!enabled)
                color.setAlphaF(0.5f);
            painter->setPen(color);
            painter->drawText(QRectF(x, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              lines[i]);
            // Steps by the height of the line's own font, which is how blockHeight adds them up.
            y += metrics.height();
        }
        painter->restore();
    }

    // The base class calls this from its own paint and sizeHint too, so the secondary colour also
    // reaches figures that the style draws.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(secondaryRole).toBool())
            option->palette.setBrush(QPalette::Text, Foreground::secondary());
    }

    // The base hint is kept as a minimum and covers the rows the style draws. For the others the
    // height follows from how many lines the text takes at the column's present width, so it is
    // only right until that width changes; makeTree connects the header to ask again.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!drawnHere(index))
            return size;
        const QString text = index.data(Qt::DisplayRole).toString();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool note = isNote(index);
        const QFont rest = Typography::font(TextStyle::caption);
        const QFont first = note ? rest : opt.font;
        // As wide as the column leaves it, so that the lines wrap as they are drawn.
        const double width =
            std::max(0.0, OpportunityRow::columnWidth(option, index) - textLeft(opt) - padding);
        const double height = blockHeight(first, rest, shownLines(text, note, first, rest, width).size());
        // A name 16 high over three caption lines of 13 makes 16 + 39 = 55, and the hint is 55 + 8
        // = 63 unless the base class asked for more.
        size.setHeight(std::max(size.height(), static_cast<int>(std::ceil(height)) + 2 * padding));
        return size;
    }

private:
    /// A note under a heading: a caption throughout, wrapped like an explanation.
    static bool isNote(const QModelIndex& index) { return index.data(secondaryRole).toBool(); }
    /// The rows drawn here: a name with its explanations, and a note; the rest (headings,
    /// figures) as the style draws them.
    static bool drawnHere(const QModelIndex& index) {
        // A temporary entry or a snapshot qualifies by the line break in its text, a note by its
        // role. A one-line heading does not, and neither does an item of the second column,
        // whatever its text.
        return index.column() == 0 &&
               (isNote(index) || index.data(Qt::DisplayRole).toString().contains(QLatin1Char('\n')));
    }

    /// Where the text starts in the row: after the checkbox and the symbol.
    static double textLeft(const QStyleOptionViewItem& opt) {
        // Measured from the row's left edge. With a symbol and no checkbox it comes to 4 + 16 + 8
        // = 28; with neither it is the padding alone.
        double x = padding;
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
            QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
            x += style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget) + padding * 2;
        }
        if (!opt.icon.isNull())
            x += iconEdge + padding * 2;
        return x;
    }

    // Turns an item's text into the lines to draw. A note goes to the wrapping as one text.
    // Otherwise the first part is the name, kept to one line with its middle cut so that its
    // beginning and ending stay readable, and each later part wraps by itself. A snapshot has
    // three parts after its name, so it takes at most 1 + 3 × 3 = 10 lines.
    static std::vector<QString> shownLines(const QString& text, bool note, const QFont& first,
                                           const QFont& rest, double width) {
        if (note) {
            const QStringList wrapped = OpportunityRow::wrapped(text, rest, width, explanationLines);
            return std::vector<QString>(wrapped.begin(), wrapped.end());
        }
        // A row that gets here is not a note, so by drawnHere its text holds a line break and
        // there are at least two parts; front is always there.
        const QStringList parts = text.split(QLatin1Char('\n'));
        std::vector<QString> lines{QFontMetricsF(first).elidedText(parts.front(), Qt::ElideMiddle, width)};
        for (qsizetype i = 1; i < parts.size(); ++i)
            for (const QString& line : OpportunityRow::wrapped(parts[i], rest, width, explanationLines))
                lines.push_back(line);
        return lines;
    }

    // The first line counts at its own font's height and the others at the caption's. No lines at
    // all count as one, so the block never has zero height.
    static double blockHeight(const QFont& first, const QFont& rest, std::size_t lines) {
        return QFontMetricsF(first).height() +
               static_cast<double>(lines > 0 ? lines - 1 : 0) * QFontMetricsF(rest).height();
    }
};

// Makes a tree that only displays: no selection, focus or text editing. Checkboxes still work
// without edit triggers, because Qt passes their clicks to the delegate as events. The view does
// not take ownership of the model, so the callers give the model a parent of their own.
QTreeView* makeTree(QStandardItemModel* model, QWidget* parent) {
    auto* tree = new QTreeView(parent);
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    // Rows differ in height with the number of wrapped lines. With uniform heights the view would
    // measure one row and use that height for the rest.
    tree->setUniformRowHeights(false);
    tree->setWordWrap(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setFocusPolicy(Qt::NoFocus);
    tree->setIndentation(12);
    // A view does not own its delegate, so the delegate is made a child of the tree to be deleted
    // with it.
    auto* lines = new LinesDelegate(tree);
    tree->setItemDelegate(lines);
    // The explanations wrap at the column's width: a new width asks for new row heights.
    QObject::connect(tree->header(), &QHeaderView::sectionResized, lines,
                     [lines](int section, int before, int after) {
                         // Only the first column holds wrapped text. The index can stay invalid,
                         // because the view answers the signal by laying out its items again, not
                         // just one row.
                         if (section == 0 && before != after)
                             emit lines->sizeHintChanged(QModelIndex());
                     });
    return tree;
}

// The role is what counts here: without it a one-line text would not pass drawnHere, and the
// delegate would not wrap it as a note.
QStandardItem* captionItem(const QString& words) {
    auto* item = new QStandardItem(words);
    item->setFont(Typography::font(TextStyle::caption));
    item->setData(true, secondaryRole);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// Setting the flags replaces the default ones, so a heading can be neither edited nor checked. The
// tick handler of the opportunities relies on headings not being checkable.
QStandardItem* heading(const QString& words) {
    auto* item = new QStandardItem(words);
    item->setFont(Typography::font(TextStyle::subheadline, QFont::DemiBold));
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QStandardItem* figure(const QString& words, TextStyle style = TextStyle::caption) {
    auto* item = new QStandardItem(words);
    item->setFont(Typography::font(style, true));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

WrappedText* captionText(const QString& words) {
    return new WrappedText(words, Typography::font(TextStyle::caption), TextColor::secondary());
}

/// The caption inset from the list's edges.
QWidget* inset(QWidget* content) {
    // The box adopts the content through its layout but has no parent itself until the caller adds
    // it to one.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(content);
    return box;
}

// Gives the first column the spare width and the figures just what they need. It must run after
// the model has its columns, since a resize mode can only be set on a section that exists.
// Clearing a model drops the header's sections together with their modes, so each refill calls
// this again.
void fitColumns(QTreeView* tree) {
    // Left on, this would hand the spare width to the figures' column instead of the first.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    if (tree->model()->columnCount() > 1)
        tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

} // namespace

// MARK: - Opportunities

OpportunitiesList::OpportunitiesList(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    insights_ = new PlainButton(QString(), std::nullopt, Typography::font(TextStyle::callout),
                                TextColor::role(Theme::accent));
    connect(insights_, &QAbstractButton::clicked, this, [this] {
        if (onInsights)
            onInsights();
    });
    auto* link = new QHBoxLayout;
    link->setContentsMargins(12, 6, 12, 6);
    link->addWidget(insights_);
    link->addStretch(1);
    column->addLayout(link);

    // Page 0 is the placeholder and page 1 the list. show selects them by these numbers, so the
    // order of the two addWidget calls matters.
    stack_ = new QStackedWidget;
    empty_ = new EmptyState(
        "checkmark.seal", QStringLiteral("No verified cleanup opportunities"),
        QStringLiteral("No measured candidate in this scan is covered by a verified cleanup rule. "
                       "Scan the startup disk to look again. Unidentified storage is never "
                       "offered here."));
    stack_->addWidget(empty_);

    auto* listed = new QWidget;
    auto* listColumn = new QVBoxLayout(listed);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    rows_ = new QStandardItemModel(this);
    tree_ = makeTree(rows_, listed);
    tree_->setObjectName(QStringLiteral("systemData.opportunities"));
    auto* rowLook = new OpportunityRow(tree_);
    // Takes the place of the delegate makeTree installed, which stays a child of the tree. The
    // items of this list therefore carry the OpportunityRow roles besides their joined text.
    tree_->setItemDelegate(rowLook);
    // The explanations wrap at the column's width: a new width asks for new row heights.
    connect(tree_->header(), &QHeaderView::sectionResized, rowLook,
            [rowLook](int section, int before, int after) {
                if (section == 0 && before != after)
                    emit rowLook->sizeHintChanged(QModelIndex());
            });
    listColumn->addWidget(tree_, 1);
    listColumn->addWidget(new Divider);
    auto* footer = new QWidget;
    footer_ = new QGridLayout(footer);
    footer_->setContentsMargins(10, 10, 10, 10);
    footer_->setHorizontalSpacing(8);
    footer_->setVerticalSpacing(4);
    total_ = new WrappedText(QString(), Typography::font(TextStyle::callout, true));
    note_ = new WrappedText(footerNoteBeside, Typography::font(TextStyle::caption), TextColor::secondary());
    review_ = new QPushButton(QStringLiteral("Review Selected Items…"));
    review_->setToolTip(QStringLiteral(
        "Opens Cleanup's review sheet with exactly these candidates; the planner re-checks every path"));
    connect(review_, &QPushButton::clicked, this, [this] {
        // The selection is worked out at the press from the report last shown and the ids ticked
        // by then, not from a copy made when the button was set up.
        if (onReview)
            onReview(LocationsTexts::tickedSelection(report_, ticked_));
    });
    // The grid is still empty, so placeFooter gets past its early return whatever footerOnOneLine_
    // holds, and the three widgets enter the layout.
    placeFooter(true);
    listColumn->addWidget(footer);
    stack_->addWidget(listed);
    column->addWidget(stack_, 1);

    connect(rows_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // itemChanged reports changes to an item's data in general, not just ticks. Changes made
        // while show fills the model, and those to headings and figures, must not reach ticked_.
        if (filling_ || !item->isCheckable())
            return;
        // The set follows the item's present state, so a change that leaves the tick as it was
        // adds or removes nothing.
        const std::string id = item->data(idRole).toString().toStdString();
        if (item->checkState() == Qt::Checked)
            ticked_.insert(id);
        else
            ticked_.erase(id);
        refreshFooter();
    });
    // Gives the total its first text and disables the button while nothing is ticked, before a
    // report has come.
    refreshFooter();
}

// Rebuilds the rows from the groups and puts back the ticks from ticked_. That set is neither
// cleared nor trimmed here, so an opportunity that is missing from one report and returns in a
// later one under the same id comes back ticked.
void OpportunitiesList::show(const SystemDataReport* report,
                             const std::vector<SystemDataModel::OpportunityGroup>& groups,
                             ByteUnitStyle style, std::int64_t insights) {
    // Only the pointer is kept, and both the footer and the review button read through it later.
    // The caller has to keep the report alive until the next show replaces it.
    report_ = report;
    style_ = style;
    insights_->setText(QStringLiteral("Review %1 additional folder insights in Cleanup").arg(insights));
    insights_->setVisible(insights > 0);
    stack_->setCurrentIndex(groups.empty() ? 0 : 1);

    // Stays set until the last group is in, so that filling the model is not taken for the user's
    // ticking.
    filling_ = true;
    rows_->clear();
    // Clearing the model also removed its columns.
    rows_->setColumnCount(2);
    for (const SystemDataModel::OpportunityGroup& group : groups) {
        QStandardItem* title = heading(LocationsTexts::groupTitle(group.group));
        QStandardItem* total = figure(LocationsTexts::groupBytes(group.opportunities, style));
        total->setData(true, secondaryRole);
        for (const RecoveryOpportunity& opportunity : group.opportunities) {
            // Collects the lines in display order, leaving out what the opportunity lacks. One
            // with a path, no consequences and an app to quit gives four: title, path, explanation
            // and the request to quit. Of several paths only the first is listed.
            QStringList lines{QString::fromStdString(opportunity.title)};
            if (!opportunity.paths.empty())
                lines << QString::fromStdString(opportunity.paths.front().displayString());
            lines << QString::fromStdString(opportunity.explanation);
            if (opportunity.removalConsequences)
                lines << QString::fromStdString(*opportunity.removalConsequences);
            if (opportunity.requiresApplicationQuit)
                lines << QStringLiteral("Quit the app before cleaning its data");
            auto* row = new QStandardItem(lines.join(QLatin1Char('\n')));
            // The same parts are stored again under separate roles beside the joined text. A
            // missing path or consequence leaves its role unset rather than empty.
            row->setData(QString::fromStdString(opportunity.id), idRole);
            row->setData(QString::fromStdString(opportunity.title), OpportunityRow::titleRole);
            if (!opportunity.paths.empty())
                row->setData(displayText(opportunity.paths.front()), OpportunityRow::pathRole);
            row->setData(QString::fromStdString(opportunity.explanation), OpportunityRow::explanationRole);
            if (opportunity.removalConsequences)
                row->setData(QString::fromStdString(*opportunity.removalConsequences),
                             OpportunityRow::consequencesRole);
            row->setData(opportunity.requiresApplicationQuit, OpportunityRow::quitRole);
            row->setToolTip(lines.join(QLatin1Char('\n')));
            row->setCheckable(true);
            row->setCheckState(ticked_.contains(opportunity.id) ? Qt::Checked : Qt::Unchecked);
            // A row that cannot be ticked keeps its checkbox but is not enabled, so a click does
            // not change it; setTicked respects the same flag.
            Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
            if (LocationsTexts::canTick(opportunity))
                flags |= Qt::ItemIsEnabled;
            row->setFlags(flags);
            const QString amountText = LocationsTexts::opportunityFigure(opportunity, style);
            const QString confidence = LocationsTexts::confidenceWord(opportunity.confidence);
            QStandardItem* amount = figure(amountText + QLatin1Char('\n') + confidence, TextStyle::callout);
            amount->setData(amountText, OpportunityRow::figureRole);
            amount->setData(confidence, OpportunityRow::confidenceRole);
            title->appendRow({row, amount});
        }
        // The group joins the model with its children already in place, and the model owns the
        // items from here on.
        rows_->appendRow({title, total});
    }
    filling_ = false;
    // New rows start collapsed, and the top level has no arrows to open them with, so the groups
    // are opened here.
    tree_->expandAll();
    fitColumns(tree_);
    // The report or the unit style may have changed the total although no tick did.
    refreshFooter();
}

// Changes the item's check state rather than ticked_, so the itemChanged handler updates the set
// and the footer just as it does for a click. An unknown id, or one whose row is disabled, changes
// nothing.
void OpportunitiesList::setTicked(const std::string& id, bool ticked) {
    for (int group = 0; group < rows_->rowCount(); ++group) {
        QStandardItem* heading = rows_->item(group);
        for (int row = 0; row < heading->rowCount(); ++row) {
            QStandardItem* item = heading->child(row);
            if (item->data(idRole).toString().toStdString() == id && (item->flags() & Qt::ItemIsEnabled)) {
                item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
                return;
            }
        }
    }
}

// Arranges the same three widgets in one of two forms. It is called on each resize and each change
// of the total, so it returns early when the form is already right; the count is zero only on the
// first call from the constructor.
void OpportunitiesList::placeFooter(bool oneLine) {
    if (footerOnOneLine_ == oneLine && footer_->count() > 0)
        return;
    footerOnOneLine_ = oneLine;
    // The widgets are about to move to other cells. Removing them from the layout neither deletes
    // them nor changes their parent, and does nothing on the first call, when they are not in it
    // yet.
    for (QWidget* part :
         {static_cast<QWidget*>(total_), static_cast<QWidget*>(note_), static_cast<QWidget*>(review_)})
        footer_->removeWidget(part);
    // Stretch factors belong to the grid's columns, not to the widgets, and would outlast the
    // rearrangement.
    footer_->setColumnStretch(1, 0);
    footer_->setColumnStretch(2, 0);
    // Beside the figure the note goes on its sentence; under it, it is one of its own.
    note_->setText(oneLine ? footerNoteBeside : footerNoteBelow);
    if (oneLine) {
        // The figure, the note and the button on one line, the note taking what is left.
        footer_->addWidget(total_, 0, 0, Qt::AlignVCenter);
        footer_->addWidget(note_, 0, 1, Qt::AlignVCenter);
        footer_->addWidget(review_, 0, 2, Qt::AlignVCenter);
        footer_->setColumnStretch(1, 1);
    } else {
        // Too narrow for that: the figure and the button, the whole note under them.
        footer_->addWidget(total_, 0, 0, 1, 2, Qt::AlignVCenter);
        footer_->addWidget(review_, 0, 2, Qt::AlignVCenter);
        // Spans the three columns without an alignment, so the note fills the footer's width and
        // can wrap within it.
        footer_->addWidget(note_, 1, 0, 1, 3);
        footer_->setColumnStretch(1, 1);
    }
}

void OpportunitiesList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitFooter();
}

// Measures the wording used beside the figure even while the other one is shown. With the current
// text instead, the outcome would depend on the form already chosen, and the footer could switch
// back and forth at one width.
void OpportunitiesList::fitFooter() {
    // On one line only when the note still fits on one line there.
    const double needed =
        QFontMetricsF(Typography::font(TextStyle::callout, true)).horizontalAdvance(total_->text()) +
        QFontMetricsF(Typography::font(TextStyle::caption)).horizontalAdvance(footerNoteBeside) +
        review_->sizeHint().width() + 2 * 8 + 2 * 10;
    // The constants in the sum are the two gaps of 8 between the three parts and the margins of 10
    // on either side, 36 in all, and must follow the grid's settings in the constructor. With
    // texts 180 and 420 wide and a button of 170, one line is used from a width of 806.
    placeFooter(width() >= std::ceil(needed));
}

// The total is set before fitFooter because its text is part of the measured width: a longer
// figure alone can push the note to its own line.
void OpportunitiesList::refreshFooter() {
    total_->setText(QStringLiteral("Selected: up to ") +
                    bytes(LocationsTexts::tickedBytes(report_, ticked_), style_));
    review_->setEnabled(!ticked_.empty());
    fitFooter();
}

// MARK: - Temporary folders

TemporaryList::TemporaryList(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the reading placeholder and page 1 the list, in the order show expects.
    stack_ = new QStackedWidget;
    reading_ =
        new EmptyState("clock.arrow.circlepath", QStringLiteral("Reading temporary folders"), QString());
    stack_->addWidget(reading_);
    auto* listed = new QWidget;
    auto* listColumn = new QVBoxLayout(listed);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    caption_ = captionText(text(temporaryCaption.shown()));
    listColumn->addWidget(inset(caption_));
    rows_ = new QStandardItemModel(this);
    tree_ = makeTree(rows_, listed);
    tree_->setObjectName(QStringLiteral("systemData.temporary"));
    listColumn->addWidget(tree_, 1);
    stack_->addWidget(listed);
    column->addWidget(stack_);
}

void TemporaryList::show(const std::optional<TemporaryStorageInspector::Report>& report,
                         ByteUnitStyle style) {
    // The placeholder stands for a report that has not come, not for an empty one: a report
    // without roots shows the list page with its caption.
    stack_->setCurrentIndex(report ? 1 : 0);
    // Cleared before the early return, so rows of an earlier report do not stay behind the
    // placeholder.
    rows_->clear();
    if (!report)
        return;
    rows_->setColumnCount(2);
    for (const TemporaryStorageInspector::Root& root : report->roots) {
        QStandardItem* section = heading(QString::fromStdString(root.path.displayString()));
        // The root's note comes before its entries. The blank item fills the second column beside
        // it.
        if (root.note)
            section->appendRow({captionItem(QString::fromStdString(*root.note)), new QStandardItem});
        // Takes the entries in the report's order, up to temporaryEntriesShown for each root.
        for (std::size_t i = 0; i < root.entries.size() && i < LocationsTexts::temporaryEntriesShown; ++i) {
            const TemporaryStorageInspector::Entry& entry = root.entries[i];
            // The line break is there even when the explanation is empty, so the delegate draws
            // each entry the same way.
            auto* name = new QStandardItem(QString::fromStdString(entry.name) + QLatin1Char('\n') +
                                           QString::fromStdString(entry.explanation));
            name->setIcon(Icons::icon(entry.isDirectory ? "folder" : "doc", 16, TextColor::secondary()));
            name->setFlags(Qt::ItemIsEnabled);
            name->setToolTip(QString::fromStdString(entry.explanation));
            // The disposition and the size share one cell. The test is whether a size is present,
            // so a measured zero goes through bytes and only a missing size reads as unknown.
            QStandardItem* size = figure(
                text(title(entry.disposition)) + QStringLiteral("   ") +
                (entry.allocatedBytes ? bytes(*entry.allocatedBytes, style) : QStringLiteral("Unknown")));
            section->appendRow({name, size});
        }
        rows_->appendRow({section, new QStandardItem});
    }
    if (!report->notes.empty()) {
        QStandardItem* notes = heading(QStringLiteral("Notes"));
        for (const std::string& line : report->notes)
            notes->appendRow({captionItem(QString::fromStdString(line)), new QStandardItem});
        rows_->appendRow({notes, new QStandardItem});
    }
    tree_->expandAll();
    fitColumns(tree_);
    // Section headings have a blank second item, so they may run across both columns instead of
    // being cut at the figures. Spanning is set by row number on the view, hence only after the
    // rows exist. Each top-level row above was appended with two items, so item(row, 1) is not
    // null.
    for (int row = 0; row < rows_->rowCount(); ++row)
        if (rows_->item(row, 1)->text().isEmpty())
            tree_->setFirstColumnSpanned(row, {}, true);
}

// MARK: - Snapshots

SnapshotList::SnapshotList(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Page 0 is the placeholder and page 1 the list. The action row sits on page 1, so it is not
    // seen when there are no snapshots.
    stack_ = new QStackedWidget;
    empty_ = new EmptyState("camera.on.rectangle", text(noSnapshotsTitle.shown()),
                            text(noSnapshotsMessage.shown()));
    stack_->addWidget(empty_);
    auto* listed = new QWidget;
    auto* listColumn = new QVBoxLayout(listed);
    listColumn->setContentsMargins(0, 0, 0, 0);
    caption_ = captionText(text(snapshotsCaption.shown()));
    listColumn->addWidget(inset(caption_));
    rows_ = new QStandardItemModel(this);
    tree_ = makeTree(rows_, listed);
    tree_->setObjectName(QStringLiteral("systemData.snapshots"));
    listColumn->addWidget(tree_, 1);
    // Kept in a widget of its own so that show can hide the title and the button together.
    actions_ = new QWidget;
    auto* actionsColumn = new QVBoxLayout(actions_);
    actionsColumn->setContentsMargins(12, 6, 12, 10);
    actionsColumn->addWidget(new WrappedText(QStringLiteral("Actions"),
                                             Typography::font(TextStyle::subheadline, QFont::DemiBold)));
    disks_ = new QPushButton(text(disksTitle.shown()));
    // Reads openDisks_ at the press, so one connection made here serves whichever function the
    // latest show passed in.
    connect(disks_, &QPushButton::clicked, this, [this] {
        if (openDisks_)
            openDisks_();
    });
    auto* line = new QHBoxLayout;
    line->addWidget(disks_);
    line->addStretch(1);
    actionsColumn->addLayout(line);
    listColumn->addWidget(actions_);
    stack_->addWidget(listed);
    column->addWidget(stack_);
}

void SnapshotList::show(const std::vector<SnapshotMeasurement>& snapshots, ByteUnitStyle style,
                        std::function<void()> openDisks) {
    openDisks_ = std::move(openDisks);
    // An empty function means there is nothing to open, and the whole action row goes away.
    actions_->setVisible(static_cast<bool>(openDisks_));
    stack_->setCurrentIndex(snapshots.empty() ? 0 : 1);
    rows_->clear();
    if (snapshots.empty())
        return;
    rows_->setColumnCount(2);
    for (const SnapshotMeasurement& snapshot : snapshots) {
        // Four lines: name, volume, purpose and time of observation. Snapshots are top-level rows
        // without headings, and the line breaks are what make the delegate draw them as a name
        // with explanations.
        const QString lines = QString::fromStdString(snapshot.name) + QLatin1Char('\n') +
                              LocationsTexts::snapshotVolumeLine(snapshot) + QLatin1Char('\n') +
                              LocationsTexts::snapshotPurposeLine(snapshot) + QLatin1Char('\n') +
                              QStringLiteral("Observed ") + DateFormatting::dateTime(snapshot.observedAt);
        auto* row = new QStandardItem(lines);
        row->setData(QString::fromStdString(snapshot.id()), idRole);
        row->setFlags(Qt::ItemIsEnabled);
        // A snapshot without privateBytes gets an empty cell, so that an unknown size is not read
        // as zero.
        QStandardItem* size =
            figure(snapshot.privateBytes ? bytes(*snapshot.privateBytes, style) : QString(), TextStyle::body);
        rows_->appendRow({row, size});
    }
    // The rows have no children, so nothing needs expanding here; only the column modes lost in
    // the clearing are set again.
    fitColumns(tree_);
}

} // namespace brevanto
