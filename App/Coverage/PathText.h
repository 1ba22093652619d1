#pragma once
// How the coverage views show a path: its display text (raw bytes rendered, control
// characters and invalid bytes escaped), in the desktop's fixed-pitch font at the size
// of a text style.

#include "Design/Typography.h"
#include "StorageDomain/RawPath.h"

#include <QFont>
#include <QString>

namespace brevanto {

QFont pathFont(TextStyle style);
QString displayText(const RawPath& path);

} // namespace brevanto
