#pragma once
// Paths are shown in the desktop's fixed-pitch font, at the size of a text style.

#include "Design/Typography.h"

#include <QFont>

namespace brevanto {

QFont pathFont(TextStyle style);

} // namespace brevanto
