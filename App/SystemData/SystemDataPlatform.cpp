#include "SystemData/SystemDataPlatform.h"

#include "CleanupEngine/CleanupRuleSet.h"
#include "Model/UserFolders.h"

#include <QProcess>
#include <QStringList>
#include <cstdlib>

namespace brevanto {

namespace {

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

std::vector<RawPath> desktopEntryFolders(const std::optional<std::string>& dataHome,
                                         const std::optional<std::string>& dataDirs,
                                         const std::optional<RawPath>& home) {
    std::vector<RawPath> folders;
    if (dataHome && !dataHome->empty() && dataHome->front() == '/')
        folders.push_back(RawPath(*dataHome).appending("applications"));
    else if (home && !home->bytes().empty())
        folders.push_back(home->appending(".local").appending("share").appending("applications"));
    std::string dirs =
        dataDirs && !dataDirs->empty() ? *dataDirs : std::string("/usr/local/share:/usr/share");
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir.front() == '/')
            folders.push_back(RawPath(dir).appending("applications"));
        start = end + 1;
    }
    return folders;
}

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
        return desktopEntryFolders(environmentValue("XDG_DATA_HOME"), environmentValue("XDG_DATA_DIRS"),
                                   home);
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
