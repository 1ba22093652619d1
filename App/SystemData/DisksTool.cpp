/*
 * Finds a disk tool and starts it through two functions handed to the constructor, so both the
 * check and the launch can be replaced; system() supplies the real ones.
 */
#include "SystemData/DisksTool.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace brevanto {

DisksTool DisksTool::system() {
    return DisksTool(
        [](const QString& path) {
            const QFileInfo file(path);
            return file.isFile() && file.isExecutable();
        },
        // An argument vector, never a shell; the tool outlives the call.
        [](const QString& program) { return QProcess::startDetached(program, QStringList{}); });
}

DisksTool::DisksTool(IsExecutable isExecutable, Start start)
    : isExecutable_(std::move(isExecutable))
    , start_(std::move(start)) {}

std::optional<QString> DisksTool::program() const {
    // List order is the preference. An empty check function finds no tool, where calling it would
    // throw.
    for (const QString& candidate : {gnomeDisks, partitionManager})
        if (isExecutable_ && isExecutable_(candidate))
            return candidate;
    return std::nullopt;
}

void DisksTool::open() const {
    // The lookup runs again here, so a tool removed since isAvailable() was asked is not started.
    if (const std::optional<QString> tool = program(); tool && start_)
        start_(*tool);
}

} // namespace brevanto
