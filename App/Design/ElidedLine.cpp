#include "Design/ElidedLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace brevanto {

ElidedLine::ElidedLine(QString text, QFont font, TextColor color, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , font_(std::move(font))
    , color_(color) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

void ElidedLine::setText(QString text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    setAccessibleName(text_);
    update();
}

void ElidedLine::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    update();
}

QString ElidedLine::shownText() const {
    return QFontMetricsF(font_).elidedText(text_, elide_, width());
}

QSize ElidedLine::sizeHint() const {
    QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize ElidedLine::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ElidedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(color_.resolve());
    QFontMetricsF metrics(font_);
    painter.drawText(QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()), shownText());
}

} // namespace brevanto
