#include "Shell/ApplicationEntry.h"

#include "Model/AppModel.h"
#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/HistoryStoreAdapter.h"
#include "Model/InertPageModels.h"
#include "Model/LaunchKeys.h"
#include "Model/StorageIndexAdapter.h"
#include "Model/UserFolders.h"
#include "Shell/FileDialogPanel.h"
#include "Shell/SingleInstance.h"
#include "StorageIndex/StorageIndex.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace brevanto {

int runApplication(int argc, char** argv) {
    // Launch keys come from the raw bytes, before Qt takes its own arguments out.
    LaunchKeys launchKeys = LaunchKeys::parse(argc, argv);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brevanto"));

    RawPath indexPath = launchKeys.indexOverride().value_or(StorageIndex::defaultURL().value_or(RawPath()));
    SingleInstance instance(UserFolders::runtimeFolder(), indexPath);
    SingleInstance::Start start = instance.start();
    if (start == SingleInstance::Start::handedOver || start == SingleInstance::Start::otherDidNotAnswer) {
        QTextStream(stdout) << SingleInstance::startText(start) << Qt::endl;
        return start == SingleInstance::Start::handedOver ? 0 : 1;
    }

    AsyncWork work;
    AppServices services;
    services.launchKeys = launchKeys;
    services.preferences = AppModel::openPreferences(launchKeys);
    services.clock = std::make_shared<QtClock>();
    services.work = &work;
    services.pages = std::make_shared<InertPageModelFactory>();
    services.indexOpener = std::make_shared<StorageIndexAdapter::Opener>(work);
    services.historyOpener = std::make_shared<HistoryStoreAdapter::Opener>(work);
    services.home = UserFolders::home();
    services.panels = std::make_shared<FileDialogPanel>();
    AppModel model(std::move(services));

    // The main window's content comes with the shell; until then it is an empty window.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Brevanto"));
    window.setMinimumSize(820, 520);
    window.resize(1100, 720);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, [&window, &model] {
        window.show();
        window.raise();
        window.activateWindow();
        // Shown again: the volumes and access are looked at again.
        model.start();
    });
    window.show();
    // The start-up sequence runs once the window is on screen.
    QTimer::singleShot(0, &model, [&model] { model.start(); });
    return application.exec();
}

} // namespace brevanto
