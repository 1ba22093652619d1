/*
 * Typed reads sit on top of the virtual value(): each fetches the variant once and tests its
 * stored type, so a value of an unexpected type reads as absent instead of being converted. The
 * in-memory store is a plain ordered map of variants.
 */
#include "Model/Preferences.h"

namespace brevanto {

std::optional<bool> Preferences::boolean(const QString& key) const {
    QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        // What QSettings writes for a Boolean; "maybe", "1" or "yes" are not Booleans.
        if (stored.toString() == QLatin1String("true"))
            return true;
        if (stored.toString() == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<QString> Preferences::text(const QString& key) const {
    QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

std::optional<QByteArray> Preferences::data(const QString& key) const {
    QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray();
}

QVariant MemoryPreferences::value(const QString& key) const {
    auto found = values_.find(key);
    // contains() relies on the invalid QVariant returned for a missing key.
    return found == values_.end() ? QVariant() : found->second;
}

void MemoryPreferences::setValue(const QString& key, const QVariant& value) {
    // Replaces an earlier value; an invalid QVariant stored here still reads as a missing key.
    values_[key] = value;
}

void MemoryPreferences::remove(const QString& key) {
    values_.erase(key);
}

} // namespace brevanto
