#pragma once
// The one-line strip under a picture pane: the hovered item's title (shortened in its
// middle), size, share of the whole picture and badges, or the pane's hint.

#include "StorageDomain/ByteFormatting.h"
#include "Visualization/VisualItem.h"

#include <QWidget>
#include <optional>

namespace brevanto {

class VisualStatusLine final : public QWidget {
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 5;
    static inline const QString badgeSeparator = QStringLiteral(" · ");

    explicit VisualStatusLine(QString hint, QWidget* parent = nullptr);

    void show(std::optional<VisualItem> item, std::int64_t total, ByteUnitStyle style);

    /// The texts of the row in order: the hint alone, or title, size, share and badges.
    QStringList texts() const;
    /// The title as drawn in `width` points: shortened in its middle.
    QString elidedTitle(int width) const;
    /// The share text: one fraction digit, none when `total` is below 1.
    static QString share(std::int64_t bytes, std::int64_t total);
    /// The badges of the item's node joined by " · "; empty without a node.
    static QString badges(const VisualItem& item);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString hint_;
    std::optional<VisualItem> item_;
    std::int64_t total_ = 0;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
};

} // namespace brevanto
