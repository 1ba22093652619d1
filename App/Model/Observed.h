#pragma once
// The setter rule of every observed field of a model: store the new value and tell
// observers only when it differs from the old one.

#include <QObject> // emit
#include <utility>

namespace brevanto {

/// Stores `value` in `field` and emits `changed` of `owner` when they differ.
template <class Owner, class T, class V>
void assignObserved(Owner* owner, T& field, V&& value, void (Owner::*changed)()) {
    if (field == value)
        return;
    field = std::forward<V>(value);
    emit(owner->*changed)();
}

} // namespace brevanto
