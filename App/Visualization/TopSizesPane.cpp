/*
 * Shows ranked rows with size bars under a row of scope buttons. A button click sets the scope in
 * the model, and the model's change signal leads back to `refresh`, which brings the buttons, the
 * spinner and the list in line with the model's state. The list keeps its own copy of the rows and
 * paints them by arithmetic on a fixed row height, so painting and the rectangles given to callers
 * rest on the same geometry. Selection and appearance changes only repaint the list.
 */
#include "Visualization/TopSizesPane.h"

#include "Design/Appearance.h"
#include "Design/Icons.h"
#include "Design/SegmentButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"
#include "Explorer/ExplorerModel.h"
#include "Model/AppModel.h"
#include "Visualization/NodeRowList.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevanto {

namespace {

constexpr int inset = 12;
constexpr double segmentLineGap = 4;
constexpr int rowGap = 2;
constexpr double rowInsetX = 8;
constexpr double rowInsetY = 6;
constexpr double partGap = 12;
constexpr double rankWidth = 24;
constexpr double iconWidth = 16;
constexpr double sizeWidth = 90;
constexpr double lineGap = 3;
constexpr double barHeight = 8;
constexpr double barRadius = 3;

QFont nameFont() {
    return Typography::font(TextStyle::body);
}
QFont rankFont() {
    return Typography::font(TextStyle::caption, true);
}
QFont sizeFont() {
    return Typography::font(TextStyle::body, QFont::Medium, true);
}

/// Where the parts of one row lie, in the row's own coordinates.
struct RowGeometry {
    QRectF rank, icon, name, bar, size;

    // Places rank and icon from the left and the size from the right; name and bar share what
    // remains between. At width 400 the rank spans 8 to 32, the icon 44 to 60, the size starts at
    // 302, and the column runs from 72 to 290. At height 40 the name is 17 high and the bar lies
    // from 26 to 34.
    RowGeometry(double width, double height) {
        const double inner = height - 2 * rowInsetY;
        const double nameHeight = inner - lineGap - barHeight;
        double x = rowInsetX;
        rank = QRectF(x, rowInsetY, rankWidth, inner);
        x += rankWidth + partGap;
        icon = QRectF(x, rowInsetY, iconWidth, inner);
        x += iconWidth + partGap;
        const double right = width - rowInsetX;
        size = QRectF(right - sizeWidth, rowInsetY, sizeWidth, inner);
        // Below a width of 182 the fixed parts use up the row, and the column stays at 0 instead
        // of turning negative.
        const double column = std::max(size.left() - partGap - x, 0.0);
        name = QRectF(x, rowInsetY, column, nameHeight);
        bar = QRectF(x, rowInsetY + nameHeight + lineGap, column, barHeight);
    }
};

} // namespace

/// The ranked rows, painted, with their clicks.
class TopSizesList final : public NodeRowList {
public:
    explicit TopSizesList(TopSizesPane& pane)
        : NodeRowList(pane.app_, pane.explorer_, pane)
        , pane_(pane) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Adds up the same parts that `RowGeometry` takes away again, so a change to one needs the
    // other. A font 17 high gives 12 + 17 + 3 + 8 = 40; rounding up keeps a fractional font height
    // from cutting into the name.
    static int rowHeight() {
        return static_cast<int>(
            std::ceil(2 * rowInsetY + QFontMetricsF(nameFont()).height() + lineGap + barHeight));
    }

    void setRows(std::vector<FileNode> rows) {
        rows_ = std::move(rows);
        const int count = static_cast<int>(rows_.size());
        // Gaps lie only between rows: three rows of 40 need 120 + 4 = 124. Without the case for no
        // rows the formula would give −2.
        setFixedHeight(count == 0 ? 0 : count * rowHeight() + (count - 1) * rowGap);
        update();
    }

    // Computed from the index alone, without a check against the row count. With rows 40 high, row
    // 2 starts at 2 × 42 = 84.
    QRect rowRect(size_t index) const override {
        const int y = static_cast<int>(index) * (rowHeight() + rowGap);
        return QRect(0, y, width(), rowHeight());
    }
    // Repeats the width calculation of `paintRow` and moves the result from row to list
    // coordinates; an index past the last row gives an empty rectangle.
    QRectF barRect(size_t index) const {
        if (index >= rows_.size())
            return {};
        const QRect row = rowRect(index);
        const RowGeometry parts(row.width(), row.height());
        const std::int64_t top = TopSizesModel::top(rows_, app_.metric());
        const double width = TopSizesModel::barWidth(pane_.model_.size(rows_[index]), top, parts.bar.width());
        return QRectF(parts.bar.left(), parts.bar.top(), width, parts.bar.height()).translated(row.topLeft());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto selection = explorer_.selection();
        // The scale comes from the first row, so it is taken once for the whole list, even when
        // the first row itself is not repainted.
        const std::int64_t top = TopSizesModel::top(rows_, app_.metric());
        for (size_t i = 0; i < rows_.size(); ++i) {
            const QRect row = rowRect(i);
            // Rows outside the area to repaint are skipped, which keeps scrolling cheap; the rank
            // still comes from the index, so it does not depend on what is visible.
            if (!row.intersects(event->rect()))
                continue;
            paintRow(painter, rows_[i], i + 1, top, row, selection.contains(rows_[i].id));
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return QWidget::mouseDoubleClickEvent(event);
        // A double click that meets no row opens nothing, yet the event is still accepted.
        if (auto index = rowAt(event->position().toPoint()))
            pane_.openRow(rows_[*index]);
        event->accept();
    }

private:
    // Draws in the row's own coordinates after moving the origin to its corner. The save and
    // restore around it keep that shift, the pen and the font from reaching the next row.
    void paintRow(QPainter& painter, const FileNode& node, size_t rank, std::int64_t top, const QRect& row,
                  bool selected) {
        painter.save();
        painter.translate(row.topLeft());
        if (selected) {
            QPainterPath background;
            background.addRoundedRect(QRectF(0, 0, row.width(), row.height()), 8, 8);
            painter.fillPath(background, Theme::accent.color(0.12));
        }
        const RowGeometry parts(row.width(), row.height());
        const bool folder = node.kind == NodeKind::directory;

        painter.setPen(Foreground::secondary());
        painter.setFont(rankFont());
        painter.drawText(parts.rank, Qt::AlignRight | Qt::AlignVCenter, QString::number(rank));

        const double edge = 14;
        Icons::paint(
            painter,
            QRectF(parts.icon.center().x() - edge / 2, parts.icon.center().y() - edge / 2, edge, edge),
            folder ? "folder.fill" : "doc", Foreground::secondary());

        painter.setPen(Foreground::primary());
        painter.setFont(nameFont());
        // Cutting in the middle keeps both the start of a long name and its end, where a file's
        // extension stands.
        const QString name =
            QFontMetricsF(nameFont())
                .elidedText(QString::fromStdString(node.displayName), Qt::ElideMiddle, parts.name.width());
        painter.drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter, name);

        // With a scale of 200 and a track of 218, a size of 50 gives a bar 54.5 wide; a size of 1
        // would give 1.09 and is raised to 3.
        const double width = TopSizesModel::barWidth(pane_.model_.size(node), top, parts.bar.width());
        QPainterPath bar;
        bar.addRoundedRect(QRectF(parts.bar.left(), parts.bar.top(), width, parts.bar.height()), barRadius,
                           barRadius);
        const DynamicColor fill = folder ? Theme::accent : Theme::seriesColor(1);
        painter.fillPath(bar, fill.color());

        painter.setPen(Foreground::primary());
        painter.setFont(sizeFont());
        painter.drawText(parts.size, Qt::AlignRight | Qt::AlignVCenter, pane_.model_.sizeText(node));
        painter.restore();
    }

    TopSizesPane& pane_;
};

TopSizesPane::TopSizesPane(AppModel& app, ExplorerModel& explorer, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , explorer_(explorer)
    , model_(app, explorer) {
    setObjectName(QStringLiteral("explorer.topSizes"));
    const std::string_view title = ExplorerModel::title(ExplorerModel::Mode::topSizes);
    setAccessibleName(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(inset, 8, inset, 8);
    auto* scopeControl = new QWidget(this);
    scopeControl->setAccessibleName(QStringLiteral("Scope"));
    // The segments keep their whole titles: where the pane is too narrow for the three
    // in a row ("Biggest folders anywhere" is wide), the last ones go onto a second line
    // instead of being squeezed, and the pane never asks the window for more width.
    auto* segments = new WrapLayout(0, segmentLineGap, scopeControl);
    segments->setContentsMargins(0, 0, 0, 0);
    QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    scopeControl->setSizePolicy(wrapping);
    auto* group = new QButtonGroup(scopeControl);
    group->setExclusive(true);
    for (size_t i = 0; i < TopSizesModel::scopes.size(); ++i) {
        const TopSizesModel::Scope scope = TopSizesModel::scopes[i];
        auto* button = new SegmentButton(TopSizesModel::title(scope), scopeControl);
        group->addButton(button);
        segments->addWidget(button);
        // Listens to `clicked`, which `setChecked` does not emit, so `refresh` can check a button
        // without setting the scope again.
        connect(button, &QToolButton::clicked, this, [this, scope] { model_.setScope(scope); });
        // Stored by position in `scopes` but looked up in `segment` by enum value, so both must
        // keep the same order.
        segments_[i] = button;
    }
    header->addWidget(scopeControl, 1);
    spinner_ = new QProgressBar(this);
    // An empty range makes the bar a busy indicator without a percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(48, 6);
    spinner_->setAccessibleName(QStringLiteral("Loading"));
    header->addWidget(spinner_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, from which the rows take theirs; the
    // horizontal scroll bar can therefore stay off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(inset, inset, inset, inset);
    // The list's constructor reads the pane's references to the models, which the initialiser list
    // has already set.
    list_ = new TopSizesList(*this);
    inner->addWidget(list_);
    // Takes up the spare height, so a short list stays at the top.
    inner->addStretch(1);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    // Has to follow `setWidget`, which turns background filling on for the widget it is given.
    content->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    connect(&model_, &TopSizesModel::changed, this, &TopSizesPane::refresh);
    connect(&explorer_, &ExplorerModel::selectionChanged, list_, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::changed, list_, qOverload<>(&QWidget::update));
    // The signals report changes only, so the first state is fetched here, once the buttons, the
    // spinner and the list exist.
    refresh();
}

TopSizesPane::~TopSizesPane() = default;

QMenu* TopSizesPane::lastMenu() const {
    return list_->lastMenu();
}

QAbstractButton* TopSizesPane::segment(TopSizesModel::Scope scope) const {
    return segments_[static_cast<size_t>(scope)];
}

bool TopSizesPane::showsSpinner() const {
    // Asks for the explicit hidden flag, so the answer holds even while the pane itself is not yet
    // on screen.
    return !spinner_->isHidden();
}

const std::vector<FileNode>& TopSizesPane::shownRows() const {
    return list_->rows();
}

// Mapping through the list's present position makes the result follow the scroll offset, so a row
// scrolled out of view can lie outside the pane.
QRect TopSizesPane::rowRect(size_t index) const {
    const QRect row = list_->rowRect(index);
    return QRect(list_->mapTo(this, row.topLeft()), row.size());
}

QRectF TopSizesPane::barRect(size_t index) const {
    const QRectF bar = list_->barRect(index);
    return bar.translated(QPointF(list_->mapTo(this, QPoint(0, 0))));
}

void TopSizesPane::refresh() {
    // The exclusive button group unchecks the previous segment by itself.
    segment(model_.scope())->setChecked(true);
    // A load given up for "In this folder" would otherwise leave the spinner turning over
    // rows that are not loading.
    spinner_->setVisible(model_.loading() && model_.scope() != TopSizesModel::Scope::here);
    list_->setRows(model_.rows());
}

// The node is captured by value, since the list may replace its rows before the queued call runs.
// The pane is the timer's context, so the call is dropped if the pane is destroyed first.
void TopSizesPane::openRow(const FileNode& node) {
    // Queued, so the gesture returns at once and nothing waits for the explorer.
    QTimer::singleShot(0, this, [this, node] { (void)explorer_.open(node); });
}

} // namespace brevanto
