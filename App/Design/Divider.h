#pragma once
// A hairline between the parts of a view: one pixel in the `hairline` role, across the
// width (horizontal) or down the height (vertical) it is given.

#include <QWidget>

namespace brevanto {

class Divider final : public QWidget {
    Q_OBJECT

public:
    /// Across the width.
    explicit Divider(QWidget* parent = nullptr)
        : Divider(Qt::Horizontal, parent) {}
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace brevanto
