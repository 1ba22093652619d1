#pragma once
// The built brevanto as a child process, with its runtime, configuration, data, cache
// and home folders in a temporary tree, no session bus, and the platform a test names;
// killed with the test if it still runs.

#include "TestSupport/TempTree.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <map>
#include <sys/stat.h>

namespace brevanto::test {

class BrevantoProcess {
public:
    /// Starts it with `arguments` and, on top of the folders, `environment` (by default
    /// the offscreen platform).
    BrevantoProcess(const TempTree& tree, const QStringList& arguments,
                    const std::map<QString, QString>& environment = {
                        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        const std::pair<const char*, const char*> folders[] = {{"XDG_RUNTIME_DIR", "run"},
                                                               {"XDG_CONFIG_HOME", "config"},
                                                               {"XDG_DATA_HOME", "data"},
                                                               {"XDG_CACHE_HOME", "cache"},
                                                               {"HOME", "home"}};
        for (const auto& [variable, folder] : folders) {
            ::mkdir(tree.path(folder).c_str(), 0700);
            variables.insert(QString::fromLatin1(variable), QString::fromStdString(tree.path(folder)));
        }
        // The desktop's services are absent, as on a bare session, and the developer's
        // own session is left alone.
        variables.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // In a sanitizer build, what libdbus keeps of that failed connection is its own.
        QString leaks = variables.value(QStringLiteral("LSAN_OPTIONS"));
        variables.insert(QStringLiteral("LSAN_OPTIONS"),
                         (leaks.isEmpty() ? QString() : leaks + QLatin1Char(':')) +
                             QStringLiteral("suppressions=" BREVANTO_SHELL_TESTS_DIR "/leaks.supp"));
        for (const auto& [name, value] : environment)
            variables.insert(name, value);
        process_.setProcessEnvironment(variables);
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.start(QStringLiteral(BREVANTO_EXECUTABLE), arguments);
    }
    ~BrevantoProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30'000);
        }
    }
    BrevantoProcess(const BrevantoProcess&) = delete;
    BrevantoProcess& operator=(const BrevantoProcess&) = delete;

    QProcess& process() { return process_; }

private:
    QProcess process_;
};

} // namespace brevanto::test
