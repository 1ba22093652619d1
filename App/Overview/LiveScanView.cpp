/*
 * Shows a running scan by reading the application model and writing what it finds into widgets
 * built once. The constructor builds the header first, then the stack of placeholder and list,
 * connects the model's signals to refresh and calls it once. From then on each change takes the
 * same path: refresh sets the title, path and counters, picks the placeholder or the list, brings
 * the selector's tabs in line and hands one root to the table's model. The static functions make
 * the texts and need no widget. The chosen root position is the view's own state, and Stop goes
 * straight to the model.
 */
#include "Overview/LiveScanView.h"

#include "Design/Divider.h"
#include "Design/ElidedLine.h"
#include "Design/Metric.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/ModelTexts.h"
#include "Overview/ActivitySpinner.h"
#include "Overview/LiveEntriesModel.h"
#include "Overview/LiveEntryDelegate.h"
#include "Overview/TableCells.h"
#include "StorageDomain/ByteFormatting.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <vector>

namespace brevanto {

namespace {

/// The widths of the table's columns, in column order.
constexpr std::array<TableCells::ColumnWidth, LiveEntriesModel::columns> columnWidths{{
    {200, 340},
    {90, 110},
    {60, 120, 200},
    {60, 80},
    {80, 100},
}};

// The system's fixed-width font, set to the caption style's size times the interface scale so that
// it grows with the other texts.
QFont pathFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Typography::setPixels(font, Typography::size(TextStyle::caption).pixels * Typography::scale());
    return font;
}

// Passes the length along, so the text is not cut at a zero byte inside it.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// MARK: Rules

QString LiveScanView::title(AppModel::Activity activity, const std::optional<ScanTarget>& selection) {
    // Stopping is tested first, so the target's name disappears as soon as the stop is under way,
    // whatever is selected.
    if (activity == AppModel::Activity::cancelling)
        return QStringLiteral("Stopping\u2026");
    // Stays empty when nothing is selected, or when the selection is neither a volume nor a
    // folder; the title is then "Scanning " followed directly by the ellipsis.
    QString name;
    if (selection) {
        if (const Volume* volume = selection->volumeValue())
            name = fromUtf8(volume->name);
        else if (const RawPath* folder = selection->folderPath())
            name = fromUtf8(DisplayName::render(folder->lastComponent()));
    }
    return QStringLiteral("Scanning ") + name + QStringLiteral("\u2026");
}

QString LiveScanView::pathLine(const std::optional<ScanProgress>& progress) {
    // The record is tested before its path, because the path can be missing even when there is a
    // record, and reading through an empty optional is undefined.
    if (!progress || !progress->currentPath)
        return QStringLiteral(" ");
    return fromUtf8(progress->currentPath->displayString());
}

// Splits the time into parts, lets ICU word them for the locale, and falls back to plain symbols
// at the first ICU error, so the counter has a text in either case.
QString LiveScanView::elapsedText(std::chrono::nanoseconds elapsed, std::string_view localeID) {
    // The cast drops the fraction, so 59.9 seconds count as 59, and a negative time is raised to
    // 0.
    long long total =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    // There is no hour part: 3725 seconds become 62 minutes and 5 seconds.
    long long minutes = total / 60;
    long long seconds = total % 60;

    // Holds a function that creates the ICU unit instead of the unit itself, so nothing is
    // allocated until the formatter is known to work. The symbol is used by the fallback only.
    struct Part {
        long long value;
        icu::MeasureUnit* (*unit)(UErrorCode&);
        const char* symbol;
    };
    std::vector<Part> parts;
    // At 120 seconds only the minute part is added, at 45 only the second part, and at 65 both,
    // minutes first. The list is never empty after these two tests.
    if (minutes > 0)
        parts.push_back({minutes, &icu::MeasureUnit::createMinute, "m"});
    // A time below a second still says something: "0s".
    if (seconds > 0 || parts.empty())
        parts.push_back({seconds, &icu::MeasureUnit::createSecond, "s"});

    // Joins the same parts without ICU: 65 seconds give "1m 5s".
    auto fallback = [&parts] {
        QStringList texts;
        for (const Part& part : parts)
            texts << QString::number(part.value) + QLatin1String(part.symbol);
        return texts.join(QLatin1Char(' '));
    };
    UErrorCode status = U_ZERO_ERROR;
    // The locale name is copied into a string because a string_view need not end in a zero, which
    // icu::Locale expects of its argument.
    icu::MeasureFormat format(icu::Locale(std::string(localeID).c_str()), UMEASFMT_WIDTH_NARROW, status);
    if (U_FAILURE(status))
        return fallback();
    std::vector<icu::Measure> measures;
    measures.reserve(parts.size());
    for (const Part& part : parts) {
        // The create function returns a new unit that the caller owns, and the Measure built from
        // it below takes over that ownership. The status is tested in between, so a Measure is not
        // built from a failed creation.
        icu::MeasureUnit* unit = part.unit(status);
        if (U_FAILURE(status))
            return fallback();
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(part.value)), unit, status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    // Formats all the parts in one call, which leaves their order and the separator between them
    // to the locale. The status also carries any error from building the measures, so the one test
    // after it covers both.
    format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status))
        return fallback();
    // Both string types hold UTF-16, so the units can be read as QChar. QString copies them, which
    // matters because the ICU text ends with this function.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Uses ICU's default locale, whereas countText takes Qt's default one.
QString LiveScanView::elapsedText(std::chrono::nanoseconds elapsed) {
    return elapsedText(elapsed, icu::Locale::getDefault().getName());
}

QString LiveScanView::countText(std::int64_t count) {
    return QLocale().toString(static_cast<qlonglong>(count));
}

// The first count is the number of entries the record carries, the second the root's own entry
// count, which also chooses between "item" and "items". With 50 entries out of 1 the wording would
// still follow the 1.
QString LiveScanView::footnote(const LiveRoot& root) {
    return QStringLiteral(
               "\u2265 marks sizes that are still growing or include unreadable folders. Showing the "
               "largest ") +
           countText(static_cast<std::int64_t>(root.entries.size())) + QStringLiteral(" of ") +
           countText(root.entryCount) + byCount(root.entryCount, " item in ", " items in ") +
           fromUtf8(root.path.displayString()) + QStringLiteral(".");
}

// Choice 3 among two roots gives position 1, and a negative choice gives 0. There must be at least
// one root, since rootCount - 1 would wrap round at zero; refresh returns before calling this when
// the list of roots is empty.
size_t LiveScanView::shownRoot(int rootIndex, size_t rootCount) {
    if (rootIndex < 0)
        return 0;
    return std::min(static_cast<size_t>(rootIndex), rootCount - 1);
}

// MARK: View

LiveScanView::LiveScanView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model) {
    // The header has to be made before the list, because makeList connects to the spinner that
    // makeHeader creates.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Divider());
    content_ = new QStackedWidget();
    content_->addWidget(makePlaceholder());
    content_->addWidget(makeList());
    column->addWidget(content_, 1);

    // These signals share one signature, which lets them stand in one list. Each leads to a full
    // refresh, so no handler has to know which part of the screen its change touches. The first
    // refresh comes last, when the widgets it writes to exist.
    for (auto changed : {&AppModel::progressChanged, &AppModel::activityChanged, &AppModel::selectionChanged,
                         &AppModel::metricChanged, &AppModel::unitStyleChanged})
        connect(&model_, changed, this, &LiveScanView::refresh);
    refresh();
}

LiveScanView::~LiveScanView() = default;

QWidget* LiveScanView::makeHeader() {
    auto* header = new QWidget();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(headerHorizontalInset, headerVerticalInset, headerHorizontalInset,
                            headerVerticalInset);
    row->setSpacing(headerSpacing);

    spinner_ = new ActivitySpinner(ActivitySpinner::smallEdge);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);

    // The title column takes the stretch and the counters take none, so spare width goes to the
    // title and path.
    auto* titles = new QWidget();
    titles->setMinimumWidth(titleMinimumWidth);
    titles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* lines = new QVBoxLayout(titles);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(titleLineGap);
    title_ = new WrappedText(QString(), Typography::font(TextStyle::headline));
    title_->setMaximumLines(1);
    path_ = new ElidedLine(QStringLiteral(" "), pathFont(), TextColor::secondary());
    lines->addWidget(title_);
    lines->addWidget(path_);
    row->addWidget(titles, 1, Qt::AlignVCenter);

    const std::array<QString, 4> labels{QStringLiteral("Files"), QStringLiteral("Folders"),
                                        QStringLiteral("Measured"), QStringLiteral("Elapsed")};
    // The order of the labels is a contract with refresh, which fills the counters by position: 0
    // files, 1 folders, 2 bytes, 3 time.
    for (size_t i = 0; i < labels.size(); ++i) {
        counters_[i] = new Metric(labels[i], QString());
        row->addWidget(counters_[i], 0, Qt::AlignVCenter);
    }

    stop_ = new StyledButton(QStringLiteral("Stop"), SecondaryButtonStyle{});
    // The click changes nothing in the view itself. The title and the button follow when the model
    // reports its new activity.
    connect(stop_, &QAbstractButton::clicked, &model_, &AppModel::cancelScan);
    row->addWidget(stop_, 0, Qt::AlignVCenter);
    return header;
}

QWidget* LiveScanView::makePlaceholder() {
    placeholder_ = new QWidget();
    auto* column = new QVBoxLayout(placeholder_);
    column->addStretch(1);
    // A spinner of its own, separate from the header's; only the header's drives the table.
    column->addWidget(new ActivitySpinner(ActivitySpinner::smallEdge), 0, Qt::AlignHCenter);
    auto* starting = new WrappedText(QStringLiteral("Starting\u2026"), Typography::font(TextStyle::body),
                                     TextColor::secondary());
    starting->setTextAlignment(Qt::AlignHCenter);
    column->addWidget(starting);
    column->addStretch(1);
    return placeholder_;
}

QWidget* LiveScanView::makeList() {
    list_ = new QWidget();
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    selectorRow_ = new QWidget();
    // Starts hidden; refreshSelector shows the row once there are two roots to choose from.
    selectorRow_->hide();
    auto* selectorLayout = new QHBoxLayout(selectorRow_);
    selectorLayout->setContentsMargins(selectorInset, selectorInset, selectorInset, selectorInset);
    selector_ = new QTabBar();
    selector_->setAccessibleName(QStringLiteral("Part"));
    selector_->setDrawBase(false);
    selector_->setExpanding(false);
    selector_->setElideMode(Qt::ElideMiddle);
    selector_->setUsesScrollButtons(true);
    // A tab bar reports -1 when it has no current tab. That is not a choice, so the stored
    // position is left alone.
    connect(selector_, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0)
            return;
        rootIndex_ = index;
        refresh();
    });
    selectorLayout->addWidget(selector_);
    selectorLayout->addStretch(1);
    column->addWidget(selectorRow_);

    entries_ = new LiveEntriesModel(this);
    table_ = new QTableView();
    table_->setModel(entries_);
    // The table does not take ownership of a delegate set on it, so the table is also given as its
    // parent, which deletes it. The step is read from the header's spinner at each painting, which
    // keeps the rows in step with it.
    table_->setItemDelegate(new LiveEntryDelegate([this] { return spinner_->step(); }, table_));
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setSortingEnabled(false);
    TableCells::setUp(*table_, LiveEntryDelegate::rowHeight(), columnWidths);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    // The name column takes the width that the other columns leave.
    header->setSectionResizeMode(LiveEntriesModel::name, QHeaderView::Stretch);
    // The mini spinners of the rows still measuring step with the header's.
    connect(spinner_, &ActivitySpinner::stepped, table_->viewport(), [this] {
        // The position and width are read at each step, since the columns can have changed since
        // the last one. Only the status column is repainted, over the full height of the viewport,
        // so the other cells are not redrawn for the sake of the animation.
        QHeaderView* columns = table_->horizontalHeader();
        int x = columns->sectionViewportPosition(LiveEntriesModel::status);
        table_->viewport()->update(
            QRect(x, 0, columns->sectionSize(LiveEntriesModel::status), table_->viewport()->height()));
    });
    column->addWidget(table_, 1);

    auto* footnoteRow = new QWidget();
    auto* footnoteLayout = new QHBoxLayout(footnoteRow);
    footnoteLayout->setContentsMargins(footnoteHorizontalInset, footnoteVerticalInset,
                                       footnoteHorizontalInset, footnoteVerticalInset);
    footnote_ = new WrappedText(QString(), Typography::font(TextStyle::caption), TextColor::secondary());
    footnoteLayout->addWidget(footnote_, 1);
    column->addWidget(footnoteRow);
    return list_;
}

bool LiveScanView::showsPlaceholder() const {
    return content_->currentWidget() == placeholder_;
}

// Writes the whole screen from the model's present state and may run any number of times. The
// header is updated before the early return, so the title, the counters and Stop stay current
// while the placeholder shows.
void LiveScanView::refresh() {
    const std::optional<ScanProgress>& progress = model_.progress();
    title_->setText(title(model_.activity(), model_.selection()));
    path_->setText(pathLine(progress));

    // Without a record there are no figures, so the counters are hidden rather than left with old
    // values.
    for (Metric* counter : counters_)
        counter->setVisible(progress.has_value());
    if (progress) {
        counters_[0]->setValue(countText(progress->totals.files));
        counters_[1]->setValue(countText(progress->totals.directories));
        // The bytes found so far, allocated whatever the metric on screen.
        counters_[2]->setValue(QString::fromStdString(
            ByteFormatting::string(progress->totals.allocatedBytes, model_.unitStyle())));
        counters_[3]->setValue(elapsedText(progress->elapsed));
    }
    // Disabled while the stop is under way, so it cannot be asked for twice; a later activity
    // change enables the button again.
    stop_->setEnabled(model_.activity() != AppModel::Activity::cancelling);

    // A record may exist before it names a root. Returning here also keeps the indexing below, and
    // shownRoot, from meeting an empty list.
    if (!progress || progress->live.empty()) {
        content_->setCurrentWidget(placeholder_);
        entries_->show(nullptr, model_.metric(), model_.unitStyle());
        return;
    }
    content_->setCurrentWidget(list_);
    // The selector and the table both go through shownRoot with the same choice and the same
    // count, so the highlighted tab is the root whose entries are listed.
    refreshSelector(progress->live);
    const LiveRoot& root = progress->live[shownRoot(rootIndex_, progress->live.size())];
    entries_->show(&root, model_.metric(), model_.unitStyle(),
                   model_.activity() == AppModel::Activity::cancelling);
    footnote_->setText(footnote(root));
}

void LiveScanView::refreshSelector(const std::vector<LiveRoot>& roots) {
    selectorRow_->setVisible(roots.size() >= 2);
    // Tabs come and go with the roots without touching the chosen position: only a
    // person's choice changes it.
    QSignalBlocker blocker(selector_);
    // With the signals blocked, the edits below cannot reach the selector's handler. Adding the
    // first tab or removing the current one would otherwise change the stored choice and call
    // refresh from within refresh.
    int count = static_cast<int>(roots.size());
    // Surplus tabs are taken from the end, so the remaining ones keep their positions and only
    // need their labels set again.
    while (selector_->count() > count)
        selector_->removeTab(selector_->count() - 1);
    for (int i = 0; i < count; ++i) {
        QString label = fromUtf8(roots[static_cast<size_t>(i)].path.displayString());
        if (i < selector_->count())
            selector_->setTabText(i, label);
        else
            selector_->addTab(label);
        selector_->setTabData(i, i);
    }
    // If position 3 was chosen and two roots remain, tab 1 is highlighted while the stored choice
    // stays 3; once four roots are back, tab 3 is current again.
    selector_->setCurrentIndex(static_cast<int>(shownRoot(rootIndex_, roots.size())));
    // A tab bar changed while hidden does not tell its layout that its size changed.
    selector_->updateGeometry();
}

// Fills the background only; the child widgets paint themselves on top of it.
void LiveScanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.color());
}

} // namespace brevanto
