#pragma once
// The shell over an application model made of fakes: a tray the test controls, a
// counting start-up, and an event loop whose end is recorded rather than taken.

#include "Model/AppModel.h"
#include "Shell/BrevantoApp.h"
#include "Shell/MainWindow.h"
#include "Shell/SystemTray.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeStorageIndex.h"
#include "TestSupport/QtPrinters.h"

#include <QPointer>
#include <memory>

namespace brevanto::test {

class FakeTray final : public SystemTray {
public:
    bool available = true;
    bool visible = false;
    QMenu* menu = nullptr;

    bool isAvailable() const override { return available; }
    void setVisible(bool shown) override { visible = shown; }
    bool isVisible() const override { return visible; }
    void setMenu(QMenu* given) override { menu = given; }
    void click() { emit clicked(); }
};

struct ShellFixture {
    AppModelFixture models;
    std::unique_ptr<AppModel> model;
    QPointer<FakeTray> tray;
    int starts = 0;
    int loopEnds = 0;
    /// How often quitting began (the countdown of the entry's quit deadline started).
    int quittings = 0;
    std::unique_ptr<BrevantoApp> app;

    /// The shell with `views`; a tray that `trayAvailable` says the desktop has.
    void make(ShellViews views = {}, bool trayAvailable = true) {
        if (!model)
            model = models.make();
        auto fake = std::make_unique<FakeTray>();
        fake->available = trayAvailable;
        tray = fake.get();
        app = std::make_unique<BrevantoApp>(*model, std::move(views),
                                            BrevantoApp::Services{.start = [this] { ++starts; },
                                                                  .tray = std::move(fake),
                                                                  .endEventLoop = [this] { ++loopEnds; },
                                                                  .quitting = [this] { ++quittings; }});
    }

    /// The Explorer page over scan 7 with one item of 500 bytes chosen, whose path the
    /// index knows as /data/old.iso.
    void chooseInExplorer() {
        model->setPage(Page::explorer);
        explorer().open(models.indexOpener->index, 7, SizeMetric::allocated);
        models.indexOpener->index->pathCall.answer = std::optional<RawPath>(RawPath("/data/old.iso"));
        FileNode node;
        node.id = 11;
        node.parentID = 1;
        node.measurement.allocatedBytes = 500;
        explorer().select({11}, {node});
    }

    MainWindow& window() const { return app->window(); }
    RecordingExplorerModel& explorer() const { return *models.pages->explorer; }
    RecordingCleanupModel& cleanup() const { return *models.pages->cleanup; }
};

} // namespace brevanto::test
