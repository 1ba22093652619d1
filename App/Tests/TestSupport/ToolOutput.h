#pragma once
// What a system tool prints, for tests that compare the application's figures with the
// tools' own on the machine they run on.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevanto::test {

/// The standard output of `tool` run with `arguments` in the C locale, with the
/// "NAME=value" entries of `extra` set too; absent when it is not installed or
/// fails.
inline std::optional<QString> toolOutput(const QString& tool, const QStringList& arguments,
                                         const QStringList& extra = {}) {
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    for (const QString& entry : extra)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace brevanto::test
