#pragma once
// Fakes of the desktop that the change-tracking model speaks to: a login item and a
// notification service that records what it was asked to show.

#include "Model/LoginItem.h"
#include "Model/NotificationCenter.h"
#include "TestSupport/FakeCall.h"

#include <QString>
#include <optional>
#include <vector>

namespace brevanto::test {

class FakeLoginItem final : public LoginItem {
public:
    Status current = Status::notRegistered;
    /// Set: the next changes fail with this reason and leave `current` alone.
    std::optional<QString> refusal;
    std::vector<bool> asked;

    Status status() const override { return current; }
    std::expected<void, QString> setEnabled(bool enabled) override {
        asked.push_back(enabled);
        if (refusal)
            return std::unexpected(*refusal);
        current = enabled ? Status::enabled : Status::notRegistered;
        return {};
    }
};

class FakeNotificationCenter final : public NotificationCenter {
public:
    struct Posted {
        QString identifier;
        QString title;
        QString body;

        bool operator==(const Posted&) const = default;
    };

    FakeCall<bool> allowedCall;
    std::vector<Posted> posted;

    QFuture<bool> allowed() override { return allowedCall(); }
    void post(const QString& identifier, const QString& title, const QString& body) override {
        posted.push_back({identifier, title, body});
    }
};

} // namespace brevanto::test
