#pragma once
// The placeholder row shown while a list loads: a square and three capsules in the
// `track` colour, swinging between full and half opacity every 0.9 seconds while it is
// shown; under reduced motion it stays still at full opacity. Read as "Loading".

#include "Design/Accessibility.h"

#include <QVariantAnimation>
#include <QWidget>

namespace brevanto {

class SkeletonRow final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    /// One swing, full to half or back.
    static constexpr int pulseMilliseconds = 900;
    static constexpr double dimmedBy = 0.5;

    explicit SkeletonRow(QWidget* parent = nullptr);

    /// The opacity the row is drawn at now.
    double opacity() const { return opacity_; }
    bool isPulsing() const { return pulse_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void follow();

    QVariantAnimation pulse_;
    double opacity_ = 1.0;
};

} // namespace brevanto
