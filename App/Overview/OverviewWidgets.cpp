#include "Overview/OverviewWidgets.h"

#include "Design/PlainButton.h"
#include "Design/WrappedText.h"

#include <QBoxLayout>
#include <QLayout>
#include <QWidget>

namespace brevanto::OverviewWidgets {

WrappedText* text(const QString& text, const QFont& font, TextColor color) {
    return new WrappedText(text, font, color);
}

WrappedText* line(const QString& text, const QFont& font, TextColor color) {
    auto* shown = new WrappedText(text, font, color);
    shown->setMaximumLines(1);
    return shown;
}

PlainButton* link(const QString& title, std::optional<std::string> symbol, TextStyle style) {
    auto* button =
        new PlainButton(title, std::move(symbol), Typography::font(style), TextColor::role(Theme::accent));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(int spacing) {
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout())
            clear(nested);
        if (QWidget* widget = item->widget()) {
            // A block may be rebuilt from inside a handler of one of its own buttons:
            // the views leave the tree now and are deleted once the handler is done.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace brevanto::OverviewWidgets
