#pragma once
// The rules the treemap and sunburst panes paint and describe their items by, free of
// any widget: the layout key, the spoken description, the fills and the label candidates.

#include "Explorer/ExplorerRecords.h"
#include "StorageDomain/ByteFormatting.h"
#include "Visualization/VisualItem.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace brevanto {

/// A fill as a colour role and an opacity; the pane resolves the role through the theme
/// when it paints.
struct PaneFill {
    enum class Role {
        series, // the chart colour at `seriesIndex`
        other,  // the chart colour of what has no colour of its own
        gray,   // the neutral gray of items without a node and of files on the first level
    };

    Role role = Role::other;
    int seriesIndex = 0;
    double opacity = 1;

    bool operator==(const PaneFill&) const = default;
};

/// The candidates of one tile label, tried in order, and the height the chosen one may take.
struct LabelCandidates {
    QStringList texts;
    double heightLimit = 0;

    bool operator==(const LabelCandidates&) const = default;
};

struct PaneRules {
    PaneRules() = delete;

    static constexpr double treemapPadding = 6;
    static constexpr double sunburstPadding = 8;
    static inline const QString treemapHint = QStringLiteral("Click to select, double-click to open.");
    static inline const QString sunburstHint = QStringLiteral("Double-click the center to go up.");

    /// "42|7|3|allocated|true|812x500": root, scan, expanded parents, metric, hidden
    /// items and the canvas in whole points (fractions dropped).
    static QString cacheKey(const VisualTree& tree, QSizeF canvas);
    /// The root's bytes in the tree's own metric.
    static std::int64_t total(const VisualTree& tree);

    /// "Item, 256 bytes, 26%"; without the share when `total` is below 1.
    static QString accessibilityText(const VisualItem& item, std::int64_t total, ByteUnitStyle style);
    /// "Item, 256 bytes".
    static QString titleAndSize(const VisualItem& item, ByteUnitStyle style);

    static PaneFill treemapFill(const VisualItem& item);
    static PaneFill sunburstFill(const VisualItem& item);

    /// Whether a tile whose inset rectangle is `width` by `height` gets a label at all.
    static bool labelFits(double width, double height);
    static LabelCandidates labelCandidates(const QString& title, const QString& size, bool isContainer,
                                           double tileHeight);
    /// The width a label may take inside a tile whose inset rectangle is `tileWidth` wide.
    static double labelWidthLimit(double tileWidth) { return tileWidth - 8; }

    /// The corner radius of a treemap tile.
    static double cornerRadius(int depth) { return depth == 1 ? 3 : 2; }

private:
    static PaneFill base(int colorIndex, double opacity);
};

} // namespace brevanto
