/*
 * Doubles each ampersand in its own copy of the title.
 */
#include "Design/MenuText.h"

namespace brevanto {

QString menuItemText(QString title) {
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace brevanto
