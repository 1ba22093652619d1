#pragma once
// A full-width hairline between the parts of a page: one pixel of `Theme::hairline`.

#include <QWidget>

namespace brevanto {

class Divider final : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace brevanto
