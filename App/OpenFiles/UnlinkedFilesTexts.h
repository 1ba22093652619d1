#pragma once
// The fixed texts of the sheet of deleted files still in use, and the texts of one of
// its rows.

#include "Scanner/UnlinkedFileInspector.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/RawPath.h"

#include <QString>

namespace brevanto::UnlinkedFilesTexts {

inline const QString title = QStringLiteral("Deleted files still in use");
inline const QString explanation = QStringLiteral(
    "A running process may retain a file after deletion. This inspection lists visible regular files with "
    "zero links for your user only. Close the owning app normally when appropriate. Nothing is deleted or "
    "stopped.");
inline const QString inspecting = QStringLiteral("Inspecting open files\u2026");
inline const QString noMatches = QStringLiteral("No visible matches");
inline const QString noMatchesDetail =
    QStringLiteral("Other users, protected processes, or changing files may not be visible.");
/// In place of "No visible matches" when lsof did not run to its end: an empty list is
/// then no finding.
inline const QString unfinished = QStringLiteral("The inspection did not finish");
inline const QString unfinishedDetail =
    QStringLiteral("Deleted files may still be in use; this inspection could not list them.");
inline const QString caption =
    QStringLiteral("Sizes are logical, not verified reclaimable bytes. Multiple descriptors may refer to one "
                   "file; no total is added to disk usage.");
inline const QString inspectAgain = QStringLiteral("Inspect Again");
inline const QString done = QStringLiteral("Done");
inline const QString unknown = QStringLiteral("Unknown");

/// The row's title: the command, or "Process <pid>" when lsof gave none. A command is a
/// name from the machine: its control characters are escaped, so it stays on one line.
inline QString rowTitle(const UnlinkedFile& file) {
    return file.command.empty() ? QStringLiteral("Process %1").arg(file.pid)
                                : QString::fromStdString(DisplayName::render(file.command));
}
/// How the process holds the file: "Descriptor 27", "Mapped into memory", "Running program".
inline QString rowHold(const UnlinkedFile& file) {
    switch (file.hold()) {
    case UnlinkedFile::Hold::mapping:
        return QStringLiteral("Mapped into memory");
    case UnlinkedFile::Hold::program:
        return QStringLiteral("Running program");
    case UnlinkedFile::Hold::descriptor:
        break;
    }
    return QStringLiteral("Descriptor %1").arg(QString::fromStdString(DisplayName::render(file.descriptor)));
}
/// "PID 812 · Descriptor 27 · Logical size".
inline QString rowDetail(const UnlinkedFile& file) {
    return QStringLiteral("PID %1 \u00B7 %2 \u00B7 Logical size").arg(file.pid).arg(rowHold(file));
}
/// The logical size in the user's units, or "Unknown".
inline QString rowSize(const UnlinkedFile& file, ByteUnitStyle style) {
    return file.logicalBytes ? QString::fromStdString(ByteFormatting::string(*file.logicalBytes, style))
                             : unknown;
}

} // namespace brevanto::UnlinkedFilesTexts
