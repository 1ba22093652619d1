/*
 * Turns nodes and folded counts into display strings, converting the domain's UTF-8 text to
 * QString and formatting numbers for the current locale.
 */
#include "Visualization/SceneTitles.h"

#include "Model/ModelTexts.h"
#include "StorageDomain/RawPath.h"

#include <QLocale>

namespace brevanto {

QString nodeTitle(const FileNode& node) {
    return QString::fromStdString(node.displayName);
}

QString folderTitle(const FileNode& folder) {
    // A missing parent marks a scan root, whose name is a path: "/data/photos" is titled "photos".
    if (folder.parentID)
        return nodeTitle(folder);
    return QString::fromStdString(DisplayName::render(RawPath(folder.name).lastComponent()));
}

QString foldedTitle(std::int64_t count) {
    return QLocale().toString(static_cast<qlonglong>(count)) +
           byCount(count, " smaller item", " smaller items");
}

QString foldedShortTitle(std::int64_t count) {
    return QLocale().toString(static_cast<qlonglong>(count)) + QStringLiteral(" smaller");
}

} // namespace brevanto
