#pragma once
// The parts every report sheet of the System Data page shares: a header of its title
// (title-3, semibold) over a one-line caption, with "Done" at the trailing edge (the
// sheet's default button, Return), 16 around, then a divider; and a body that is either
// the placeholder for nothing to show or the sheet's list.

#include <QString>
#include <string>

class QDialog;
class QWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace brevanto {

class EmptyState;
class SheetRowsView;
class WrappedText;

namespace SheetChrome {

struct Header {
    WrappedText* title = nullptr;
    QPushButton* done = nullptr;
};
/// Adds the header and its divider to `column`, with `subtitle` (a line or a caption the
/// header takes) under the title; "Done" accepts `sheet`.
Header addHeader(QDialog& sheet, QVBoxLayout& column, const QString& title, QWidget* subtitle);
/// The caption under a sheet's title.
WrappedText* caption(const QString& text, QWidget* parent);

struct Body {
    QStackedWidget* stack = nullptr;
    EmptyState* placeholder = nullptr;
    /// Null when the sheet puts its own list in the stack.
    SheetRowsView* list = nullptr;
};
/// Adds the body, stretching, to `column`: the placeholder with `symbol` and
/// `placeholderTitle` (and `detail`), and, when `listName` is not empty, a list of rows
/// of that object name.
Body addBody(QDialog& sheet, QVBoxLayout& column, const std::string& symbol, const QString& placeholderTitle,
             const QString& detail, const QString& listName);

} // namespace SheetChrome

} // namespace brevanto
