#pragma once
// The browser's compact controls (the section picker, the buttons of its bars): the
// callout size of the application's buttons.

class QWidget;

namespace brevanto {

void makeSmall(QWidget& control);

} // namespace brevanto
