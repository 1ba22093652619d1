// The update check: which information maps configure it, and how the model mirrors a
// controller's can-check flag, including values that come from another thread and
// after the model is gone.

#include "Model/UpdaterModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

namespace brevanto {
namespace {

const QString feed = QStringLiteral("https://updates.example.org/appcast.xml");
const QString key44 = QString(44, QLatin1Char('k'));

// Stands in for the real component: it keeps the model's handler in `changed` so a test can send
// values through it at a chosen moment, and counts in `checks` the update checks asked for.
struct FakeController final : UpdaterController {
    // The handle a caller holds while it observes; its destructor clears `observed`. It refers
    // back to the controller, so it must be destroyed before the controller is.
    struct Kept final : Observation {
        explicit Kept(FakeController& owner)
            : owner(owner) {}
        ~Kept() override { owner.observed = false; }
        FakeController& owner;
    };

    std::function<void(bool)> changed;
    bool observed = false;
    bool value = false;
    int checks = 0;

    std::unique_ptr<Observation> observeCanCheckForUpdates(std::function<void(bool)> handler) override {
        changed = std::move(handler);
        observed = true;
        // Tells the current value before returning, so the handler runs while the observer is
        // still being set up.
        changed(value);
        return std::make_unique<Kept>(*this);
    }
    bool canCheckForUpdates() const override { return value; }
    void checkForUpdates() override { ++checks; }

    /// The component's flag changes, and it tells from a thread of its own.
    void set(bool can) {
        value = can;
        // The join means the handler has returned when `set` does, and the captured `this` cannot
        // outlive the call. What the handler passed on to the GUI thread may still be waiting for
        // the event loop.
        std::thread([this, can] { changed(can); }).join();
    }
};

TEST(UpdaterModel, OnlyAnHttpsFeedAndA44CharacterKeyConfigure) {
    struct Case {
        const char* name;
        QVariantMap information;
        bool configured;
    };
    // The two `not text` rows hold a QByteArray and a QUrl. A QVariant could convert both to the
    // right string, so the check has to look at the stored type.
    const Case cases[] = {
        {"https and 44", {{UpdaterModel::feedURLKey, feed}, {UpdaterModel::publicKeyKey, key44}}, true},
        {"plain http",
         {{UpdaterModel::feedURLKey, QStringLiteral("http://updates.example.org/a.xml")},
          {UpdaterModel::publicKeyKey, key44}},
         false},
        {"upper-case scheme",
         {{UpdaterModel::feedURLKey, QStringLiteral("HTTPS://updates.example.org/a.xml")},
          {UpdaterModel::publicKeyKey, key44}},
         false},
        {"43 characters",
         {{UpdaterModel::feedURLKey, feed}, {UpdaterModel::publicKeyKey, key44.left(43)}},
         false},
        {"45 characters",
         {{UpdaterModel::feedURLKey, feed}, {UpdaterModel::publicKeyKey, key44 + "k"}},
         false},
        {"no key", {{UpdaterModel::feedURLKey, feed}}, false},
        {"no feed", {{UpdaterModel::publicKeyKey, key44}}, false},
        {"empty map", {}, false},
        {"key not text",
         {{UpdaterModel::feedURLKey, feed}, {UpdaterModel::publicKeyKey, key44.toUtf8()}},
         false},
        {"feed not text",
         {{UpdaterModel::feedURLKey, QUrl(feed)}, {UpdaterModel::publicKeyKey, key44}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdaterModel::isConfigured(c.information), c.configured);
        int made = 0;
        // The factory counts its calls: an unconfigured model must not build a controller at all,
        // not merely ignore it.
        UpdaterModel model(c.information, [&made] {
            ++made;
            return std::make_unique<FakeController>();
        });
        EXPECT_EQ(model.isConfigured(), c.configured);
        EXPECT_EQ(made, c.configured ? 1 : 0);
        EXPECT_EQ(model.controller() != nullptr, c.configured);
        // False in the configured row too, because the fake's own `value` starts false.
        EXPECT_FALSE(model.canCheckForUpdates());
        model.checkForUpdates(); // without a controller, nothing
    }
}

TEST(UpdaterModel, TheFlagFollowsTheController) {
    QVariantMap information{{UpdaterModel::feedURLKey, feed}, {UpdaterModel::publicKeyKey, key44}};
    FakeController* controller = nullptr;
    auto model = std::make_unique<UpdaterModel>(information, [&controller] {
        auto made = std::make_unique<FakeController>();
        made->value = true;
        // A borrowed pointer taken before ownership moves to the model; it is good only while the
        // model keeps the controller.
        controller = made.get();
        return made;
    });
    QSignalSpy changes(model.get(), &UpdaterModelInterface::canCheckForUpdatesChanged);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->observed);
    // The first value arrives with the set-up and is stored on the GUI thread.
    EXPECT_FALSE(model->canCheckForUpdates());
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->canCheckForUpdates(); }));
    EXPECT_EQ(changes.count(), 1);

    controller->set(true); // equal: stored silently
    // Runs the queued delivery, so an unchanged count means the equal value arrived quietly and
    // not that it is still on its way.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
    controller->set(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->canCheckForUpdates(); }));
    EXPECT_EQ(changes.count(), 2);

    model->checkForUpdates();
    EXPECT_EQ(controller->checks, 1);

    // A value the component sends after the model is gone is dropped.
    std::function<void(bool)> late = controller->changed;
    model.reset();
    // Called through a copy of the handler, since the controller that held the original was handed
    // to the model. The events are then processed so that anything queued for the destroyed model
    // would show itself.
    late(true);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace brevanto
