#pragma once
// The settings tests' fakes of the desktop (a login item, a notification service) and
// an application model over the usual fakes whose tracking model is given them.

#include "Model/LoginItem.h"
#include "Model/NotificationCenter.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeCall.h"
#include "TestSupport/ViewTestScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <memory>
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
    FakeCall<bool> allowedCall;
    QFuture<bool> allowed() override { return allowedCall(); }
};

struct SettingsFixture : AppModelFixture {
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeNotificationCenter> notifications = std::make_shared<FakeNotificationCenter>();
    ViewTestScope scope;

    SettingsFixture() { useLoginItem(loginItem); }
    ~SettingsFixture() { notifications->allowedCall.drop(); }

    /// The tracking model of the next model made speaks to `item`.
    void useLoginItem(std::shared_ptr<LoginItem> item) {
        pages = std::make_shared<RecordingPageModelFactory>(TrackingSystem{std::move(item), notifications});
    }
};

/// Lets the rows a list took out go, as the event loop would.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The visible descendants of `root` of type T whose text is `text`.
template <class T>
T* findText(QWidget& root, const QString& text) {
    for (T* child : root.findChildren<T*>())
        if (child->text() == text)
            return child;
    return nullptr;
}

} // namespace brevanto::test
