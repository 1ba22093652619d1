#pragma once
// The coloured capsule that names how an item may be cleaned up; every place that shows
// a disposition draws it with the same text and colour.

#include "Design/Theme.h"
#include "StorageDomain/SystemDataModels.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace brevanto::DispositionTag {

inline constexpr double horizontalPadding = 5;
inline constexpr double verticalPadding = 1;
inline constexpr double fillOpacity = 0.15;

QString text(CleanupDisposition disposition);
/// Absent for `unknown`, which takes the secondary text colour.
std::optional<DynamicColor> tint(CleanupDisposition disposition);
QColor color(CleanupDisposition disposition);
QFont font();
QSizeF size(CleanupDisposition disposition);
/// Draws the capsule with its text centred in `rect`.
void paint(QPainter& painter, const QRectF& rect, CleanupDisposition disposition);
/// Draws the tag without its text where a row has no room for it: a dot of its colour.
void paintDot(QPainter& painter, const QRectF& rect, CleanupDisposition disposition);

} // namespace brevanto::DispositionTag
