#include "Shell/ApplicationEntry.h"

#include "Explorer/FreedesktopServices.h"
#include "Explorer/StorageExplorerIndex.h"
#include "Model/AppModel.h"
#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/HistoryStoreAdapter.h"
#include "Model/LaunchKeys.h"
#include "Model/UserFolders.h"
#include "Shell/ApplicationPageModels.h"
#include "Shell/BrevantoApp.h"
#include "Shell/FileDialogPanel.h"
#include "Shell/QtSystemTray.h"
#include "Shell/QuitDeadline.h"
#include "Shell/SingleInstance.h"
#include "StorageIndex/StorageIndex.h"

#include <QApplication>
#include <QTextStream>

namespace brevanto {

AppServices applicationServices(LaunchKeys launchKeys, AsyncWork& work,
                                std::shared_ptr<DesktopServices> desktop) {
    auto clock = std::make_shared<QtClock>();
    auto indexes = std::make_shared<StorageExplorerIndex::Opener>(work);
    AppServices services;
    services.preferences = AppModel::openPreferences(launchKeys);
    services.pages =
        std::make_shared<ApplicationPageModels>(work, clock, std::move(desktop), indexes, launchKeys);
    services.launchKeys = std::move(launchKeys);
    services.clock = clock;
    services.work = &work;
    services.indexOpener = indexes;
    services.historyOpener = std::make_shared<HistoryStoreAdapter::Opener>(work);
    services.home = UserFolders::home();
    services.panels = std::make_shared<FileDialogPanel>();
    return services;
}

int runApplication(int argc, char** argv) {
    // Declared first, so that it outlasts everything below: once quitting has begun, the
    // process ends within its grace however long an object takes to close.
    QuitDeadline deadline;
    // Launch keys come from the raw bytes, before Qt takes its own arguments out.
    LaunchKeys launchKeys = LaunchKeys::parse(argc, argv);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevanto"));
    QApplication::setApplicationVersion(BrevantoApp::version());
    // The window hides to the tray and quitting waits for the scans: the application
    // ends its event loop itself.
    QApplication::setQuitOnLastWindowClosed(false);

    RawPath indexPath = launchKeys.indexOverride().value_or(StorageIndex::defaultURL().value_or(RawPath()));
    SingleInstance instance(UserFolders::runtimeFolder(), indexPath);
    SingleInstance::Start start = instance.start();
    if (start != SingleInstance::Start::first && start != SingleInstance::Start::unguarded) {
        QTextStream(stdout) << SingleInstance::startText(start) << Qt::endl;
        return start == SingleInstance::Start::handedOver ? 0 : 1;
    }

    // The pool outlives the model, and the model the shell.
    AsyncWork work;
    auto desktop = std::make_shared<FreedesktopServices>();
    AppModel model(applicationServices(launchKeys, work, desktop));

    BrevantoApp app(model, applicationViews(desktop),
                    {.start = [&model] { model.start(); },
                     .tray = std::make_unique<QtSystemTray>(),
                     .endEventLoop = [] { QCoreApplication::exit(0); },
                     .quitting = [&deadline] { deadline.arm(); }});
    QObject::connect(&instance, &SingleInstance::showRequested, &app, &BrevantoApp::showMainWindow);
    // A fresh data folder has no index file until the index makes it: its lock is taken
    // then, so that a start through a link to the file finds this one.
    QObject::connect(&model, &AppModel::indexChanged, &instance, &SingleInstance::holdIndexFile);
    QObject::connect(&app, &BrevantoApp::quitStarted, &instance, &SingleInstance::setQuitting);
    app.showMainWindow();
    int code = application.exec();
    // What is left (the model, the pool) ends without an event loop to answer on. The
    // event loop also ends when the session does, without a quit: the countdown runs
    // from here then.
    instance.stopListening();
    deadline.arm();
    return code;
}

} // namespace brevanto
