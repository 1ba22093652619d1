#pragma once
// How far apart two colours read, as the accessibility guidelines measure it: from 1
// (the same) to 21 (black on white); text needs at least 4.5 against what it is drawn on.

#include <QColor>

namespace brevanto {

/// The contrast of two opaque colours.
double colorContrast(QColor first, QColor second);

} // namespace brevanto
