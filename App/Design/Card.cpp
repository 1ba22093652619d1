#include "Design/Card.h"

#include "Design/Shapes.h"
#include "Design/Theme.h"

#include <QPainter>
#include <cmath>

namespace brevanto {

Card::Card(double padding, bool fillHeight, QWidget* parent)
    : QWidget(parent) {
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

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::cardSurface(painter, QRectF(rect()), cornerRadius);
}

} // namespace brevanto
