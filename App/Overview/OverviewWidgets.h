#pragma once
// The few pieces every block of the Overview page is put together from: a text in one
// of the Design library's styles, a link, a row of views and the emptying of a layout
// that a block fills again when its model changes.

#include "Design/Theme.h"
#include "Design/Typography.h"

#include <QFont>
#include <QString>
#include <optional>
#include <string>

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace brevanto {

class PlainButton;
class WrappedText;

namespace OverviewWidgets {

/// A text that wraps onto as many lines as it needs.
WrappedText* text(const QString& text, const QFont& font, TextColor color = TextColor::primary());
/// A text on one line, cut short at its end when it does not fit.
WrappedText* line(const QString& text, const QFont& font, TextColor color = TextColor::primary());
/// A button in the link style: the title (and symbol) in the accent colour.
PlainButton* link(const QString& title, std::optional<std::string> symbol = std::nullopt,
                  TextStyle style = TextStyle::callout);
/// A row without margins of its own, `spacing` apart.
QHBoxLayout* row(int spacing);
QVBoxLayout* column(int spacing);
/// Deletes every item of `layout`, nested layouts and their views too.
void clear(QLayout* layout);

} // namespace OverviewWidgets
} // namespace brevanto
