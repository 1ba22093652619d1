#pragma once
// The one way a title becomes the text of a menu item, a menu button or a tab: Qt takes a
// single "&" for the mark of a keyboard mnemonic and draws no "&" for it, so each is
// doubled to show as itself ("Cleanup History & Restore", a folder named "A & B").

#include <QString>

namespace brevanto {

/// `title` as a menu item's text.
QString menuItemText(QString title);

} // namespace brevanto
