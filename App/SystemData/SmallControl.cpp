/*
 * Sets a widget's font to the callout text style, replacing its former font.
 */
#include "SystemData/SmallControl.h"

#include "Design/Typography.h"

#include <QWidget>

namespace brevanto {

void makeSmall(QWidget& control) {
    control.setFont(Typography::font(TextStyle::callout));
}

} // namespace brevanto
