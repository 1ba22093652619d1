#include "Design/Card.h"

#include "Design/Shapes.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace brevanto {

Card::Card(double padding, bool fillHeight, QWidget* parent)
    : QWidget(parent)
    , fillHeight_(fillHeight) {
    auto* outer = new QVBoxLayout(this);
    int inset = static_cast<int>(std::lround(padding));
    outer->setContentsMargins(inset, inset, inset, inset);
    outer->setSpacing(0);
    content_ = new QVBoxLayout();
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(spacing);
    outer->addLayout(content_);
    // Keeps the content at the top of a card taller than its content.
    outer->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, fillHeight ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

void Card::addWidget(QWidget* widget) {
    bool grows = widget->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag;
    content_->addWidget(widget, 0, grows ? Qt::Alignment() : Qt::AlignLeft);
}

void Card::addLayout(QLayout* layout) {
    content_->addLayout(layout);
}

void Card::fitHeight() {
    if (fillHeight_)
        return;
    if (!layout()->hasHeightForWidth()) {
        // Without wrapping content the card keeps to its own height.
        if (sizePolicy().verticalPolicy() != QSizePolicy::Maximum) {
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
        return;
    }
    // A policy that cannot grow holds a widget to its width-blind size hint, one line of
    // wrapped text; one that can grows as far as the maximum, which follows the width.
    if (sizePolicy().verticalPolicy() != QSizePolicy::Preferred) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    int needed = heightForWidth(width());
    if (needed > 0 && needed != maximumHeight())
        setMaximumHeight(needed);
}

void Card::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

bool Card::event(QEvent* event) {
    // Content added or changed: what it needs may have changed with it.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return QWidget::event(event);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::cardSurface(painter, QRectF(rect()), cornerRadius);
}

} // namespace brevanto
