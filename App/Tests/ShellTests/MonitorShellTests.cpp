// The system monitor in the shell: the Monitor page is its view, the tray icon's click
// opens the monitor's panel, which samples while it is open, and its two buttons bring
// the main window forward, one of them on the Monitor page; without the monitor's own
// model the click opens the window.

#include "Design/StyledButton.h"
#include "Monitor/MenuBarMonitor.h"
#include "Monitor/MonitorView.h"
#include "Shell/ContentView.h"
#include "Shell/PageHost.h"
#include "ShellFixture.h"
#include "SystemMonitorTests/FakeProcessSources.h"
#include "SystemMonitorTests/FakeSystemSources.h"
#include "TestSupport/FakeDesktopServices.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// Runs the shell over fake system and process sources and checks who observes the monitor model at
// each moment. SetUp installs the model's factory, gives the shell one startup volume, builds it
// and keeps a pointer to the resulting model. The tests then drive pages, tray and panel buttons,
// and read the model's observer count: a visible Monitor page or an open panel adds one, and
// leaving or closing takes it away. A last test builds the shell without that factory.
class MonitorShell : public testing::Test {
protected:
    void SetUp() override {
        // Set before make(), since the shell model is used right after it. The lambda reads the
        // clock and work pool when it is called, not here.
        shell.models.pages->makeMonitorModel = [this] {
            return std::make_unique<MonitorModel>(MonitorServices{.clock = shell.models.clock,
                                                                  .work = shell.models.work.get(),
                                                                  .system = system,
                                                                  .processes = processes,
                                                                  .applications = nullptr,
                                                                  .terminator = std::nullopt});
        };
        shell.models.volumes->set(
            std::vector<Volume>{test::volume("root", "/", {VolumeRole::startupData}, 5'000)});
        shell.make(applicationViews(std::make_shared<test::FakeDesktopServices>()));
        ASSERT_TRUE(test::settle(shell.model->refreshVolumes()));
        // The cast yields null for any other kind of monitor, so the assertion below also proves
        // that the factory above was used.
        monitor = qobject_cast<MonitorModel*>(&shell.model->monitor());
        ASSERT_NE(monitor, nullptr);
    }

    /// The panel the tray's click opened; null when none is open.
    static MenuBarMonitor* openPanel() {
        // Hidden top-level windows are listed too, so visibility is checked first; the panel is
        // looked for among a window's descendants.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                if (auto* panel = window->findChild<MenuBarMonitor*>())
                    return panel;
        return nullptr;
    }

    std::shared_ptr<test::FakeSystemSources> system = std::make_shared<test::FakeSystemSources>();
    std::shared_ptr<test::FakeProcessSources> processes = std::make_shared<test::FakeProcessSources>();
    test::ShellFixture shell;
    // Borrowed from the shell's model, so it is valid only while that lives.
    MonitorModel* monitor = nullptr;
};

TEST_F(MonitorShell, TheMonitorPageIsItsView) {
    shell.model->setPage(Page::monitor);
    shell.app->showMainWindow();
    auto* page = qobject_cast<MonitorView*>(shell.window().content().pageHost()->currentView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(monitor->observers(), 1);
    shell.model->setPage(Page::drives);
    EXPECT_EQ(monitor->observers(), 0) << "the page left the screen";
}

TEST_F(MonitorShell, TheTrayPanelSamplesWhileOpenAndItsButtonsBringTheWindowForward) {
    shell.model->tracking().setShowMenuBarExtra(true);
    shell.tray->click();
    MenuBarMonitor* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(monitor->observers(), 1);
    // Waiting runs the event loop, which lets the first sample arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->tick() >= 1; }, 30'000));
    ASSERT_NE(panel->freeValue(), nullptr) << "the startup volume's free space";
    EXPECT_FALSE(shell.window().isVisible());

    panel->openButton()->click();
    EXPECT_TRUE(shell.window().isVisible());
    EXPECT_EQ(shell.model->page(), Page::overview) << "the page as it was";
    // The panel may close after the click returns, so the count is read only once it has gone.
    EXPECT_TRUE(QTest::qWaitFor([] { return openPanel() == nullptr; }, 10'000)) << "the panel closes";
    EXPECT_EQ(monitor->observers(), 0);

    // Hidden again, so that the later visibility check proves the second button's work.
    shell.window().close();
    shell.tray->click();
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    panel->openMonitorButton()->click();
    EXPECT_TRUE(shell.window().isVisible());
    EXPECT_EQ(shell.model->page(), Page::monitor);
    EXPECT_TRUE(QTest::qWaitFor([] { return openPanel() == nullptr; }, 10'000));
    // The panel's observer has gone and the page's has come: 1 + 1 - 1 = 1.
    EXPECT_EQ(monitor->observers(), 1) << "the Monitor page samples on";
}

TEST(MonitorShellWithoutItsModel, TheTrayClickOpensTheWindow) {
    test::ShellFixture shell;
    shell.make(applicationViews(std::make_shared<test::FakeDesktopServices>()));
    shell.tray->click();
    EXPECT_TRUE(shell.window().isVisible());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            EXPECT_EQ(window->findChild<MenuBarMonitor*>(), nullptr);
        }
    }
}

} // namespace
} // namespace brevanto
