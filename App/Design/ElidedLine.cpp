/*
 * Draws one line of text, shortened afresh at each paint to the widget's current width. The full
 * text stays stored and serves as the accessible name, so a shortened path is still announced
 * whole. Path mode and the plain elide mode are alternatives: while path mode is on, the elide
 * mode has no effect.
 */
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

void ElidedLine::setElidesAsPath(bool path) {
    path_ = path;
    update();
}

QString ElidedLine::elidedPath(const QString& path, const QFontMetricsF& metrics, double width) {
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Without a folder before the name, or with a trailing slash that leaves no name, the whole
    // string gives up its middle.
    if (slash <= 0 || slash + 1 >= path.size())
        return metrics.elidedText(path, Qt::ElideMiddle, width);
    const QString name = path.mid(slash + 1);
    const QString folders = path.left(slash + 1);
    // The folders keep at least their first letter and "…/" before the name.
    const double room = width - metrics.horizontalAdvance(name);
    // With 200 to fill and a name 150 wide, the folders get 50; if their shortest form needs 60,
    // the whole path is shortened instead.
    if (room < metrics.horizontalAdvance(folders.left(1) + QChar(0x2026) + QLatin1Char('/')))
        return metrics.elidedText(path, Qt::ElideMiddle, width);
    return metrics.elidedText(folders, Qt::ElideMiddle, room) + name;
}

QString ElidedLine::shownText() const {
    const QFontMetricsF metrics(font_);
    if (path_)
        return elidedPath(text_, metrics, width());
    return metrics.elidedText(text_, elide_, width());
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
    // Centres the line vertically: half the spare height, then down to the baseline.
    painter.drawText(QPointF(0, (height() - metrics.height()) / 2 + metrics.ascent()), shownText());
}

} // namespace brevanto
