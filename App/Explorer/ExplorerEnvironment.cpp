/*
 * Narrows the application model's explorer interface with qobject_cast, whose null result for
 * another type ends in qFatal.
 */
#include "Explorer/ExplorerEnvironment.h"

#include "Model/AppModel.h"

#include <QtGlobal>

namespace brevanto {

ExplorerModel& explorerOf(AppModel& app) {
    auto* explorer = qobject_cast<ExplorerModel*>(&app.explorer());
    if (!explorer)
        qFatal("The explorer views need the Explorer page's own model.");
    return *explorer;
}

} // namespace brevanto
