#pragma once
// An application model over the usual fakes whose tracking model is given the fakes of
// a login item and a notification service.

#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeTrackingSystem.h"
#include "TestSupport/ViewTestScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <memory>
#include <vector>

namespace brevanto::test {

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
