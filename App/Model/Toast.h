#pragma once
// A short confirmation shown at the bottom of the main window for a few seconds,
// optionally with one action ("Undo" after a cleanup).

#include "StorageDomain/Uuid.h"

#include <QString>
#include <functional>
#include <optional>

namespace brevanto {

struct Toast {
    enum class Kind { success, info, warning };

    Uuid id = Uuid::random();
    Kind kind = Kind::info;
    QString title;
    std::optional<QString> detail;
    std::optional<QString> actionTitle;
    /// Runs on the GUI thread. The view offers it only together with `actionTitle`.
    std::function<void()> action;

    /// Two toasts are the same toast when their identifiers are equal.
    bool operator==(const Toast& other) const { return id == other.id; }
};

} // namespace brevanto
