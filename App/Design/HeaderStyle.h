#pragma once
// The style of the tables' column titles: the sort arrow points the way the rows run, down
// while the largest, newest or last item comes first and up while the smallest, oldest or
// first does, as the desktop's file managers draw it (Qt's own styles draw it the other
// way round); and, where a table asks for it, titles inset as far as its cells' content.

#include <QProxyStyle>
#include <optional>

class QHeaderView;

namespace brevanto {

class HeaderStyle final : public QProxyStyle {
public:
    /// Gives `header` this style, owned by the header; `margin` insets its titles.
    static HeaderStyle* install(QHeaderView& header, std::optional<int> margin = std::nullopt);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    explicit HeaderStyle(std::optional<int> margin);

    std::optional<int> margin_;
};

} // namespace brevanto
