/*
 * Attempts the change, puts a fixed text before any refusal's reason, and reads the status after
 * success and failure alike.
 */
#include "Model/LoginItem.h"

namespace brevanto {

LoginItemChange changeLoginItem(LoginItem& item, bool enabled) {
    LoginItemChange change;
    if (auto outcome = item.setEnabled(enabled); !outcome)
        change.problem = TrackingModelInterface::linuxLoginItemRefusal + outcome.error();
    change.status = item.status();
    return change;
}

} // namespace brevanto
