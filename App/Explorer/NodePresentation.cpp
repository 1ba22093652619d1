/*
 * Turns a node's flags and kind into its symbol, its badges and its spoken line. For the symbol
 * the first matching rule wins, while the badges are gathered flag by flag, so a node can carry
 * several at once.
 */
#include "Explorer/NodePresentation.h"

#include "StorageDomain/ByteFormatting.h"

namespace brevanto {

// Flags are asked before the kind, and unreadable before a skipped mount point: a bundle directory
// that could not be read shows the lock, not the box. The returned views point at string literals,
// so callers may keep them.
std::string_view symbolName(const FileNode& node) {
    if (node.flags.contains(NodeFlags::unreadable))
        return "lock.fill";
    if (node.flags.contains(NodeFlags::mountPointSkipped))
        return "externaldrive";
    switch (node.kind) {
    case NodeKind::file:
        return node.flags.contains(NodeFlags::dataless) ? "icloud" : "doc";
    case NodeKind::directory:
        // The icon set's package box stands for a bundle directory.
        return node.flags.contains(NodeFlags::package) ? "shippingbox" : "folder.fill";
    case NodeKind::symlink:
        return "arrow.turn.up.right";
    case NodeKind::other:
        break;
    }
    return "questionmark.square";
}

// The order of the tests is the order of the badges. A file flagged both as a hard link and as
// compressed below its length gets "Hard link", then "Compressed"; a node without flags gets an
// empty list.
std::vector<NodeBadge> badges(const FileNode& node) {
    using Tint = NodeBadge::Tint;
    const NodeFlags flags = node.flags;
    std::vector<NodeBadge> result;
    auto add = [&](const char* text, Tint tint, const char* help) {
        result.push_back({QString::fromUtf8(text), tint, QString::fromUtf8(help)});
    };
    // Kept in a variable because it also silences the "Partial" badge: a node that is both
    // unreadable and incomplete shows "No access" alone.
    bool unreadable = flags.contains(NodeFlags::unreadable);
    if (unreadable)
        add("No access", Tint::orange, "This location could not be read. Its size is not included.");
    // An unreadable node's size is no lower bound of anything: "No access" says it all.
    if (flags.contains(NodeFlags::incomplete) && !unreadable)
        add("Partial", Tint::orange,
            "Some content inside could not be measured; the size shown is a lower bound.");
    if (flags.contains(NodeFlags::mountPointSkipped))
        add("Other volume", Tint::secondary,
            "A different volume is mounted here; it is measured separately.");
    if (flags.contains(NodeFlags::excluded))
        add("Excluded", Tint::secondary, "Skipped because it is in your exclusions.");
    if (flags.contains(NodeFlags::coveredElsewhere))
        add("Counted elsewhere", Tint::secondary,
            "This content is reached through another path and counted there, so it is not counted twice.");
    // Also read by the last test, so a placeholder is not called sparse as well.
    bool dataless = flags.contains(NodeFlags::dataless);
    if (dataless)
        add("iCloud", Tint::blue,
            "Cloud placeholder: content is not stored on this Mac and was not downloaded.");
    if (flags.contains(NodeFlags::hardLinkSecondary))
        add("Hard link", Tint::secondary,
            "Another path to the same file. Its space is counted once, at another path.");
    // A placeholder takes less space than its length because its content is elsewhere.
    if (flags.contains(NodeFlags::allocatedBelowLogical) && node.kind == NodeKind::file && !dataless)
        add(flags.contains(NodeFlags::compressed) ? "Compressed" : "Sparse", Tint::secondary,
            "Uses less disk space than its length.");
    return result;
}

bool isPreviewable(const FileNode& node) {
    return node.kind == NodeKind::file;
}

// The size is the allocated one in decimal units, fixed here and not taken from a setting, so the
// spoken line does not change with the metric on screen.
QString accessibilitySummary(const FileNode& node) {
    QString summary = QString::fromStdString(node.displayName);
    summary += node.kind == NodeKind::directory ? QStringLiteral(", folder") : QStringLiteral(", file");
    summary += QStringLiteral(", ") + QString::fromStdString(ByteFormatting::string(
                                          node.measurement.allocatedBytes, ByteUnitStyle::decimal));
    summary += QStringLiteral(" allocated");
    if (node.flags.contains(NodeFlags::incomplete))
        summary += QStringLiteral(", partial");
    return summary;
}

} // namespace brevanto
