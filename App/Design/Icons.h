#pragma once
// The symbol images of the application, named as the code names them ("trash",
// "checkmark.circle.fill", ...), drawn from the Phosphor icon set (MIT, vendored in
// Icons/ with its licence and compiled in as the ":/icons" resource). One table maps
// every symbol name to one Phosphor image; a name ending in ".fill" takes Phosphor's
// fill weight. Images are single-colour and tinted when painted.

#include "Design/Theme.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <span>
#include <string_view>

class QFont;
class QPainter;

namespace brevanto {

namespace Icons {

enum class Weight { regular, fill };

struct Entry {
    /// The name the code uses.
    std::string_view symbol;
    /// The Phosphor image's name, without weight suffix.
    std::string_view image;
    Weight weight = Weight::regular;
    /// Drawn mirrored left to right (Phosphor draws the sidebar on the other side).
    bool mirrored = false;
};

/// Every symbol name the application uses, each once.
std::span<const Entry> table();
/// The entry of a symbol name; null for a name the table does not hold.
const Entry* find(std::string_view symbol);
/// The resource path of an entry's SVG, ":/icons/regular/trash.svg".
QString resourcePath(const Entry& entry);

/// Paints `symbol` into `rect` (kept square, centred) in `color`. A name the table
/// does not hold paints nothing.
void paint(QPainter& painter, const QRectF& rect, std::string_view symbol, const QColor& color);
/// `symbol` as a pixmap of `edge` × `edge` device-independent pixels at `devicePixelRatio`.
QPixmap pixmap(std::string_view symbol, double edge, const QColor& color, double devicePixelRatio = 1.0);

/// `symbol` as an icon for Qt's own buttons, tabs and menus, at most `edge` × `edge`.
/// Its colour is resolved each time it is drawn, so the icon follows the appearance as it
/// changes; a disabled control draws it at 35 % of that colour's opacity.
QIcon icon(std::string_view symbol, double edge, TextColor color);

/// The edge of a symbol drawn beside text of `font`: its shape about 1.1 times the
/// text's size, as symbols set in a text style are. `scale` enlarges or shrinks it (the
/// small image scale is 0.8).
double edge(const QFont& font, double scale = 1.0);

} // namespace Icons

} // namespace brevanto
