/*
 * Lists the offered items as rows with toggles and passes those still ticked to a callback. The
 * ticks live in ticked_, a set of paths, and not in the rows: a toggle goes through setTicked,
 * which updates the set, then the rows and the footer. showEvent refills the set and rebuild
 * redraws everything from it, so a change of the unit style keeps the ticks. The callback receives
 * copies of the items, and the sheet does not close itself.
 */
#include "SystemData/BatchReviewSheet.h"

#include "Coverage/PathText.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/SheetPresentation.h"
#include "Design/WrappedText.h"
#include "StorageDomain/ByteFormatting.h"
#include "SystemData/SheetRows.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevanto {

namespace {

const QString sheetTitle = QStringLiteral("Review Eligible Items");

} // namespace

// Both the selection and the callback are taken over by move. ticked_ is still empty when rebuild
// runs at the end, so the rows start unticked and the review button disabled until showEvent ticks
// them.
BatchReviewSheet::BatchReviewSheet(AppModel& model, std::vector<SystemDataItem> selection, Review onReview,
                                   QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , selection_(std::move(selection))
    , onReview_(std::move(onReview)) {
    setObjectName(QStringLiteral("systemData.batchReview"));
    SheetLook::prepare(*this, sheetTitle, leastSize, idealSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(4);
    title_ = new WrappedText(sheetTitle, Typography::font(TextStyle::title3, QFont::DemiBold),
                             TextColor::primary(), this);
    header->addWidget(title_);
    header->addWidget(new WrappedText(
        QStringLiteral("Items Brevanto may offer to cleanup, according to the same rules and protected-path "
                       "policy as the Cleanup page. Untick anything you want to keep. The planner re-checks "
                       "every path before anything moves to the Trash."),
        Typography::font(TextStyle::caption), TextColor::secondary(), this));
    column->addLayout(header);
    column->addWidget(new Divider(this));

    body_ = new QStackedWidget(this);
    placeholder_ =
        new EmptyState("checkmark.circle", QStringLiteral("Nothing eligible"), QString(), nullptr, body_);
    body_->addWidget(placeholder_);
    list_ = new SheetRowsView(body_);
    list_->setObjectName(QStringLiteral("systemData.batchReview.list"));
    list_->setFrameShape(QFrame::NoFrame);
    body_->addWidget(list_);
    column->addWidget(body_, 1);
    column->addWidget(new Divider(this));

    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(12, 12, 12, 12);
    count_ = new WrappedText(QString(), Typography::font(TextStyle::callout), TextColor::secondary(), this);
    count_->setMaximumLines(1);
    footer->addWidget(count_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    cancel_ = SheetLook::button(QStringLiteral("Cancel"), this);
    footer->addWidget(cancel_);
    review_ = SheetLook::button(reviewTitle(0), this, true);
    review_->setObjectName(QStringLiteral("systemData.batchReview.review"));
    footer->addWidget(review_);
    column->addLayout(footer);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(review_, &QPushButton::clicked, this, &BatchReviewSheet::review);
    // The list reports only a row's id, so the item is looked up again. The new state is the
    // opposite of what ticked_ holds; for an item without a path setTicked returns at once.
    connect(list_, &SheetRowsView::toggled, this, [this](const std::string& id) {
        for (const SystemDataItem& item : selection_)
            if (item.id == id) {
                setTicked(item, !(item.path && ticked_.contains(*item.path)));
                return;
            }
    });
    // Sizes are formatted into the row texts, so a new unit style needs the rows built again.
    connect(&model_, &AppModel::unitStyleChanged, this, &BatchReviewSheet::rebuild);
    rebuild();
}

BatchReviewSheet::~BatchReviewSheet() = default;

QString BatchReviewSheet::countText(std::size_t ticked, std::size_t total) {
    return QStringLiteral("%1 of %2 ticked").arg(ticked).arg(total);
}

// Only exactly one takes the singular; zero reads "Review 0 Items…".
QString BatchReviewSheet::reviewTitle(std::size_t ticked) {
    return ticked == 1 ? QStringLiteral("Review %1 Item\u2026").arg(ticked)
                       : QStringLiteral("Review %1 Items\u2026").arg(ticked);
}

// An absent size is told apart from a size of zero, which is formatted like any other number.
QString BatchReviewSheet::detailText(const SystemDataItem& item, ByteUnitStyle style) {
    const std::string_view disposition = title(item.disposition);
    const QString size = item.allocatedBytes
                             ? QString::fromStdString(ByteFormatting::string(*item.allocatedBytes, style))
                             : QStringLiteral("size unknown");
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(disposition.data(), static_cast<qsizetype>(disposition.size())) +
           QStringLiteral(" \u00B7 ") + size;
}

void BatchReviewSheet::setTicked(const SystemDataItem& item, bool on) {
    if (!item.path)
        return;
    // insert and erase both tell whether the set really changed. Setting a state that already
    // holds therefore ends here, without touching rows or footer.
    const bool changed = on ? ticked_.insert(*item.path).second : ticked_.erase(*item.path) > 0;
    if (!changed)
        return;
    // Every row of that path follows.
    for (const SystemDataItem& offered : selection_)
        if (offered.path == item.path)
            list_->rows()->setChecked(offered.id, on);
    refreshFooter();
}

// Walks selection_ and not the set, because the set is sorted by path and would lose the offered
// order. Items that share a ticked path are all handed over.
void BatchReviewSheet::review() {
    std::vector<SystemDataItem> chosen;
    for (const SystemDataItem& item : selection_)
        if (item.path && ticked_.contains(*item.path))
            chosen.push_back(item);
    // An empty callback is allowed and makes the button do nothing. The call comes last, so no
    // member is used after the presenter has acted on the sheet.
    if (onReview_)
        onReview_(std::move(chosen));
}

void BatchReviewSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event from the window system, such as a restore after minimizing, must not tick again
    // what the user has unticked.
    if (event->spontaneous())
        return;
    // Every offered item starts ticked, whatever was unticked before.
    ticked_.clear();
    for (const SystemDataItem& item : selection_)
        if (item.path)
            ticked_.insert(*item.path);
    rebuild();
}

// Writes all rows anew from selection_, ticked_ and the current unit style. It reads the ticks and
// never changes them, so it may run at any time after the constructor has made the widgets.
void BatchReviewSheet::rebuild() {
    // The two pages have unrelated pointer types, so one is cast to QWidget for the conditional to
    // have a common type.
    body_->setCurrentWidget(selection_.empty() ? static_cast<QWidget*>(placeholder_) : list_);
    const ByteUnitStyle style = model_.unitStyle();
    std::vector<SheetRow> rows;
    rows.reserve(selection_.size());
    for (const SystemDataItem& item : selection_) {
        SheetRow row;
        row.id = item.id;
        row.checked = item.path && ticked_.contains(*item.path);
        const QString path = item.path ? displayText(*item.path) : QString();
        row.toolTip = path;
        row.lines = {
            SheetLine(QString::fromStdString(item.title)),
            SheetLine(path).in(TextStyle::caption, TextColor::secondary()).middle(),
            SheetLine(detailText(item, style)).in(TextStyle::caption2, TextColor::secondary()),
        };
        rows.push_back(std::move(row));
    }
    list_->rows()->setRows(std::move(rows));
    refreshFooter();
}

// Has to run after each change of ticked_: the count, the button's title and its enabled state are
// all taken from the set's size.
void BatchReviewSheet::refreshFooter() {
    count_->setText(countText(ticked_.size(), selection_.size()));
    review_->setText(reviewTitle(ticked_.size()));
    review_->setEnabled(!ticked_.empty());
}

} // namespace brevanto
