#pragma once
// A preferences store in memory that counts its writes.

#include "Model/Preferences.h"

#include <vector>

namespace brevanto::test {

class RecordingPreferences final : public Preferences {
public:
    /// The keys written or removed, in order.
    std::vector<QString> writes;

    QVariant value(const QString& key) const override { return values_.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        writes.push_back(key);
        values_.setValue(key, value);
    }
    void remove(const QString& key) override {
        writes.push_back(key);
        values_.remove(key);
    }

private:
    MemoryPreferences values_;
};

} // namespace brevanto::test
