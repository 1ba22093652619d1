#pragma once
// A label with its value on the right (callout text): the label in the secondary
// foreground, the value in medium weight with equal-width digits, in `valueColor` or
// the primary foreground. A long value wraps, its lines aligned trailing. One element
// for assistive technologies.

#include "Design/Accessibility.h"
#include "Design/Theme.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace brevanto {

class StatRow final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    static constexpr double minimumGap = 8;

    StatRow(QString label, QString value, std::optional<DynamicColor> valueColor = std::nullopt,
            QWidget* parent = nullptr);

    void setValue(QString value, std::optional<DynamicColor> valueColor = std::nullopt);
    const QString& label() const { return label_; }
    const QString& value() const { return value_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Layout {
        double labelWidth;
        double valueWidth;
    };
    Layout layoutAt(double width) const;
    QFont labelFont() const;
    QFont valueFont() const;

    QString label_;
    QString value_;
    std::optional<DynamicColor> valueColor_;
};

} // namespace brevanto
