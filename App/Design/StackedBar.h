#pragma once
// A bar of coloured segments with an interactive legend: the overview's file types and
// every other "what is this total made of" figure. Each segment is as wide as its share
// of `total` (at least 2 pixels, 2 pixels apart); hovering a segment or its legend item
// highlights it (the others dim to 0.4), and clicking pins the highlight until clicked
// again. Segments of 0 bytes or fewer are neither drawn nor listed. Without a legend the
// bar only shows tooltips.

#include "Design/Accessibility.h"
#include "Design/Motion.h"
#include "Design/Theme.h"
#include "StorageDomain/ByteFormatting.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace brevanto {

class WrapLayout;

struct StackSegment {
    /// Unique within one bar.
    QString id;
    QString title;
    std::int64_t bytes = 0;
    DynamicColor color;
    bool emphasized = false;

    bool operator==(const StackSegment&) const = default;
};

/// The highlight of a stacked bar: what the pointer rests on, and what the user pinned.
class StackedBarState {
public:
    explicit StackedBarState(bool showLegend)
        : showLegend_(showLegend) {}

    const std::optional<QString>& hovered() const { return hovered_; }
    const std::optional<QString>& pinned() const { return pinned_; }
    /// The highlighted segment: the hovered one, else the pinned one.
    const std::optional<QString>& active() const { return hovered_ ? hovered_ : pinned_; }

    /// The pointer entered or left segment `id` (on the bar or in the legend). Leaving
    /// one segment never clears a hover that already moved to another.
    void hover(const QString& id, bool inside);
    /// A click on segment `id`: pins it, or unpins it when it was the pinned one.
    void toggle(const QString& id);
    /// The visible segments' ids in order; when they differ from the last ones, both the
    /// hover and the pin are cleared. Returns whether they differed.
    bool setVisibleIDs(std::vector<QString> ids);

private:
    bool showLegend_;
    std::optional<QString> hovered_;
    std::optional<QString> pinned_;
    std::vector<QString> visibleIDs_;
};

namespace StackedBarRules {
/// The segments that are drawn: those of more than 0 bytes, in order.
std::vector<StackSegment> visible(const std::vector<StackSegment>& segments);
/// The width of each visible segment in a bar `width` wide: its share of `total` of the
/// width the 2-pixel gaps leave, at least 2 pixels. Not rescaled when the minimums push
/// the row past the bar.
std::vector<double> widths(const std::vector<StackSegment>& visible, std::int64_t total, double width);
/// What assistive technologies read for the bar: "title bytes" per visible segment,
/// joined by ", ".
QString accessibleLabel(const std::vector<StackSegment>& visible, ByteUnitStyle style);
/// A segment's tooltip: "title: bytes".
QString toolTip(const StackSegment& segment, ByteUnitStyle style);
} // namespace StackedBarRules

class StackedBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr double gap = 2;
    static constexpr double minimumSegmentWidth = 2;
    static constexpr double dimmedOpacity = 0.4;

    StackedBar(std::vector<StackSegment> segments, std::int64_t total, ByteUnitStyle style, double height,
               bool showLegend, QWidget* parent = nullptr);

    /// New segments or figures; a change of the visible ids clears hover and pin.
    void setSegments(std::vector<StackSegment> segments, std::int64_t total);
    void setStyle(ByteUnitStyle style);

    const StackedBarState& state() const { return state_; }
    const std::vector<StackSegment>& visibleSegments() const { return visible_; }
    /// The bar itself (without the legend), for its pointer events and accessibility.
    QWidget* bar() const { return bar_; }
    /// The legend's item of each visible segment, in order; empty without a legend.
    std::vector<QAbstractButton*> legendItems() const;

    void hover(const QString& id, bool inside);
    void toggle(const QString& id);

    // Read by the bar and the legend when they paint.
    std::int64_t total() const { return total_; }
    ByteUnitStyle style() const { return style_; }
    double barHeight() const { return height_; }
    /// The opacity segment `id` is drawn at now (animated).
    double opacityOf(const QString& id) const;

private:
    void rebuildLegend();
    void stateChanged();

    std::vector<StackSegment> segments_;
    std::vector<StackSegment> visible_;
    std::int64_t total_;
    ByteUnitStyle style_;
    double height_;
    bool showLegend_;
    StackedBarState state_;
    QWidget* bar_;
    QWidget* legend_ = nullptr;
    WrapLayout* legendLayout_ = nullptr;
    std::map<QString, AnimatedValue*> opacity_;
};

} // namespace brevanto
