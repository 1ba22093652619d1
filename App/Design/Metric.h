#pragma once
// A label-over-value tile (the explorer's scan status bar shows four): the label in
// caption, the value in title 3 semibold with equal-width digits, and an optional
// detail in caption 2, all leading-aligned. One element for assistive technologies.

#include "Design/Accessibility.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace brevanto {

class Metric final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    Metric(QString label, QString value, std::optional<QString> detail = std::nullopt,
           QWidget* parent = nullptr);

    void setValue(QString value, std::optional<QString> detail = std::nullopt);
    const QString& value() const { return value_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshAccessibleName();

    QString label_;
    QString value_;
    std::optional<QString> detail_;
};

} // namespace brevanto
