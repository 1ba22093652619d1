/*
 * Supplies hovering, colour resolution and text fitting for canvases coloured by a choice, and the
 * pane that sets a picker above such a canvas. A mouse move brings the scene up to date, asks the
 * subclass for the index under the pointer, passes the event to the base and refreshes the status
 * line if the index changed. Colour choices flow one way, from the picker's signal to the canvas,
 * which stores the value and repaints. `FittedText` lays its text out once, in the constructor,
 * and can then be drawn repeatedly.
 */
#include "Visualization/ColoredPane.h"

#include "Design/Theme.h"
#include "Visualization/ColorByPicker.h"
#include "Visualization/VisualStatusLine.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>

namespace brevanto {

ColoredCanvas::ColoredCanvas(VisualPaneHost& host, QString name, QWidget* parent)
    : PaintedPane(host, PaneRules::treemapHint, PaneRules::treemapPadding, parent)
    , name_(std::move(name)) {}

std::optional<VisualItem> ColoredCanvas::hitItem(QPointF point) const {
    const auto index = hitIndex(point);
    return index ? itemAt(*index) : std::nullopt;
}

QString ColoredCanvas::accessibleName() const {
    // Without a tree the name is just the prefix.
    const auto& tree = host().visual();
    return name_ + (tree ? QString::fromStdString(tree->root.displayName) : QString());
}

void ColoredCanvas::setColorBy(ColorBy colorBy) {
    if (colorBy == colorBy_)
        return;
    colorBy_ = colorBy;
    update();
}

std::optional<VisualItem> ColoredCanvas::itemWithID(std::int64_t) const {
    // The base keeps the identifier of the same hit the index was taken from; after a new
    // scene the index may name another item until the pointer moves, as the identifier
    // may.
    return hoveredIndex_ ? itemAt(*hoveredIndex_) : std::nullopt;
}

void ColoredCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Stays empty outside the canvas rectangle or without a tree, which ends the hovering.
    std::optional<std::size_t> index;
    const QPointF point = event->position();
    if (host().visual() && canvasRect().contains(point)) {
        // `hitIndex` reads the cached scene, so that must match the present tree and size first.
        ensureScene();
        index = hitIndex(point - canvasRect().topLeft());
    }
    const bool moved = index != hoveredIndex_;
    // Set before the base handles the event, since the base may call `itemWithID`, which answers
    // from this index.
    hoveredIndex_ = index;
    PaintedPane::mouseMoveEvent(event);
    // Two folded items share an identifier, so the base may see no change.
    if (moved)
        showHovered();
}

void ColoredCanvas::leaveEvent(QEvent* event) {
    const bool moved = hoveredIndex_.has_value();
    hoveredIndex_.reset();
    PaintedPane::leaveEvent(event);
    if (moved)
        showHovered();
}

void ColoredCanvas::showHovered() {
    // Without a tree there is no total to show, so the status line is left alone; the repaint
    // still removes the highlight.
    if (const auto& tree = host().visual())
        statusLine()->show(hoveredIndex_ ? itemAt(*hoveredIndex_) : std::nullopt, PaneRules::total(*tree),
                           host().unitStyle());
    update();
}

QColor ColoredCanvas::resolve(const ExploreColor& color, double opacity) {
    switch (color.role) {
    case ExploreColor::Role::series:
        // The two opacities multiply: a colour of 0.5 asked for at 0.6 is drawn at 0.3.
        return Theme::seriesColor(color.seriesIndex).color(color.opacity * opacity);
    case ExploreColor::Role::accent:
        return Theme::accent.color(color.opacity * opacity);
    case ExploreColor::Role::other:
        break;
    }
    return Theme::other.color(color.opacity * opacity);
}

FittedText::FittedText(const QString& text, const QFont& font, QSizeF proposed, Qt::Alignment alignment) {
    QString lines = text;
    // `QTextLayout` does not break lines at a newline character, but does at a line separator.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // With room for two lines of three, the first pass returns where the third starts. The text
    // from the second line on is then elided to the proposed width, and a second pass lays out
    // line one plus that remainder.
    if (layOut(lines, font, proposed, alignment)) {
        // The last line that fits takes the rest of the text, cut short with "…", so that
        // what is left over is seen to be missing.
        QTextLine last = layout_->lineAt(lines_ - 1);
        // Copied now because the second `layOut` replaces `layout_`, after which `last` must not
        // be used.
        qsizetype start = last.textStart();
        QString rest = QFontMetricsF(font).elidedText(lines.mid(start), Qt::ElideRight, proposed.width());
        (void)layOut(lines.left(start) + rest, font, proposed, alignment);
    }
}

std::optional<qsizetype> FittedText::layOut(const QString& text, const QFont& font, QSizeF proposed,
                                            Qt::Alignment alignment) {
    layout_ = std::make_unique<QTextLayout>(text, font);
    lines_ = 0;
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WordWrap);
    layout_->setTextOption(option);
    layout_->beginLayout();
    double width = 0;
    double height = 0;
    std::optional<qsizetype> leftOver;
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(proposed.width());
        // A line that would end below the proposal is dropped with the rest, except the
        // first: a text always takes at least one line.
        if (lines_ > 0 && height + line.height() > proposed.height()) {
            leftOver = line.textStart();
            break;
        }
        line.setPosition(QPointF(0, height));
        height += line.height();
        // Can exceed the proposed width when a single word does; callers compare `size()` with
        // their limit to notice.
        width = std::max(width, line.naturalTextWidth());
        ++lines_;
    }
    layout_->endLayout();
    // Lines are placed within the proposed width; the text takes its widest line.
    const double offset = alignment & Qt::AlignHCenter ? (proposed.width() - width) / 2
                          : alignment & Qt::AlignRight ? proposed.width() - width
                                                       : 0;
    for (int i = 0; i < lines_; ++i) {
        QTextLine line = layout_->lineAt(i);
        line.setPosition(line.position() - QPointF(offset, 0));
    }
    size_ = QSizeF(width, height);
    return leftOver;
}

QString FittedText::shownText() const {
    QStringList shown;
    for (int i = 0; i < lines_; ++i) {
        QTextLine line = layout_->lineAt(i);
        // Trimming removes the space or separator at which the line was broken.
        shown << layout_->text().mid(line.textStart(), line.textLength()).trimmed();
    }
    return shown.join(QLatin1Char('\n'));
}

void FittedText::draw(QPainter& painter, QPointF origin) const {
    for (int i = 0; i < lines_; ++i)
        layout_->lineAt(i).draw(&painter, origin);
}

// `canvas` must not be null: its colour is the picker's first value, so the two agree from the
// start. `bar_` is initialised before `picker_`, which needs it as parent.
ColoredPane::ColoredPane(ColoredCanvas* canvas, const QString& identifier, QWidget* parent)
    : QWidget(parent)
    , canvas_(canvas)
    , bar_(new QWidget(this))
    , picker_(new ColorByPicker(canvas->colorBy(), bar_)) {
    setObjectName(identifier);
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(12, 8, 12, 8);
    barLayout->addWidget(picker_);
    barLayout->addStretch(1);
    connect(picker_, &ColorByPicker::selectionChanged, canvas_, &ColoredCanvas::setColorBy);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(bar_);
    // From here on the pane owns the canvas, which may arrive without a parent.
    canvas_->setParent(this);
    stack->addWidget(canvas_, 1);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(canvas_);
}

void ColoredPane::setColorBy(ColorBy colorBy) {
    // Goes through the picker, whose signal then reaches the canvas. Setting the canvas alone
    // would leave the bar showing the former choice.
    picker_->setSelection(colorBy);
}

} // namespace brevanto
