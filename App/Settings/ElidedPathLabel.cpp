/*
 * Keeps the full path beside the shortened text on display. Every resize shortens the full path
 * again, so widening the label brings characters back, and both ways of copying read the full
 * path.
 */
#include "Settings/ElidedPathLabel.h"

#include "Design/Typography.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace brevanto {

ElidedPathLabel::ElidedPathLabel(QString path, QWidget* parent)
    : QLabel(parent)
    , path_(std::move(path)) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(Typography::font(TextStyle::callout).pixelSize());
    setFont(font);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // An ignored width policy lets the layout squeeze the label below its size hint, so a long
    // path cannot widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(path_);
    elide();
}

QSize ElidedPathLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("/\u2026/")), fontMetrics().height()};
}

QSize ElidedPathLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(path_) + 2, fontMetrics().height()};
}

void ElidedPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedPathLabel::keyPressEvent(QKeyEvent* event) {
    // Without a selection the key goes on to QLabel, whereas the menu's Copy below needs none.
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        QGuiApplication::clipboard()->setText(path_);
        return;
    }
    QLabel::keyPressEvent(event);
}

void ElidedPathLabel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Copy")), &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(path_); });
    menu.exec(event->globalPos());
}

void ElidedPathLabel::elide() {
    // The width is kept at 1 or more, even before the first layout.
    QString shown = fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(width(), 1));
    if (shown != text())
        setText(shown);
}

} // namespace brevanto
