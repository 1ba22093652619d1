#pragma once
// One segment of a segmented picker, painted by itself in either appearance: the chosen
// segment filled with the accent and titled in the colour that reads on it, the others
// plain, so that which one is chosen shows at a glance also in the dark appearance, where
// Qt's own tool buttons draw a checked button barely darker than the rest.

#include <QToolButton>

namespace brevanto {

class SegmentButton final : public QToolButton {
public:
    static constexpr double radius = 6;

    /// `framed`: the segment draws its own card and edge when it is not chosen; a segment
    /// that sits on a frame of its picker's (which draws the card) leaves it out.
    explicit SegmentButton(const QString& title, QWidget* parent = nullptr, bool framed = true);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool framed_;
};

} // namespace brevanto
