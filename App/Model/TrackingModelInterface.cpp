/*
 * Gives each rescan interval its English label; a value outside the enumeration passes the switch
 * and reads "Daily".
 */
#include "Model/TrackingModelInterface.h"

namespace brevanto {

QString TrackingModelInterface::label(Interval interval) {
    switch (interval) {
    case Interval::sixHours:
        return QStringLiteral("Every 6 hours");
    case Interval::twelveHours:
        return QStringLiteral("Every 12 hours");
    case Interval::daily:
        return QStringLiteral("Daily");
    }
    return QStringLiteral("Daily");
}

} // namespace brevanto
