/*
 * Builds the block of folder locations and fills it from two chained asynchronous requests. The
 * constructor makes every part that stays, while the two row layouts are emptied and filled again
 * whenever their data changes. Answers are kept in State, so a new unit style or a new count
 * redraws from memory without another request. The first show event starts the loading, and the
 * arrival of the locations leads to the request for the unreadable places.
 */
#include "Space/CategoryLocationsView.h"

#include "Design/ElidedLine.h"
#include "Design/PlainButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AsyncWork.h"
#include "Space/SpacePageRules.h"
#include "Space/SpaceRequests.h"
#include "Space/SpaceTexts.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace brevanto {

namespace {

constexpr int blockSpacing = 10;
constexpr int locationSpacing = 4;
constexpr int rowSpacing = 6;
constexpr int minimumGap = 4;
constexpr int unreadableSpacing = 3;

// The caption's size in the desktop's fixed-pitch font: paths line up character by
// character.
QFont monospacedCaption() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Typography::setPixels(font, Typography::pixels(Typography::font(TextStyle::caption)));
    return font;
}

// The tooltip and the accessible name carry the whole path, so it stays within reach when the row
// is too narrow to show it.
ElidedLine* pathLine(const RawPath& path) {
    QString shown = QString::fromStdString(path.displayString());
    auto* line = new ElidedLine(shown, monospacedCaption(), TextColor::primary());
    line->setToolTip(shown);
    line->setAccessibleName(shown);
    return line;
}

// takeAt() hands the item over to the caller, so both the item and its widget have to be deleted
// here. Nested layouts are emptied first: the labels and buttons of a location row are children of
// the view, not of the row's layout, and would stay on screen if only the layout were deleted.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clear(inner);
        // Null for spacers and nested layouts, where the delete does nothing.
        delete item->widget();
        // For a nested layout the item is the layout itself, so this also frees the row's
        // QHBoxLayout.
        delete item;
    }
}

} // namespace

// Defined here so that the header gets by with forward declarations of the two list types.
struct CategoryLocationsView::State {
    std::vector<CategoryLocation> locations;
    UnreadableLocations unreadable;
};

CategoryLocationsView::CategoryLocationsView(SpaceRequests& requests, ByteUnitStyle style,
                                             SpaceCategory category, std::int64_t unreadableItems,
                                             QWidget* parent)
    : QWidget(parent)
    , requests_(requests)
    , style_(style)
    , category_(category)
    , unreadableItems_(unreadableItems)
    , state_(std::make_unique<State>()) {
    using SpaceTexts::shown;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(blockSpacing);

    auto* where = new QVBoxLayout();
    where->setSpacing(locationSpacing);
    where->addWidget(new WrappedText(shown(SpaceTexts::where), Typography::font(TextStyle::caption),
                                     TextColor::secondary()));
    locationRows_ = new QVBoxLayout();
    locationRows_->setSpacing(locationSpacing);
    where->addLayout(locationRows_);
    where->addWidget(new WrappedText(shown(SpaceTexts::folderSizesNote),
                                     Typography::font(TextStyle::caption2), TextColor::secondary()));
    // `where` had no parent while it was filled; this call makes the widgets in it children of the
    // view.
    column->addLayout(where);

    // A widget of its own, so that heading, rows and note appear and disappear together.
    unreadableBlock_ = new QWidget();
    auto* unreadable = new QVBoxLayout(unreadableBlock_);
    unreadable->setContentsMargins(0, 0, 0, 0);
    unreadable->setSpacing(unreadableSpacing);
    unreadableHeading_ =
        new WrappedText(QString(), Typography::font(TextStyle::caption), TextColor::secondary());
    unreadable->addWidget(unreadableHeading_);
    unreadableRows_ = new QVBoxLayout();
    unreadableRows_->setSpacing(unreadableSpacing);
    unreadable->addLayout(unreadableRows_);
    moreNote_ = new WrappedText(shown(SpaceTexts::moreInCoverage), Typography::font(TextStyle::caption2),
                                TextColor::secondary());
    unreadable->addWidget(moreNote_);
    column->addWidget(unreadableBlock_);

    // Runs after the block has been added to the column: showing it while it had no parent would
    // open it as a separate window.
    rebuildUnreadable();
}

// Defined where State is complete, which the unique_ptr needs in order to delete it.
CategoryLocationsView::~CategoryLocationsView() = default;

const std::vector<CategoryLocation>& CategoryLocationsView::locations() const {
    return state_->locations;
}

const UnreadableLocations& CategoryLocationsView::unreadable() const {
    return state_->unreadable;
}

// Sends no request itself. If it is called before the locations have arrived, the new count
// decides whether the unreadable places are asked for, because load() reads the member only then.
void CategoryLocationsView::setUnreadableItems(std::int64_t count) {
    if (count == unreadableItems_)
        return;
    unreadableItems_ = count;
    rebuildUnreadable();
}

// Only the location sizes are written in this unit, so the unreadable rows are left alone.
void CategoryLocationsView::setUnitStyle(ByteUnitStyle style) {
    if (style == style_)
        return;
    style_ = style;
    rebuildLocations();
}

void CategoryLocationsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started_)
        load();
}

void CategoryLocationsView::load() {
    // Set before the request goes out, so that hiding and showing the view during the wait does
    // not send it twice.
    started_ = true;
    QFuture<std::vector<CategoryLocation>> locations = requests_.categoryLocations(category_);
    whenReady(locations, this, [this](std::vector<CategoryLocation> found) {
        state_->locations = std::move(found);
        rebuildLocations();
        // Emitted once the list is stored and its rows exist, so a listener can already read
        // locations().
        emit locationsLoaded();
        // The second question waits for the first answer, and is not asked at all when
        // the line counts nothing unread.
        if (unreadableItems_ <= 0)
            return;
        QFuture<UnreadableLocations> unreadable =
            requests_.unreadableLocations(category_, SpacePageRules::unreadableLimit);
        whenReady(unreadable, this, [this](UnreadableLocations listed) {
            state_->unreadable = std::move(listed);
            rebuildUnreadable();
            emit unreadableLoaded();
        });
    });
}

void CategoryLocationsView::rebuildLocations() {
    using SpaceTexts::shown;
    clear(locationRows_);
    for (const CategoryLocation& location : state_->locations) {
        auto* row = new QHBoxLayout();
        row->setSpacing(rowSpacing);
        // The path takes all the spare width; size and button keep their own.
        row->addWidget(pathLine(location.path), 1, Qt::AlignVCenter);
        // Comes on top of the row's spacing and keeps a long path away from the size.
        row->addSpacing(minimumGap);
        // Without a node there is neither a size to show nor an identifier to open, so the row
        // ends in a plain label instead.
        if (location.node) {
            auto* size = new WrappedText(SpacePageRules::locationSize(*location.node, style_),
                                         Typography::font(TextStyle::caption, true), TextColor::secondary());
            size->setMaximumLines(1);
            // With a fixed width and a single line, a narrow pane shortens the path and not the
            // figure.
            size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            row->addWidget(size, 0, Qt::AlignVCenter);
            auto* open =
                new PlainButton(QString(), std::string("arrow.right.circle"),
                                Typography::font(TextStyle::caption), TextColor::role(Theme::accent));
            QString path = QString::fromStdString(location.path.displayString());
            open->setToolTip(shown(SpaceTexts::showInExplorerHelp));
            open->setAccessibleName(shown(SpaceTexts::showPrefix) + path +
                                    shown(SpaceTexts::inExplorerSuffix));
            // Captured by value, so the button does not depend on the list element, which goes
            // away when the list is replaced.
            std::int64_t nodeID = location.node->id;
            connect(open, &PlainButton::clicked, this, [this, nodeID] { requests_.showInExplorer(nodeID); });
            row->addWidget(open, 0, Qt::AlignVCenter);
        } else {
            auto* missing = new WrappedText(shown(SpaceTexts::notInScan),
                                            Typography::font(TextStyle::caption), TextColor::tertiary());
            missing->setMaximumLines(1);
            missing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            row->addWidget(missing, 0, Qt::AlignVCenter);
        }
        locationRows_->addLayout(row);
    }
}

// Combines the count, known from the start, with the list, which arrives later. With a count of 3
// and no list yet, the block shows its heading without rows; with a count of 0 it is hidden
// whatever the list holds.
void CategoryLocationsView::rebuildUnreadable() {
    unreadableBlock_->setVisible(unreadableItems_ >= 1);
    unreadableHeading_->setText(SpacePageRules::unreadableHeading(unreadableItems_));
    clear(unreadableRows_);
    for (const RawPath& path : state_->unreadable.paths)
        unreadableRows_->addWidget(pathLine(path));
    moreNote_->setVisible(SpacePageRules::pointsToCoverage(
        state_->unreadable.more, state_->unreadable.paths.size(), unreadableItems_));
}

} // namespace brevanto
