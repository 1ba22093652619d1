/*
 * Shows the finished jobs as a column of rows beside the receipt of the picked one. A press or a
 * keyboard move goes to pick(), which only hands the job's id to the cleanup model; the model's
 * signal then brings control back to refreshDetail(), which sets the list, the detail and the
 * scroll position from the model. The list's own selection therefore follows the pick and never
 * decides it. JobDelegate measures and paints the rows, wrapping each subtitle through
 * CleanupHistoryView::subtitleLines() for both.
 */
#include "Cleanup/CleanupHistoryView.h"

#include "Cleanup/CleanupListView.h"
#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Cleanup/HistoryJobsModel.h"
#include "Cleanup/ReceiptView.h"
#include "Design/Banner.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/PageTitle.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace brevanto {

namespace {

// A job row: a plain button across the list, 8 inside it left and right and 5 above and
// below, 2 between its lines and 2 between rows; the list has 8 around its rows.
constexpr double listInset = 8;
constexpr double rowInsetX = 8;
constexpr double rowInsetY = 5;
constexpr double lineGap = 2;
// Counted in each row's height and left unpainted at its bottom, so the list itself needs no
// spacing.
constexpr double rowGap = 2;
constexpr double pickedOpacity = 0.25;
constexpr double pickedRadius = 6;

QFont titleFont() {
    return Typography::font(TextStyle::body);
}

// The wrap, the row height and the painting all take the subtitle's font from here; with different
// fonts, lines could overrun the width or height kept for them.
QFont subtitleFont() {
    return Typography::font(TextStyle::caption);
}

/// The column of jobs, laid out in batches so that a long history keeps the window
/// responsive. A row reached with the keyboard is picked, as a pressed one
/// is; the list taking the keyboard picks nothing.
class JobList final : public QListView {
public:
    // Called after a key press has moved the current row to a valid one; may be left empty.
    std::function<void(const QModelIndex&)> onKeyboardMove;

    explicit JobList(QWidget* parent)
        : QListView(parent) {
        setFrameShape(QFrame::NoFrame);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLayoutMode(QListView::Batched);
        setBatchSize(200);
        // These margins lie outside the viewport, so they stay in place while the rows scroll. The
        // insets left and right belong to the delegate's drawing instead.
        setViewportMargins(0, static_cast<int>(listInset), 0, static_cast<int>(listInset));
        verticalScrollBar()->setSingleStep(24);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }

protected:
    // The delegate derives row heights from the viewport's width, so a resize makes the heights
    // already laid out stale. The new layout waits for the event loop, so several resizes in a row
    // can share one.
    void resizeEvent(QResizeEvent* event) override {
        QListView::resizeEvent(event);
        // A subtitle may wrap differently at the new width.
        scheduleDelayedItemsLayout();
    }

    // Compares the current row before and after the base class has handled the key, so Up on the
    // first row reports nothing. Since only key presses are watched, refreshDetail() can move the
    // current row without setting off another pick.
    void keyPressEvent(QKeyEvent* event) override {
        const QModelIndex before = currentIndex();
        QListView::keyPressEvent(event);
        if (currentIndex() != before && currentIndex().isValid() && onKeyboardMove)
            onKeyboardMove(currentIndex());
    }
};

/// The jobs beside the detail, the handle between them drawn as the page's dividers are.
class DividedSplitter final : public QSplitter {
public:
    explicit DividedSplitter(QWidget* parent)
        : QSplitter(Qt::Horizontal, parent) {}

protected:
    // QSplitter calls this as widgets are added, after construction, so the override takes effect.
    // The handle is one pixel wide here, and filling it whole gives the hairline.
    QSplitterHandle* createHandle() override { return new Handle(orientation(), this); }

private:
    class Handle final : public QSplitterHandle {
    public:
        using QSplitterHandle::QSplitterHandle;

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::hairline.color()); }
    };
};

// Measures and paints a job's row. Both use wrappedSubtitle(), so the height reserved always fits
// the lines drawn. The list is also the delegate's parent, and its viewport supplies the width.
class JobDelegate final : public QStyledItemDelegate {
public:
    explicit JobDelegate(QListView& list)
        : QStyledItemDelegate(&list)
        , list_(list) {}

    /// The subtitle wraps where the column is too narrow for it, between its parts.
    static constexpr int subtitleLines = 3;

    // The width left for text: a viewport of 220 gives 220 - 16 - 16 = 188. It is held at 1 or
    // more, so a list not yet given a size never asks for a wrap at zero or negative width.
    double textWidth() const {
        return std::max(1.0, list_.viewport()->width() - 2 * listInset - 2 * rowInsetX);
    }

    std::vector<QString> wrappedSubtitle(const QModelIndex& index) const {
        return CleanupHistoryView::subtitleLines(index.data(HistoryJobsModel::subtitleRole).toString(),
                                                 textWidth(), subtitleLines);
    }

    // The height adds up what paint() steps through. With a title 16 high and two subtitle lines
    // of 13 it is 5 + 16 + 2 + 26 + 5 + 2 = 56. An empty subtitle still reserves one line, and
    // rounding up keeps a fraction of a pixel from being cut off.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const double lines = static_cast<double>(std::max<std::size_t>(1, wrappedSubtitle(index).size()));
        const double height = rowInsetY + QFontMetricsF(titleFont()).height() + lineGap +
                              lines * QFontMetricsF(subtitleFont()).height() + rowInsetY + rowGap;
        return {list_.viewport()->width(), static_cast<int>(std::ceil(height))};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Leaves the gap to the next row out at the bottom, so the tints of neighbouring rows
        // never touch.
        const QRectF button = QRectF(option.rect).adjusted(listInset, 0, -listInset, -rowGap);
        // The tint follows the model's pick, not the view's selection state in the option.
        const bool picked = index.data(HistoryJobsModel::pickedRole).toBool();
        if (picked) {
            QPainterPath shape;
            shape.addRoundedRect(button, pickedRadius, pickedRadius);
            painter->fillPath(shape, Theme::accent.color(pickedOpacity));
        }
        // In a row 220 wide the button runs from 8 to 212 and the text from 16 to 204, the same
        // 188 that textWidth() wraps at. A change to one must be made to the other.
        const QRectF text = button.adjusted(rowInsetX, rowInsetY, -rowInsetX, -rowInsetY);
        const QFont title = titleFont();
        const QFontMetricsF titleMetrics(title);
        painter->setFont(title);
        painter->setPen(Foreground::primary());
        // Text drawn at a point stands on its baseline, hence the ascent added to the top.
        painter->drawText(QPointF(text.left(), text.top() + titleMetrics.ascent()),
                          titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        const QFont subtitle = subtitleFont();
        const QFontMetricsF subtitleMetrics(subtitle);
        painter->setFont(subtitle);
        painter->setPen(picked ? Foreground::primary() : Foreground::secondary());
        double baseline = text.top() + titleMetrics.height() + lineGap + subtitleMetrics.ascent();
        for (const QString& line : wrappedSubtitle(index)) {
            painter->drawText(QPointF(text.left(), baseline), line);
            baseline += subtitleMetrics.height();
        }
        painter->restore();
        // Drawn after restore(), so it starts from the painter's original state. paintFocus()
        // insets its frame by 4 at each side; the rectangle passed begins at 4, which puts the
        // frame at 8, on the button's edge.
        if (option.state.testFlag(QStyle::State_HasFocus) && list_.hasFocus())
            CleanupListView::paintFocus(
                *painter, QRectF(option.rect).adjusted(listInset - 4, 0, 4 - listInset, -rowGap));
    }

private:
    QListView& list_;
};

QString shown(std::string_view text) {
    return CleanupViewTexts::shown(text);
}

} // namespace

// Wraps with no-break spaces everywhere except after a middle dot, which leaves those as the only
// spaces to break at. When only the first part fits, "Dec 29, 2026, 6:22 AM · 3 moved" breaks
// after the dot, with "3 moved" on the second line.
std::vector<QString> CleanupHistoryView::subtitleLines(const QString& subtitle, double width,
                                                       int maximumLines) {
    // Each part ("Dec 29, 2026, 6:22 AM", "3 moved") held together, so that a line breaks
    // only after a middle dot.
    const QString separator = QStringLiteral(" \u00B7 ");
    QStringList parts = subtitle.split(separator);
    for (QString& part : parts)
        part.replace(QLatin1Char(' '), QChar::Nbsp);
    // No break before the dot either: a line never starts with one.
    const QString heldSeparator = QString(QChar::Nbsp) + QStringLiteral("\u00B7 ");
    // The no-break spaces serve the wrap alone, so each line gets ordinary spaces back, including
    // where the subtitle itself had a no-break one.
    std::vector<QString> lines;
    for (const WrappedText::Line& line :
         WrappedText::wrap(parts.join(heldSeparator), subtitleFont(), width, maximumLines))
        lines.push_back(QString(line.text).replace(QChar::Nbsp, QLatin1Char(' ')));
    return lines;
}

CleanupHistoryView::CleanupHistoryView(const AppModel& app, CleanupModel& cleanup, QWidget* parent)
    : QWidget(parent)
    , cleanup_(cleanup) {
    setObjectName(QStringLiteral("cleanup.history"));
    setAccessibleName(QStringLiteral("cleanup.history"));
    PageTitle::set(*this, shown(CleanupViewTexts::historyTitle), {});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header_ = new QVBoxLayout(header);
    header_->setContentsMargins(16, 16, 16, 16);
    header_->setSpacing(4);
    title_ = new WrappedText(shown(CleanupViewTexts::historyTitle),
                             Typography::font(TextStyle::title2, QFont::Bold), TextColor::primary(), header);
    header_->addWidget(title_);
    description_ = new WrappedText(shown(CleanupViewTexts::historyDescription),
                                   Typography::font(TextStyle::callout), TextColor::secondary(), header);
    description_->setMaximumLines(3);
    header_->addWidget(description_);
    column->addWidget(header);
    column->addWidget(new Divider(this));

    body_ = new QStackedWidget(this);
    noCleanups_ = new EmptyState("clock.arrow.circlepath", shown(CleanupViewTexts::noCleanupsTitle),
                                 shown(CleanupViewTexts::noCleanupsMessage), nullptr, body_);
    body_->addWidget(noCleanups_);

    splitter_ = new DividedSplitter(body_);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    auto* jobs = new JobList(splitter_);
    // The local pointer keeps the JobList type, which onKeyboardMove below needs; the member is a
    // plain QListView.
    jobs_ = jobs;
    jobs_->setObjectName(QStringLiteral("cleanup.historyJobs"));
    jobs_->setAccessibleName(shown(CleanupViewTexts::historyTitle));
    rows_ = new HistoryJobsModel(cleanup_, jobs_);
    jobs_->setItemDelegate(new JobDelegate(*jobs_));
    // Setting the model also creates the selection model that refreshDetail() uses, so this must
    // come before the first refresh.
    jobs_->setModel(rows_);
    jobs_->setMinimumWidth(160);
    splitter_->addWidget(jobs_);

    detail_ = new QStackedWidget(splitter_);
    detail_->setMinimumWidth(detailMinimumWidth);
    receipt_ = new ReceiptView(app, cleanup_, detail_);
    detail_->addWidget(receipt_);
    selectPrompt_ = new EmptyState("list.bullet.rectangle", shown(CleanupViewTexts::selectCleanupTitle), {},
                                   nullptr, detail_);
    selectPrompt_->messageText()->hide();
    detail_->addWidget(selectPrompt_);
    splitter_->addWidget(detail_);
    // Width gained by the window goes to the detail; the list keeps its own.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({listWidth, 10'000});
    body_->addWidget(splitter_);
    column->addWidget(body_, 1);

    // A row pressed, or reached with the keyboard, is the pick; pressing the picked row
    // again keeps it.
    connect(jobs_, &QAbstractItemView::clicked, this, &CleanupHistoryView::pick);
    jobs->onKeyboardMove = [this](const QModelIndex& current) { pick(current); };
    connect(&cleanup_, &CleanupModelInterface::historyMessageChanged, this,
            &CleanupHistoryView::refreshBanner);
    connect(&cleanup_, &CleanupModelInterface::receiptsChanged, this, &CleanupHistoryView::refreshBody);
    connect(&cleanup_, &CleanupModel::selectedReceiptChanged, this, &CleanupHistoryView::refreshDetail);
    // The signals tell only of later changes, so the state the model already has is read once
    // here. refreshBody() also refreshes the detail.
    refreshBanner();
    refreshBody();
}

QWidget* CleanupHistoryView::body() const {
    return body_->currentWidget();
}

QWidget* CleanupHistoryView::detail() const {
    return detail_->currentWidget();
}

void CleanupHistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing waits for it: the page follows the model's jobs as they come.
    cleanup_.loadHistory();
}

// Changes nothing on the page itself: the list and the detail follow through
// selectedReceiptChanged. An invalid index, or a row without a receipt, leaves the pick as it is.
void CleanupHistoryView::pick(const QModelIndex& index) {
    if (const CleanupReceipt* job = index.isValid() ? rows_->receipt(index.row()) : nullptr)
        cleanup_.setSelectedReceipt(job->id);
}

void CleanupHistoryView::refreshBanner() {
    if (banner_) {
        // Dismissing the banner can lead here while its own callback is still running, so it is
        // hidden at once and deleted later from the event loop.
        banner_->hide();
        banner_->deleteLater();
        banner_ = nullptr;
    }
    const std::optional<QString> message = cleanup_.historyMessage();
    if (!message)
        return;
    // The header widget is not kept as a member and is reached as the title's parent.
    banner_ = new Banner(
        Banner::Kind::info, *message, std::nullopt,
        [cleanup = &cleanup_] { cleanup->dismissHistoryMessage(); }, title_->parentWidget());
    header_->addWidget(banner_);
}

void CleanupHistoryView::refreshBody() {
    body_->setCurrentWidget(cleanup_.receipts().empty() ? static_cast<QWidget*>(noCleanups_) : splitter_);
    // Runs even when no jobs are left, so that the receipt view lets go of a receipt from the old
    // list.
    refreshDetail();
}

// Brings the receipt, the list's selection and the scroll position in line with the model's pick.
// None of this calls pick() again, which listens to clicks and key presses and not to selection
// changes.
void CleanupHistoryView::refreshDetail() {
    const std::optional<int> picked = rows_->pickedRow();
    const CleanupReceipt* job = picked ? rows_->receipt(*picked) : nullptr;
    // The receipt shown is the model's own, which stays where it is until the jobs next
    // change; then this is called again before the old list goes.
    receipt_->setReceipt(job);
    detail_->setCurrentWidget(job ? static_cast<QWidget*>(receipt_) : selectPrompt_);
    QItemSelectionModel* selection = jobs_->selectionModel();
    if (picked) {
        const QModelIndex row = rows_->index(*picked);
        selection->select(row, QItemSelectionModel::ClearAndSelect);
        // Moves the row that the arrow keys start from; NoUpdate leaves the selection just made
        // alone.
        if (jobs_->currentIndex() != row)
            selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        jobs_->scrollTo(row);
    } else {
        // Only the selection goes; the current row stays, so the arrow keys carry on from there.
        selection->clearSelection();
    }
}

} // namespace brevanto
