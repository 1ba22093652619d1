#pragma once
// How a node looks wherever nodes are listed (the table's name cell, the column
// browser's rows and its details column, the panes' status line): its symbol image, the
// badges its flags raise, and the line assistive technologies speak for it. Pure
// functions of the node: they read no model, preference or index, so the same node looks
// the same everywhere.

#include "StorageDomain/FileNode.h"

#include <QString>
#include <string_view>
#include <vector>

namespace brevanto {

/// A short label beside a node's name that says how it was measured.
struct NodeBadge {
    /// The badge's tint; the views resolve it to the desktop's orange, its blue or the
    /// secondary foreground.
    enum class Tint { orange, blue, secondary };

    QString text;
    Tint tint = Tint::secondary;
    /// One sentence, the badge's tooltip.
    QString help;

    bool operator==(const NodeBadge&) const = default;
};

/// The symbol image of the node: a lock when it could not be read, a drive where
/// another volume was not crossed, else by its kind.
std::string_view symbolName(const FileNode& node);
/// The badges of the node's flags, in a fixed order; a node never has two with one text.
std::vector<NodeBadge> badges(const FileNode& node);
/// Whether the file preview shows the node: a regular file. A folder, a link or a special
/// file would open a window that only says it is not previewed.
bool isPreviewable(const FileNode& node);
/// "<name>, folder|file, <allocated size in decimal units> allocated[, partial]",
/// whatever metric and unit style the rest of the window shows.
QString accessibilitySummary(const FileNode& node);

} // namespace brevanto
