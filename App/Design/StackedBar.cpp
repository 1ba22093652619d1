/*
 * Draws byte amounts as one row of coloured segments, with an optional legend of clickable items
 * below. setSegments() filters the data, passes the remaining ids to the state object and rebuilds
 * what depends on them. The row and the legend items report the pointer and clicks through hover()
 * and toggle(), which change the state and then call stateChanged() to set the opacity targets and
 * refresh the legend. Painting and hit testing both take their widths from
 * StackedBarRules::widths(), so a point finds the segment drawn under it.
 */
#include "Design/StackedBar.h"

#include "Design/FocusRing.h"
#include "Design/Shapes.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace brevanto {

// A leave clears the hover only if it names the hovered id. After entering A, entering B and then
// leaving A, B stays hovered. Without a legend the call does nothing.
void StackedBarState::hover(const QString& id, bool inside) {
    if (!showLegend_)
        return;
    if (inside)
        hovered_ = id;
    else if (hovered_ == id)
        hovered_.reset();
}

// At most one id is pinned: toggling B while A is pinned moves the pin to B, and toggling B again
// clears it.
void StackedBarState::toggle(const QString& id) {
    if (!showLegend_)
        return;
    if (pinned_ == id)
        pinned_.reset();
    else
        pinned_ = id;
}

// The ids are compared in order, so the same ids in another sequence also count as a change and
// drop the hover and the pin. New byte counts under unchanged ids keep both.
bool StackedBarState::setVisibleIDs(std::vector<QString> ids) {
    if (ids == visibleIDs_)
        return false;
    visibleIDs_ = std::move(ids);
    hovered_.reset();
    pinned_.reset();
    return true;
}

// Segments of zero or negative bytes are left out here because widths() would still give each of
// them a gap and the minimum width. The order of the rest is kept.
std::vector<StackSegment> StackedBarRules::visible(const std::vector<StackSegment>& segments) {
    std::vector<StackSegment> shown;
    for (const StackSegment& segment : segments)
        if (segment.bytes > 0)
            shown.push_back(segment);
    return shown;
}

// Shares are taken of `total`, not of the segments' sum, so a larger total leaves the end of the
// bar bare. If 600 pixels remain after the gaps, 250 of 1000 bytes get 150. Raising small segments
// to the minimum takes nothing from the others, so the widths can add up to more than `width`;
// what runs past the edge is cut off when painted.
std::vector<double> StackedBarRules::widths(const std::vector<StackSegment>& visible, std::int64_t total,
                                            double width) {
    // There is one gap fewer than there are segments. The empty case is split off because size()
    // is unsigned and 0 - 1 would wrap to a huge count.
    double gaps = visible.empty() ? 0 : StackedBar::gap * static_cast<double>(visible.size() - 1);
    double available = std::max(0.0, width - gaps);
    std::vector<double> widths;
    widths.reserve(visible.size());
    for (const StackSegment& segment : visible) {
        double fraction = total > 0 ? static_cast<double>(segment.bytes) / static_cast<double>(total) : 0;
        widths.push_back(std::max(available * fraction, StackedBar::minimumSegmentWidth));
    }
    return widths;
}

// Gives "title bytes" pairs in bar order, joined by commas, and an empty string when there are no
// segments.
QString StackedBarRules::accessibleLabel(const std::vector<StackSegment>& visible, ByteUnitStyle style) {
    QStringList parts;
    for (const StackSegment& segment : visible)
        parts << segment.title + QLatin1Char(' ') +
                     QString::fromStdString(ByteFormatting::string(segment.bytes, style));
    return parts.join(QStringLiteral(", "));
}

QString StackedBarRules::toolTip(const StackSegment& segment, ByteUnitStyle style) {
    return segment.title + QStringLiteral(": ") +
           QString::fromStdString(ByteFormatting::string(segment.bytes, style));
}

namespace {

/// The bar of segments.
class SegmentRow final : public QWidget, public AccessibleElement {
public:
    explicit SegmentRow(StackedBar& owner)
        : QWidget(&owner)
        , owner_(owner) {
        Accessibility::install();
        // Without tracking, Qt sends move events only while a button is held, and plain hovering
        // would go unnoticed.
        setMouseTracking(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(static_cast<int>(std::ceil(owner.barHeight())));
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Chart; }
    // With a legend, its items already carry each title and amount as their accessible names, so
    // the bar would only repeat them.
    bool accessibleHidden() const override { return legendShown_; }
    void setLegendShown(bool shown) { legendShown_ = shown; }

    QSize sizeHint() const override { return {240, height()}; }

    /// The segment under `x`, if any.
    std::optional<size_t> segmentAt(double x) const {
        const auto& visible = owner_.visibleSegments();
        std::vector<double> widths = StackedBarRules::widths(visible, owner_.total(), width());
        double left = 0;
        // A segment owns its left edge but not its right one. With widths of 50 and 30 and a gap
        // of, say, 2, x = 49 is in the first, 50 and 51 hit nothing, and 52 is in the second.
        for (size_t i = 0; i < widths.size(); ++i) {
            if (x >= left && x < left + widths[i])
                return i;
            left += widths[i] + StackedBar::gap;
        }
        return std::nullopt;
    }

    void forgetPointer() { pointer_.reset(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip rounds the bar's outer corners only; where segments meet, their edges stay
        // square.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        painter.setClipPath(clip);
        const auto& visible = owner_.visibleSegments();
        std::vector<double> widths = StackedBarRules::widths(visible, owner_.total(), width());
        const std::optional<QString>& active = owner_.state().active();
        double left = 0;
        for (size_t i = 0; i < visible.size(); ++i) {
            const StackSegment& segment = visible[i];
            QRectF box(left, 0, widths[i], height());
            painter.setOpacity(owner_.opacityOf(segment.id));
            painter.fillRect(box, segment.color.color());
            if (segment.emphasized || active == segment.id) {
                // A 2-pixel border inside the segment's edges.
                painter.setPen(QPen(Theme::ink.color(), 2));
                painter.setBrush(Qt::NoBrush);
                // A pen is centred on its rectangle, so moving it in by 1 keeps the outer half
                // inside: a box from 0 to 40 is stroked along 1 and 39, covering 0 to 2 and 38 to
                // 40.
                painter.drawRect(box.adjusted(1, 1, -1, -1));
            }
            left += widths[i] + StackedBar::gap;
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override { pointAt(event->position().x()); }

    void leaveEvent(QEvent*) override {
        if (pointer_)
            owner_.hover(owner_.visibleSegments()[*pointer_].id, false);
        pointer_.reset();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        if (auto index = segmentAt(event->position().x()))
            owner_.toggle(owner_.visibleSegments()[*index].id);
    }

    // Handled here rather than by setToolTip() because the text depends on the segment under the
    // pointer. Over a gap, a tooltip still showing is hidden.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (auto index = segmentAt(help->pos().x()))
                QToolTip::showText(help->globalPos(),
                                   StackedBarRules::toolTip(owner_.visibleSegments()[*index], owner_.style()),
                                   this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

private:
    // Reports to the owner only when the pointer crosses into another segment or a gap, so moves
    // within one segment change nothing.
    void pointAt(double x) {
        std::optional<size_t> now = segmentAt(x);
        if (now == pointer_)
            return;
        const auto& visible = owner_.visibleSegments();
        std::optional<size_t> before = pointer_;
        pointer_ = now;
        // The new segment is entered before the old one is left. The late leave names an id that
        // is no longer hovered and is ignored, so the hover never falls empty between two
        // neighbours and the fades do not briefly turn back.
        if (now)
            owner_.hover(visible[*now].id, true);
        if (before && *before < visible.size())
            owner_.hover(visible[*before].id, false);
    }

    StackedBar& owner_;
    std::optional<size_t> pointer_;
    bool legendShown_ = false;
};

/// One item of the legend: a dot, the title and the bytes.
class LegendItem final : public QAbstractButton {
public:
    LegendItem(StackedBar& owner, StackSegment segment)
        : QAbstractButton(nullptr)
        , owner_(owner)
        , segment_(std::move(segment))
        , wash_(0, this, [this] { update(); }) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setText(segment_.title);
        setAccessibleName(segment_.title + QLatin1Char(' ') + bytesText());
        // The click has already flipped the button's own check mark. toggle() ends in
        // stateChanged(), which refreshes every item, so the mark follows the pin, and an item
        // that lost the pin is unchecked too.
        connect(this, &QAbstractButton::clicked, this, [this] { owner_.toggle(segment_.id); });
        // The first refresh is not animated: an item rebuilt while its id is active shows its wash
        // at once instead of fading in again.
        refresh(false);
    }

    const StackSegment& segment() const { return segment_; }

    void refresh(bool animate = true) {
        bool pinned = owner_.state().pinned() == segment_.id;
        setChecked(pinned);
        setToolTip(pinned ? QStringLiteral("Clear highlight")
                          : QStringLiteral("Keep this category highlighted"));
        wash_.setTarget(owner_.state().active() == segment_.id ? 1 : 0, animate);
        update();
    }

    // The sums mirror the steps of paintEvent() and must change with them: margin, dot, space,
    // title, space, bytes, margin. A title 40 wide and bytes 30 wide give 6 + 8 + 5 + 40 + 5 + 30
    // + 6 = 100.
    QSize sizeHint() const override {
        QFontMetricsF title(titleFont());
        QFontMetricsF bytes(bytesFont());
        double width = 6 + 8 + 5 + title.horizontalAdvance(segment_.title) + 5 +
                       bytes.horizontalAdvance(bytesText()) + 6;
        double height = 4 + std::max({8.0, title.height(), bytes.height()}) + 4;
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF box(rect());
        double radius = box.height() / 2;
        if (wash_.value() > 0)
            Shapes::fill(painter, box, radius, Theme::wash.color(wash_.value()));
        if (isChecked())
            Shapes::strokeInside(painter, box, radius, Theme::accent.color());
        QFontMetricsF title(titleFont());
        double middle = box.height() / 2;
        double x = 6;
        painter.setPen(Qt::NoPen);
        painter.setBrush(segment_.color.color());
        painter.drawEllipse(QRectF(x, middle - 4, 8, 8));
        x += 8 + 5;
        // Centres the text by its ascent and descent. In a box 22 high with an ascent of 11 and a
        // descent of 3, the baseline is 11 + 4 = 15 and the text covers 4 to 18. The bytes share
        // this baseline.
        double baseline = middle + (title.ascent() - title.descent()) / 2;
        painter.setFont(titleFont());
        painter.setPen(Foreground::primary());
        painter.drawText(QPointF(x, baseline), segment_.title);
        x += title.horizontalAdvance(segment_.title) + 5;
        painter.setFont(bytesFont());
        painter.setPen(Foreground::secondary());
        painter.drawText(QPointF(x, baseline), bytesText());
        if (FocusRing::shown(*this))
            FocusRing::paint(painter, box, radius);
    }

    // Takes the same path as pointing at the segment itself, so hovering a legend item dims the
    // other segments in the bar.
    void enterEvent(QEnterEvent*) override { owner_.hover(segment_.id, true); }
    void leaveEvent(QEvent*) override { owner_.hover(segment_.id, false); }

private:
    static QFont titleFont() { return Typography::font(TextStyle::caption); }
    static QFont bytesFont() { return Typography::font(TextStyle::caption, true); }
    QString bytesText() const {
        return QString::fromStdString(ByteFormatting::string(segment_.bytes, owner_.style()));
    }

    StackedBar& owner_;
    StackSegment segment_;
    AnimatedValue wash_;
};

} // namespace

// setSegments() comes last because it names the bar and fills the legend, so both must exist by
// then. The bar in turn reads its height from this object while it is being built.
StackedBar::StackedBar(std::vector<StackSegment> segments, std::int64_t total, ByteUnitStyle style,
                       double height, bool showLegend, QWidget* parent)
    : QWidget(parent)
    , total_(total)
    , style_(style)
    , height_(height)
    , showLegend_(showLegend)
    , state_(showLegend) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* row = new SegmentRow(*this);
    row->setLegendShown(showLegend);
    bar_ = row;
    layout->addWidget(bar_);
    if (showLegend) {
        legend_ = new QWidget(this);
        legendLayout_ = new WrapLayout(8, 4, legend_);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The legend wraps, so a narrower bar needs more rows; the policy lets the outer layout
        // ask for the height at a given width.
        policy.setHeightForWidth(true);
        legend_->setSizePolicy(policy);
        layout->addWidget(legend_);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setSegments(std::move(segments), total);
}

// The state gets the new ids first, so a highlight of a segment that has gone is cleared before
// the legend items read it. The legend is rebuilt before stateChanged(), which then reaches the
// new items.
void StackedBar::setSegments(std::vector<StackSegment> segments, std::int64_t total) {
    segments_ = std::move(segments);
    total_ = total;
    visible_ = StackedBarRules::visible(segments_);
    std::vector<QString> ids;
    for (const StackSegment& segment : visible_)
        ids.push_back(segment.id);
    state_.setVisibleIDs(ids);

    // Opacities are carried over by id so that a fade under way continues. Going from A, B to B, C
    // moves B's value across, starts C at full opacity and leaves A's behind in `opacity_`.
    std::map<QString, AnimatedValue*> kept;
    for (const QString& id : ids) {
        auto found = opacity_.find(id);
        if (found != opacity_.end()) {
            kept.insert(*found);
            opacity_.erase(found);
        } else {
            kept.emplace(id, new AnimatedValue(1, this, [this] { bar_->update(); }));
        }
    }
    // Only the values of segments that have gone are left in the old map by now; the moved ones
    // were erased from it.
    for (auto& [id, value] : opacity_)
        delete value;
    opacity_ = std::move(kept);

    bar_->setAccessibleName(StackedBarRules::accessibleLabel(visible_, style_));
    rebuildLegend();
    stateChanged();
}

// Legend items fix their accessible names when built, and their widths depend on the byte text, so
// they are made anew. The segments are the same, so highlight and opacities are left alone.
void StackedBar::setStyle(ByteUnitStyle style) {
    style_ = style;
    bar_->setAccessibleName(StackedBarRules::accessibleLabel(visible_, style_));
    rebuildLegend();
    update();
}

std::vector<QAbstractButton*> StackedBar::legendItems() const {
    std::vector<QAbstractButton*> items;
    if (!legendLayout_)
        return items;
    for (int i = 0; i < legendLayout_->count(); ++i)
        if (auto* button = qobject_cast<QAbstractButton*>(legendLayout_->itemAt(i)->widget()))
            items.push_back(button);
    return items;
}

void StackedBar::rebuildLegend() {
    if (!legendLayout_)
        return;
    // takeAt() hands over the layout item, and deleting that does not delete its widget. The
    // widget is hidden at once but deleted later, so it is out of sight before the event loop
    // removes it and code of its own still running can finish.
    while (QLayoutItem* item = legendLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const StackSegment& segment : visible_) {
        auto* item = new LegendItem(*this, segment);
        item->setParent(legend_);
        legendLayout_->addWidget(item);
        // A child added to a parent that is already on screen starts hidden.
        item->show();
    }
    legend_->updateGeometry();
}

void StackedBar::hover(const QString& id, bool inside) {
    state_.hover(id, inside);
    stateChanged();
}

void StackedBar::toggle(const QString& id) {
    state_.toggle(id);
    stateChanged();
}

// An id without an animated value counts as fully opaque.
double StackedBar::opacityOf(const QString& id) const {
    auto found = opacity_.find(id);
    return found == opacity_.end() ? 1.0 : found->second->value();
}

// With B active among A, B and C, A and C head for `dimmedOpacity` and B for 1; with none active,
// all return to 1. Only targets are set here, and the animated values repaint the bar as they
// move.
void StackedBar::stateChanged() {
    const std::optional<QString>& active = state_.active();
    for (auto& [id, value] : opacity_)
        value->setTarget(active && *active != id ? dimmedOpacity : 1.0);
    // The cast holds because rebuildLegend() puts nothing but LegendItem widgets into the layout;
    // another kind of button there would break it.
    for (QAbstractButton* item : legendItems())
        static_cast<LegendItem*>(item)->refresh();
    bar_->update();
}

} // namespace brevanto
