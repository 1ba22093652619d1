#pragma once
// The explorer's Cards mode: the first 400 items of the explorer's row list as a grid of
// cards, each with its icon, share of the current folder, name, size, item count and a
// share bar in the item's colour, under a "Color by" bar. A click selects the item, a
// double click opens it, and a secondary click offers the node menu for that card alone.
// The cards are painted by a delegate of a list view in icon mode, so a folder of many
// items makes no widget per card.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"
#include "Visualization/ColorBy.h"
#include "Visualization/ExploreColors.h"
#include "Visualization/VisualPaneHost.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class QListView;
class QMenu;

namespace brevanto {

class ColorByPicker;
class FolderCardSurface;
class FolderCardsModel;

class FolderCardsPane final : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumCards = 400;
    static constexpr double minimumCardWidth = 190;
    static constexpr double maximumCardWidth = 280;
    /// Between cards, and around the grid.
    static constexpr double spacing = 12;
    /// Inside a card, around its content.
    static constexpr double cardPadding = 12;
    static constexpr double rowSpacing = 8;
    static constexpr double iconSize = 30;
    static constexpr double barHeight = 4;

    /// What one card shows.
    struct Card {
        FileNode node;
        ExploreColor color;
        QString share;
        QString size;
        /// Folders only: "1,204 items".
        std::optional<QString> itemCount;
        double fraction = 0;
        std::string_view symbol;
        QString toolTip;
    };

    /// The card of `node` in `color`, its share taken of `total` bytes; a folder a stopped
    /// scan never reached reads "Not measured", with no count.
    static Card card(const FileNode& node, ExploreColor color, std::int64_t total, SizeMetric metric,
                     ByteUnitStyle style, bool scanStopped = false);
    /// The share of `bytes` in `total`: "0%", "< 0.1%" below a thousandth, one fraction
    /// digit below a tenth and none from there.
    static QString share(std::int64_t bytes, std::int64_t total);
    /// The current folder's size by `metric`, 1 with no folder open, never below 1.
    static std::int64_t denominator(const std::vector<FileNode>& trail, SizeMetric metric);
    static QString toolTip(const FileNode& node);
    /// What assistive technologies read for the card: "name, size, share[, count]".
    static QString accessibleText(const Card& card);
    /// The width of each card in a grid `width` wide: as many columns of at least the
    /// minimum as fit, sharing the width up to the maximum.
    static double cardWidth(double width);

    explicit FolderCardsPane(VisualPaneHost& host, QWidget* parent = nullptr);
    ~FolderCardsPane() override;

    VisualPaneHost& host() const { return host_; }
    ColorBy colorBy() const { return colorBy_; }
    ColorByPicker* picker() const { return picker_; }
    QListView* view() const { return view_; }
    const std::vector<Card>& cards() const;
    /// The surface of the card of `id`; none for an item without a card.
    FolderCardSurface* surface(std::int64_t id) const;
    /// The height of every card.
    double cardHeight() const;

    /// A single click waits for the double-click interval: whether one waits, and
    /// landing it now as the timer does.
    bool clickPending() const { return clickTimer_.isActive(); }
    void deliverPendingClick();
    /// The menu the last secondary click opened.
    QMenu* lastMenu() const { return menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void showSelection();
    void setHovered(std::optional<std::int64_t> id);
    void updateCardSize();
    void showMenu(QPoint viewportPoint);
    const Card* cardAt(QPoint viewportPoint) const;

    VisualPaneHost& host_;
    ColorBy colorBy_ = ColorBy::folder;
    ColorByPicker* picker_;
    QListView* view_;
    FolderCardsModel* model_;
    std::unordered_map<std::int64_t, FolderCardSurface*> surfaces_;
    std::optional<std::int64_t> hovered_;
    QTimer clickTimer_;
    std::optional<std::int64_t> clicked_;
    QPointer<QMenu> menu_;
};

} // namespace brevanto
