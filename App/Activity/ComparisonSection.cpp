/*
 * Builds the card's widgets once, then only refills them: each signal of the history model or the
 * unit style that is connected here ends in refresh, which shows either a message or the pickers
 * and the comparison. Picks go the other way, as snapshot ids passed to the history model, and
 * what the card shows is read back from that model. The static functions only turn snapshots, rows
 * and totals into text, and ComparisonRows calls some of them for its cells. PickerRow places the
 * two pickers without a layout of its own.
 */
#include "Activity/ComparisonSection.h"

#include "Activity/ActivityTexts.h"
#include "Activity/ComparisonRows.h"
#include "Activity/TitledCard.h"
#include "Design/DateFormatting.h"
#include "Design/FittedColumns.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Model/HistoryModel.h"
#include "Overview/TableCells.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

namespace brevanto {

using ActivityTexts::signedBytes;
using ActivityTexts::text;
using ActivityTexts::ZeroSign;

namespace {

QString bytes(std::int64_t count, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(count, style));
}

/// The row height of the table: one line of its text, with room above and below.
int rowHeight() {
    // Rounded up so that a fractional line height is not cut. showComparison multiplies this same
    // figure by the row count to size the table, so the rows must be set up with it too.
    return static_cast<int>(std::ceil(QFontMetricsF(TableCells::textFont()).height())) + 10;
}

/// The two pickers, each with its name, side by side where both fit at their options'
/// width within `widest`, else one above the other: a picker is never narrower than the
/// text it shows, which it would cut rather than shorten.
class PickerRow final : public QWidget {
public:
    static constexpr int spacing = 12;

    PickerRow(QWidget* first, QWidget* second, int widest)
        : first_(first)
        , second_(second)
        , widest_(widest) {
        // There is no layout here: the children are placed by hand, and becoming their parent is
        // what shows them inside this widget and deletes them with it.
        first_->setParent(this);
        second_->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    // With pickers 300 and 350 wide, 300 + 12 + 350 = 662 fits a widest of 720 and the hint is one
    // line. With 400 and 350 the sum is 762, so the hint is 400 wide and two lines high.
    QSize sizeHint() const override {
        const QSize a = first_->sizeHint();
        const QSize b = second_->sizeHint();
        if (sideBySide(a.width() + spacing + b.width()))
            return {a.width() + spacing + b.width(), std::max(a.height(), b.height())};
        return {std::max(a.width(), b.width()), a.height() + spacing + b.height()};
    }
    QSize minimumSizeHint() const override {
        // The narrowest arrangement is the stacked one, so its height goes with its width, which
        // is capped at widest_ however long an option's text is.
        const QSize a = first_->sizeHint();
        const QSize b = second_->sizeHint();
        return {std::min(std::max(a.width(), b.width()), widest_), a.height() + spacing + b.height()};
    }
    bool hasHeightForWidth() const override { return true; }
    // Has to choose by the same test as place, or the height granted by the parent's layout would
    // not match the arrangement drawn in it.
    int heightForWidth(int width) const override {
        const QSize a = first_->sizeHint();
        const QSize b = second_->sizeHint();
        if (sideBySide(a.width() + spacing + b.width(), width))
            return std::max(a.height(), b.height());
        return a.height() + spacing + b.height();
    }

protected:
    bool event(QEvent* event) override {
        // A picker's options changed, and with them its width.
        if (event->type() == QEvent::LayoutRequest) {
            // updateGeometry makes the parent's layout ask for the hints again. If the size comes
            // out unchanged no resize event follows, so the pickers are also placed here.
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    bool sideBySide(int together, std::optional<int> within = std::nullopt) const {
        // widest_ limits the row even when more room is given: pickers needing 740 are stacked in
        // a width of 900 if widest_ is 720.
        return together <= std::min(within.value_or(widest_), widest_);
    }

    void place() {
        const QSize a = first_->sizeHint();
        const QSize b = second_->sizeHint();
        const int room = width();
        if (sideBySide(a.width() + spacing + b.width(), room)) {
            // The taller picker sets the line and the other is centred in it.
            const int line = std::max(a.height(), b.height());
            first_->setGeometry(0, (line - a.height()) / 2, a.width(), a.height());
            second_->setGeometry(a.width() + spacing, (line - b.height()) / 2, b.width(), b.height());
        } else {
            first_->setGeometry(0, 0, std::min(a.width(), room), a.height());
            second_->setGeometry(0, a.height() + spacing, std::min(b.width(), room), b.height());
        }
    }

    QWidget* first_;
    QWidget* second_;
    int widest_;
};

} // namespace

QString ComparisonSection::label(const StorageSnapshot& snapshot, bool toTheSecond) {
    QString label = QString::fromStdString(snapshot.title) + QStringLiteral(" \u00B7 ") +
                    (toTheSecond ? DateFormatting::dateTimeWithSeconds(snapshot.takenAt)
                                 : DateFormatting::dateTime(snapshot.takenAt));
    if (snapshot.source == StorageSnapshot::Source::tracking)
        label += QStringLiteral(" \u00B7 tracking");
    if (!snapshot.isComplete)
        label += QStringLiteral(" \u00B7 partial");
    return label;
}

std::map<std::int64_t, QString> ComparisonSection::labels(const std::vector<StorageSnapshot>& snapshots) {
    std::map<std::int64_t, QString> texts;
    // Counts how many snapshots share each text to the minute. The counts are complete before the
    // second loop rewrites anything, so when two scans share a text both get seconds, not just the
    // later one.
    std::map<QString, int> uses;
    for (const StorageSnapshot& snapshot : snapshots)
        ++uses[texts[snapshot.id] = label(snapshot)];
    for (const StorageSnapshot& snapshot : snapshots)
        if (uses[texts[snapshot.id]] > 1)
            texts[snapshot.id] = label(snapshot, true);
    return texts;
}

QString ComparisonSection::relative(const RawPath& path, const StorageSnapshot& snapshot) {
    // The scope key is read as a path. With the title "Home" and the components "Library" and
    // "Caches" below it the result is "Home › Library › Caches"; with no component below it, the
    // title stands alone.
    RawPath scope(snapshot.scopeKey);
    std::optional<std::vector<std::string_view>> below = scope.relativeComponents(path);
    if (!below)
        return QString::fromStdString(path.displayString());
    QStringList parts{QString::fromStdString(snapshot.title)};
    for (std::string_view component : *below)
        parts << QString::fromStdString(DisplayName::render(component));
    return parts.join(QStringLiteral(" \u203A "));
}

QString ComparisonSection::change(const SnapshotComparison::Row& row, ByteUnitStyle style) {
    if (row.isExact())
        return signedBytes(row.certainChange(), style, ZeroSign::plusMinus);
    Int64Range range = row.changeRange();
    return signedBytes(range.lower, style, ZeroSign::plusMinus) + QStringLiteral(" to ") +
           signedBytes(range.upper, style, ZeroSign::plusMinus);
}

QString ComparisonSection::valueText(const SnapshotComparison::Value& value, ByteUnitStyle style) {
    if (value.kind == SnapshotComparison::Value::Case::recorded)
        return bytes(value.bytes, style);
    return QStringLiteral("< ") + bytes(value.bytes, style);
}

QString ComparisonSection::totalChange(const SnapshotComparison& comparison, ByteUnitStyle style) {
    return text(ActivityTexts::total) + signedBytes(comparison.totalChange(), style, ZeroSign::plusMinus);
}

QString ComparisonSection::totals(const SnapshotComparison& comparison, ByteUnitStyle style) {
    return bytes(comparison.older.allocatedBytes, style) + QStringLiteral(" \u2192 ") +
           bytes(comparison.newer.allocatedBytes, style);
}

std::optional<QString> ComparisonSection::noRowsText(const SnapshotComparison& comparison,
                                                     ByteUnitStyle style) {
    // A total strictly inside the minimum change, in either direction, is answered first, whatever
    // the thresholds are. A total of exactly the minimum goes on to the threshold text.
    const std::int64_t total = comparison.totalChange();
    if (total > -HistoryModel::comparisonMinimumChange && total < HistoryModel::comparisonMinimumChange)
        return text(ActivityTexts::noFolderChanged);
    // Either scan may have left folders out, so the larger threshold is quoted: with 0 and 10 MB
    // the text says 10 MB. When neither is above 0 there is nothing to explain, and showComparison
    // hides the label.
    const std::int64_t threshold = std::max(comparison.older.threshold, comparison.newer.threshold);
    if (threshold <= 0)
        return std::nullopt;
    return text(ActivityTexts::belowThresholdStart) + bytes(threshold, style) +
           text(ActivityTexts::belowThresholdEnd);
}

// The widgets are created without a parent and get one as they are added to the card or to a
// layout below; the row model belongs to the section from the start. The connections come last,
// followed by a first refresh, by which time every member that refresh touches exists.
ComparisonSection::ComparisonSection(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , card_(new TitledCard(text(ActivityTexts::comparisonTitle), text(ActivityTexts::comparisonSubtitle)))
    , message_(new WrappedText(QString(), Typography::font(TextStyle::body), TextColor::secondary()))
    , controls_(new QWidget())
    , newer_(new QComboBox())
    , older_(new QComboBox())
    , result_(new QWidget())
    , totalChange_(new WrappedText(QString(), Typography::font(TextStyle::title3, QFont::DemiBold, true)))
    , totals_(new WrappedText(QString(), Typography::font(TextStyle::body), TextColor::secondary()))
    , caveats_(new QVBoxLayout())
    , table_(new QTableView())
    , rows_(new ComparisonRows(this))
    , noRows_(new WrappedText(text(ActivityTexts::noFolderChanged), Typography::font(TextStyle::body),
                              TextColor::secondary())) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card_->addWidget(message_);

    // The pickers.
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QFont body = Typography::font(TextStyle::body);
    std::vector<QWidget*> named;
    // One width for both names, so that pickers one above the other stand in line.
    int nameWidth = 0;
    for (std::string_view title : {ActivityTexts::newer, ActivityTexts::older})
        nameWidth = std::max(nameWidth,
                             static_cast<int>(std::ceil(QFontMetricsF(body).horizontalAdvance(text(title)))));
    for (auto [title, picker] :
         {std::pair{ActivityTexts::newer, newer_}, std::pair{ActivityTexts::older, older_}}) {
        auto* name = new WrappedText(text(title), body);
        name->setMaximumLines(1);
        name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // One pixel beyond the rounded-up text width, as the name may take only one line.
        name->setFixedWidth(nameWidth + 1);
        // The options' texts decide the width.
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        picker->setMaximumWidth(pickersWidth);
        picker->setAccessibleName(text(title));
        auto* pair = new QHBoxLayout();
        pair->setContentsMargins(0, 0, 0, 0);
        pair->addWidget(name, 0, Qt::AlignVCenter);
        pair->addWidget(picker, 0, Qt::AlignVCenter);
        auto* box = new QWidget();
        box->setLayout(pair);
        named.push_back(box);
    }
    auto* pickerRow = new PickerRow(named[0], named[1], pickersWidth);
    column->addWidget(pickerRow, 0, Qt::AlignLeft);
    // QComboBox emits activated only when the user chooses, so the index set by fillPickers is not
    // sent back to the model as a new pick. The id is read as the qint64 it was stored as.
    connect(newer_, &QComboBox::activated, this,
            [this](int index) { model_.history().setCompareNewer(newer_->itemData(index).value<qint64>()); });
    connect(older_, &QComboBox::activated, this,
            [this](int index) { model_.history().setCompareOlder(older_->itemData(index).value<qint64>()); });

    // The comparison.
    auto* shown = new QVBoxLayout(result_);
    shown->setContentsMargins(0, 0, 0, 0);
    shown->setSpacing(12);
    auto* totals = new QHBoxLayout();
    totals->setSpacing(totalsSpacing);
    totalChange_->setMaximumLines(1);
    totals_->setMaximumLines(1);
    totals->addWidget(totalChange_, 0, Qt::AlignVCenter);
    totals->addWidget(totals_, 1, Qt::AlignVCenter);
    shown->addLayout(totals);
    caveats_->setContentsMargins(0, 0, 0, 0);
    caveats_->setSpacing(4);
    shown->addLayout(caveats_);

    table_->setModel(rows_);
    // Cutting at the left keeps the end of a long path, the folder's own name, in sight.
    table_->setTextElideMode(Qt::ElideLeft);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    TableCells::setUp(*table_, rowHeight(), {});
    new FittedColumns(*table_->horizontalHeader(),
                      {{160, 240, 0},
                       {beforeWidth, beforeWidth, beforeWidth},
                       {afterWidth, afterWidth, afterWidth},
                       {changeWidth, changeWidth, changeWidth}},
                      ComparisonRows::folder);
    shown->addWidget(table_);
    shown->addWidget(noRows_);
    column->addWidget(result_);
    card_->addWidget(controls_);

    HistoryModel& history = model_.history();
    // One pick can lead to more than one of these signals, so refresh must bear repeating: it
    // reads the model's present state and keeps nothing from the last run but the widgets.
    for (auto signal : {&HistoryModel::snapshotsChanged, &HistoryModel::compareNewerChanged,
                        &HistoryModel::compareOlderChanged, &HistoryModel::comparisonChanged})
        connect(&history, signal, this, &ComparisonSection::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &ComparisonSection::refresh);
    refresh();
}

std::vector<QString> ComparisonSection::caveats() const {
    std::vector<QString> shown;
    // Reads the labels on screen, so caveatTexts_ may hold only labels that still exist;
    // showComparison sees to that.
    for (const WrappedText* caveat : caveatTexts_)
        shown.push_back(caveat->text());
    return shown;
}

void ComparisonSection::refresh() {
    const HistoryModel& history = model_.history();
    // The scans comparable with the newer one can include that scan itself, which fillPickers
    // leaves out of the older picker. Hence two are needed for one real choice.
    bool comparable =
        history.snapshots().size() >= 2 && history.comparable(history.compareNewer()).size() >= 2;
    message_->setVisible(!comparable);
    controls_->setVisible(comparable);
    // The old options and rows stay in the hidden controls until the next refresh that finds scans
    // to compare.
    if (!comparable) {
        message_->setText(
            text(history.snapshots().empty() ? ActivityTexts::noScans : ActivityTexts::scanAgain));
        return;
    }
    fillPickers();
    showComparison();
}

void ComparisonSection::fillPickers() {
    const HistoryModel& history = model_.history();
    // One text a snapshot in both pickers, told apart from every other loaded one.
    const std::map<std::int64_t, QString> texts = labels(history.snapshots());
    // An id never equals an empty optional, so a `left` of nullopt leaves every snapshot in.
    auto fill = [&texts](QComboBox& picker, const std::vector<StorageSnapshot>& snapshots,
                         std::optional<std::int64_t> left, std::optional<std::int64_t> chosen) {
        // Clearing, and adding the first item, which QComboBox selects by itself, both change the
        // current index. The signals stay blocked until the real choice is set at the end.
        QSignalBlocker quiet(&picker);
        picker.clear();
        for (const StorageSnapshot& snapshot : snapshots)
            if (snapshot.id != left) {
                // The texts cover the loaded snapshots only; one that is not among them gets its
                // plain label to the minute.
                auto text = texts.find(snapshot.id);
                picker.addItem(text != texts.end() ? text->second : label(snapshot),
                               QVariant::fromValue<qint64>(snapshot.id));
            }
        // A choice that is not among the options shows as none.
        picker.setCurrentIndex(chosen ? picker.findData(QVariant::fromValue<qint64>(*chosen)) : -1);
    };
    // The newer picker offers every loaded scan; the older one depends on the newer pick, so it
    // offers only what is comparable with that, less the pick itself.
    fill(*newer_, history.snapshots(), std::nullopt, history.compareNewer());
    fill(*older_, history.comparable(history.compareNewer()), history.compareNewer(), history.compareOlder());
}

void ComparisonSection::showComparison() {
    const std::optional<SnapshotComparison>& comparison = model_.history().comparison();
    ByteUnitStyle style = model_.unitStyle();
    result_->setVisible(comparison.has_value());
    // Also called without a comparison, which empties the model instead of leaving stale rows
    // behind the hidden result.
    rows_->setComparison(comparison, style);
    // takeAt gives up the layout item but not the widget in it, which is still a child of the
    // result and would stay on screen. So each row's symbol and words are deleted along with their
    // items, then the row itself.
    for (QLayoutItem* item = caveats_->takeAt(0); item; item = caveats_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item;
    }
    // Its pointers went with the widgets above, so it is emptied before the early return, not
    // after it.
    caveatTexts_.clear();
    if (!comparison)
        return;

    totalChange_->setText(totalChange(*comparison, style));
    totals_->setText(totals(*comparison, style));
    for (const std::string& caveat : comparison->caveats) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        QFont caption = Typography::font(TextStyle::caption);
        // The symbol is as high as one caption line and aligned to the top, so it stands beside
        // the first line when the words wrap.
        auto* symbol = new SymbolImage("exclamationmark.triangle", std::ceil(QFontMetricsF(caption).height()),
                                       TextColor::role(PlatformColor::orange));
        auto* words =
            new WrappedText(QString::fromStdString(caveat), caption, TextColor::role(PlatformColor::orange));
        row->addWidget(symbol, 0, Qt::AlignTop);
        row->addWidget(words, 1);
        caveats_->addLayout(row);
        caveatTexts_.push_back(words);
    }

    bool listed = !comparison->rows.empty();
    table_->setVisible(listed);
    // With no rows and no text to explain it, both the table and the label are hidden.
    std::optional<QString> unlisted = listed ? std::nullopt : noRowsText(*comparison, style);
    noRows_->setVisible(unlisted.has_value());
    if (unlisted)
        noRows_->setText(*unlisted);
    // Header, rows and 2 pixels, held between 240 and 420. With a header of 24 and rows of 26, 3
    // rows need 104 and get 240, 12 rows get their 338, and 20 rows need 546, get 420 and scroll.
    int content = table_->horizontalHeader()->sizeHint().height() + rowHeight() * rows_->rowCount() + 2;
    table_->setFixedHeight(std::clamp(content, tableHeight, tableMaximumHeight));
}

} // namespace brevanto
