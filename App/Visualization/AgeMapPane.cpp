/*
 * Shows the age figures as a scrolling column of cards: bars for the age bands, a grid of months
 * and a list of big files. The constructor builds the widgets once, and refresh then runs on each
 * change of the model to decide which of them show and what they say. The grid and the list paint
 * themselves and read the model through a reference to the pane. Their cell and row rectangles
 * serve both the painting and the lookups the pane offers in its own coordinates.
 */
#include "Visualization/AgeMapPane.h"

#include "Design/Appearance.h"
#include "Design/Card.h"
#include "Design/Icons.h"
#include "Design/SectionLabel.h"
#include "Design/SizeBar.h"
#include "Design/SkeletonRow.h"
#include "Design/StatRow.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerModel.h"
#include "Model/AppModel.h"
#include "Visualization/ExploreColors.h"
#include "Visualization/NodeRowList.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace brevanto {

namespace {

constexpr int inset = 16;
constexpr double gridGap = 4;
constexpr double cellHeight = 22;
constexpr double cellRadius = 3;
constexpr double rowInsetY = 3;
constexpr double partGap = 12;
constexpr double iconEdge = 14;

/// The accent at `opacity`, as a colour role a design component keeps.
DynamicColor accentAt(double opacity) {
    // Puts the opacity in the top byte and keeps only the red, green and blue of the accent, for
    // the light and the dark variant alike. An opacity of 0.5 gives 127.5, rounded to 128, which
    // is 0x80.
    const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)) << 24;
    return {alpha | (Theme::accent.light & 0xFFFFFFu), alpha | (Theme::accent.dark & 0xFFFFFFu)};
}

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

/// The month grid: a header of month letters, then one row per year of twelve cells.
class AgeHeatGrid final : public QWidget {
public:
    explicit AgeHeatGrid(AgeMapPane& pane)
        : pane_(pane) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Each year row takes a gap and a cell, 4 + 22 = 26, so six rows need 156 below the
        // header. Rounding up keeps the last row from being cut.
        setFixedHeight(
            static_cast<int>(std::ceil(headerHeight() + AgeMapModel::yearsShown * (gridGap + cellHeight))));
        setMouseTracking(true);
    }

    static double headerHeight() { return QFontMetricsF(Typography::font(TextStyle::caption2)).height(); }
    // Measured from four zeros, so the width of the column does not depend on which years are
    // shown.
    double yearWidth() const {
        return QFontMetricsF(Typography::font(TextStyle::caption, true))
            .horizontalAdvance(QStringLiteral("0000"));
    }
    // Of the twelve gaps, one follows the year column and eleven lie between months. With a width
    // of 400 and a year column of 28, a cell gets (400 - 28 - 48) / 12 = 27. The minimum of 1
    // keeps the width positive when the widget is very narrow.
    double cellWidth() const { return std::max((width() - yearWidth() - 12 * gridGap) / 12, 1.0); }

    /// The cell of row `row` (0 the oldest year) and month 1 to 12.
    QRectF cell(int row, int month) const {
        // Months count from 1 and rows from 0. Month 1 therefore starts one gap after the year
        // column, and row 2 starts 4 + 2 × 26 = 56 below the header.
        const double x = yearWidth() + gridGap + (month - 1) * (cellWidth() + gridGap);
        const double y = headerHeight() + gridGap + row * (cellHeight + gridGap);
        return QRectF(x, y, cellWidth(), cellHeight);
    }

    // A month the histogram has no entry for counts as 0, and so does every month while there is
    // no histogram.
    std::int64_t bytes(int year, int month) const {
        const auto& histogram = pane_.model_.histogram();
        if (!histogram)
            return 0;
        auto found = histogram->months.find({year, month});
        return found == histogram->months.end() ? 0 : found->second;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto years = pane_.model_.years();
        // The scale comes from all months in the histogram, not just those in the grid, so a
        // busier month outside the years shown makes every cell here paler.
        const std::int64_t scale =
            pane_.model_.histogram() ? AgeMapModel::scaleOf(pane_.model_.histogram()->months) : 1;
        painter.setPen(Foreground::secondary());
        painter.setFont(Typography::font(TextStyle::caption2));
        for (int month = 1; month <= 12; ++month) {
            // Row 0 is used only for its left edge and width, which puts each letter over its
            // column.
            const QRectF column = cell(0, month);
            painter.drawText(QRectF(column.left(), 0, column.width(), headerHeight()), Qt::AlignCenter,
                             AgeMapModel::monthLetter(month));
        }
        painter.setFont(Typography::font(TextStyle::caption, true));
        for (int row = 0; row < AgeMapModel::yearsShown; ++row) {
            const int year = years[static_cast<size_t>(row)];
            const QRectF first = cell(row, 1);
            painter.setPen(Foreground::secondary());
            painter.drawText(QRectF(0, first.top(), yearWidth(), first.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, QString::number(year));
            for (int month = 1; month <= 12; ++month) {
                const std::int64_t value = bytes(year, month);
                QPainterPath shape;
                shape.addRoundedRect(cell(row, month), cellRadius, cellRadius);
                // Zero needs a colour of its own: heatOpacity would give it 0.15, and an empty
                // month would look like one with a few bytes.
                painter.fillPath(shape, value == 0
                                            ? Theme::track.color()
                                            : Theme::accent.color(AgeMapModel::heatOpacity(value, scale)));
            }
        }
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const auto years = pane_.model_.years();
            // The cells are painted, not widgets, so the one under the pointer is found by testing
            // the same rectangles that paintEvent fills.
            for (int row = 0; row < AgeMapModel::yearsShown; ++row)
                for (int month = 1; month <= 12; ++month)
                    if (cell(row, month).contains(help->pos())) {
                        QToolTip::showText(help->globalPos(),
                                           pane_.cellToolTip(years[static_cast<size_t>(row)], month), this);
                        return true;
                    }
            // The header, the year column and the gaps belong to no cell, so a tip left from a
            // cell is taken away there.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        return QWidget::event(event);
    }

private:
    AgeMapPane& pane_;
};

/// The big untouched files: a row each with the file's name, its date and its size.
class UntouchedList final : public NodeRowList {
public:
    explicit UntouchedList(AgeMapPane& pane)
        : NodeRowList(pane.app_, pane.explorer_, pane)
        , pane_(pane) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    static QFont nameFont() { return Typography::font(TextStyle::body); }
    static QFont detailFont() { return Typography::font(TextStyle::caption); }
    static QFont sizeFont() { return Typography::font(TextStyle::body, true); }

    // Row heights differ, so the top of each row is summed up once here. Painting and rowRect
    // index tops_ and rows_ together, which is why both must be replaced in the same call. An
    // empty list gets a height of 0.
    void setRows(std::vector<FileNode> rows) {
        rows_ = std::move(rows);
        tops_.clear();
        double y = 0;
        for (const FileNode& node : rows_) {
            tops_.push_back(y);
            y += rowHeight(node);
        }
        setFixedHeight(static_cast<int>(std::ceil(y)));
        update();
    }
    static double rowHeight(const FileNode& node) {
        // With a name line of 16 and a detail line of 13, a row without a date is 2 × 3 + 16 = 22
        // high, and one with a date 22 + 1 + 13 = 36.
        double height = 2 * rowInsetY + QFontMetricsF(nameFont()).height();
        if (node.modificationTime)
            height += 1 + QFontMetricsF(detailFont()).height();
        return height;
    }
    QRect rowRect(size_t index) const override {
        // An index past the end gives an empty rectangle. Otherwise the result is widened to whole
        // pixels, so neighbouring rows can overlap by one.
        if (index >= rows_.size())
            return {};
        return QRectF(0, tops_[index], width(), rowHeight(rows_[index])).toAlignedRect();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto selection = explorer_.selection();
        for (size_t i = 0; i < rows_.size(); ++i) {
            const FileNode& node = rows_[i];
            const QRectF row(0, tops_[i], width(), rowHeight(node));
            // Selection goes by node id rather than by row index, so it still marks the right file
            // after the rows are replaced.
            if (selection.contains(node.id)) {
                QPainterPath background;
                background.addRoundedRect(row, 6, 6);
                painter.fillPath(background, Theme::accent.color(0.12));
            }
            // The selection background fills the whole row, while the icon and the texts stay 3
            // inside it at the top and the bottom.
            const QRectF inner = row.adjusted(0, rowInsetY, 0, -rowInsetY);
            Icons::paint(painter, QRectF(inner.left(), inner.center().y() - iconEdge / 2, iconEdge, iconEdge),
                         "doc", Foreground::secondary());
            const QString size = pane_.model_.bytesText(pane_.model_.size(node));
            const QFontMetricsF sizeMetrics(sizeFont());
            // The size is measured first because it is shown in full, and the name gets what
            // remains. In a row 300 wide with a size text of 60, the texts start at 14 + 12 = 26
            // and the name gets 300 - 60 - 12 - 26 = 202. A row too narrow for both leaves the
            // name 0, never a negative width.
            const double sizeWidth = sizeMetrics.horizontalAdvance(size);
            const double left = inner.left() + iconEdge + partGap;
            const double textWidth = std::max(inner.right() - sizeWidth - partGap - left, 0.0);
            const QFontMetricsF nameMetrics(nameFont());
            painter.setFont(nameFont());
            painter.setPen(Foreground::primary());
            painter.drawText(
                QRectF(left, inner.top(), textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(QString::fromStdString(node.displayName), Qt::ElideMiddle, textWidth));
            // The second line depends on the modification time, just as rowHeight does, so a row
            // has room for it exactly when it is drawn.
            if (auto changed = AgeMapModel::changedText(node)) {
                painter.setFont(detailFont());
                painter.setPen(Foreground::secondary());
                painter.drawText(QRectF(left, inner.top() + nameMetrics.height() + 1, textWidth,
                                        QFontMetricsF(detailFont()).height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, *changed);
            }
            painter.setFont(sizeFont());
            painter.setPen(Foreground::primary());
            painter.drawText(QRectF(inner.right() - sizeWidth, inner.top(), sizeWidth, inner.height()),
                             Qt::AlignRight | Qt::AlignVCenter, size);
        }
    }

private:
    AgeMapPane& pane_;
    std::vector<double> tops_;
};

AgeMapPane::AgeMapPane(AppModel& app, ExplorerModel& explorer, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , explorer_(explorer)
    , model_(app, explorer, std::move(clock)) {
    setObjectName(QStringLiteral("explorer.ageMap"));
    setAccessibleName(text(ExplorerModel::title(ExplorerModel::Mode::ageMap)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so bars, cells and names adapt to the pane
    // and no sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(inset);
    scroll->setWidget(content);
    // These two calls must come after setWidget, which turns the content's background filling on.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    for (SkeletonRow*& skeleton : skeletons_) {
        skeleton = new SkeletonRow(content);
        column->addWidget(skeleton);
    }

    bandsCard_ = new Card(16, false, content);
    bandsLabel_ = new SectionLabel(QStringLiteral("Last changed"), model_.bandsTrailing(), bandsCard_);
    bandsCard_->addWidget(bandsLabel_);
    auto* bands = new QVBoxLayout;
    bands->setSpacing(8);
    // The index i ties together a band, its shade, its bar and its value, and refresh relies on
    // the same order. The fixed widths of title and value make the bars of all rows start and end
    // in line.
    for (size_t i = 0; i < AgeHistogram::allBands.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(static_cast<int>(partGap));
        auto* title = new WrappedText(text(AgeHistogram::title(AgeHistogram::allBands[i])),
                                      Typography::font(TextStyle::callout), TextColor::primary(), bandsCard_);
        title->setMaximumLines(1);
        title->setFixedWidth(110);
        row->addWidget(title, 0, Qt::AlignVCenter);
        bandBars_[i] = new SizeBar(std::nullopt, accentAt(ageShades[i].opacity), 10, bandsCard_);
        bandBars_[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(bandBars_[i], 1, Qt::AlignVCenter);
        bandValues_[i] = new WrappedText(QString(), Typography::font(TextStyle::callout, true),
                                         TextColor::primary(), bandsCard_);
        bandValues_[i]->setMaximumLines(1);
        bandValues_[i]->setTextAlignment(Qt::AlignRight);
        bandValues_[i]->setFixedWidth(90);
        row->addWidget(bandValues_[i], 0, Qt::AlignVCenter);
        bands->addLayout(row);
    }
    bandsCard_->addLayout(bands);
    undated_ = new StatRow(QStringLiteral("No usable date"), QString(), std::nullopt, bandsCard_);
    bandsCard_->addWidget(undated_);
    column->addWidget(bandsCard_);

    monthCard_ = new Card(16, false, content);
    monthCard_->addWidget(new SectionLabel(QStringLiteral("By month"), std::nullopt, monthCard_));
    grid_ = new AgeHeatGrid(*this);
    monthCard_->addWidget(grid_);
    column->addWidget(monthCard_);

    untouchedCard_ = new Card(16, false, content);
    untouchedLabel_ = new SectionLabel(QStringLiteral("Big and untouched"), std::nullopt, untouchedCard_);
    untouchedCard_->addWidget(untouchedLabel_);
    auto* note = new WrappedText(AgeMapModel::untouchedNote, Typography::font(TextStyle::callout),
                                 TextColor::secondary(), untouchedCard_);
    note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    untouchedCard_->addWidget(note);
    noneFound_ = new WrappedText(AgeMapModel::noneFound, Typography::font(TextStyle::callout),
                                 TextColor::secondary(), untouchedCard_);
    untouchedCard_->addWidget(noneFound_);
    list_ = new UntouchedList(*this);
    untouchedCard_->addWidget(list_);
    column->addWidget(untouchedCard_);
    // Takes up spare height at the bottom, so the cards stay together at the top of a tall pane.
    column->addStretch(1);

    connect(&model_, &AgeMapModel::changed, this, &AgeMapPane::refresh);
    // A new selection changes only the row backgrounds, so the list is repainted without a full
    // refresh.
    connect(&explorer_, &ExplorerModel::selectionChanged, list_, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // The model began its first load in its own constructor, before the connection above existed,
    // so the initial state has to be applied by hand.
    refresh();
}

AgeMapPane::~AgeMapPane() = default;

QMenu* AgeMapPane::lastMenu() const {
    return list_->lastMenu();
}

const std::vector<FileNode>& AgeMapPane::untouchedRows() const {
    return list_->rows();
}

// Moves the row from the list's coordinates to the pane's. An index past the end gives a rectangle
// of zero size.
QRect AgeMapPane::untouchedRowRect(size_t index) const {
    const QRect row = list_->rowRect(index);
    return QRect(list_->mapTo(this, row.topLeft()), row.size());
}

std::optional<QString> AgeMapPane::untouchedDetail(size_t index) const {
    if (index >= list_->rows().size())
        return std::nullopt;
    return AgeMapModel::changedText(list_->rows()[index]);
}

// Gives an empty rectangle for a year outside the grid or while the month card is hidden. isHidden
// asks about the card's own state, so the answer does not depend on the pane being on screen. The
// month is not checked and has to be 1 to 12.
QRectF AgeMapPane::cellRect(int year, int month) const {
    if (monthCard_->isHidden())
        return {};
    const auto years = model_.years();
    for (int row = 0; row < AgeMapModel::yearsShown; ++row)
        if (years[static_cast<size_t>(row)] == year)
            return grid_->cell(row, month).translated(QPointF(grid_->mapTo(this, QPoint(0, 0))));
    return {};
}

QString AgeMapPane::cellToolTip(int year, int month) const {
    return AgeMapModel::cellToolTip(year, month, grid_->bytes(year, month), app_.unitStyle());
}

// Brings every card in line with the model, and is cheap to repeat because it loads nothing. The
// card of untouched files stays visible throughout, and during a reload its list keeps the rows of
// the previous answer.
void AgeMapPane::refresh() {
    const bool loading = model_.loading();
    for (SkeletonRow* skeleton : skeletons_)
        skeleton->setVisible(loading);
    // While loading, the model still holds the figures of the previous folder; hiding both cards
    // keeps those from appearing under the new folder's name.
    const bool histogram = !loading && model_.showsHistogram();
    bandsCard_->setVisible(histogram);
    monthCard_->setVisible(histogram);
    if (histogram) {
        const AgeHistogram& ages = *model_.histogram();
        // Bars are measured against the largest band, not the total: bands of 50 and 200 bytes
        // fill 0.25 and 1.0. The scale is at least 1, so bands that are all empty cause no
        // division by zero.
        const std::int64_t scale = AgeMapModel::scaleOf(ages.bands);
        bandsLabel_->setTrailing(model_.bandsTrailing());
        for (size_t i = 0; i < AgeHistogram::allBands.size(); ++i) {
            auto found = ages.bands.find(AgeHistogram::allBands[i]);
            const std::int64_t bytes = found == ages.bands.end() ? 0 : found->second;
            bandBars_[i]->setFraction(static_cast<double>(bytes) / static_cast<double>(scale));
            bandValues_[i]->setText(model_.bytesText(bytes));
        }
        undated_->setVisible(ages.undatedBytes >= 1);
        undated_->setValue(model_.bytesText(ages.undatedBytes));
        // The grid keeps no figures of its own and reads the model as it paints, so a repaint is
        // enough.
        grid_->update();
    }
    untouchedLabel_->setTrailing(model_.untouchedTrailing());
    // An empty list means nothing was found only once the load has finished.
    noneFound_->setVisible(!loading && model_.untouched().empty());
    // Runs on a change of metric or unit style too, because setRows also repaints the list and the
    // size texts are made while painting.
    list_->setRows(model_.untouched());
}

} // namespace brevanto
