#include "SystemData/SystemDataPlatform.h"

#include "AppInventory/DesktopApplicationDiscovery.h"
#include "CleanupEngine/CleanupRuleSet.h"
#include "Model/UserFolders.h"
#include "StorageIndex/XdgFolders.h"

#include <QProcess>
#include <QStringList>

namespace brevanto {

SystemDataServices systemDataServices(AsyncWork& work) {
    SystemDataServices services;
    services.work = &work;
    services.home = UserFolders::home();
    services.loadRules = []() -> std::optional<std::vector<CleanupRule>> {
        auto rules = CleanupRuleSet::bundled();
        if (!rules)
            return std::nullopt;
        return std::move(*rules);
    };
    services.applicationFolders = [home = services.home] {
        // The entry folders as the application inventory reads them, the first first;
        // without a home folder only the system's.
        auto locations = DesktopApplicationDiscovery::Locations::forHome(home.value_or(RawPath()),
                                                                         XdgFolders::processEnvironment());
        std::vector<RawPath> folders;
        if (home)
            folders.push_back(locations.dataHome.appending("applications"));
        for (const RawPath& dir : locations.dataDirs)
            folders.push_back(dir.appending("applications"));
        return folders;
    };
    services.launchEntry = [](const RawPath& entry) {
        // An argument vector, never a shell; the application keeps the session's
        // environment, which it needs to reach the display.
        QProcess::startDetached(
            QStringLiteral("gio"),
            {QStringLiteral("launch"),
             QString::fromLocal8Bit(entry.bytes().data(), static_cast<qsizetype>(entry.bytes().size()))});
    };
    return services;
}

} // namespace brevanto
