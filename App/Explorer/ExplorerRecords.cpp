/*
 * Carries a table sort to the index and back, reads the sort values out of a node, and gives each
 * view mode its symbol and caption. A column sort passes through `childOrder` to become the order
 * children are fetched in, and `comparator` turns such an order into the descriptor a table shows.
 * The functions keep no state, so they can be called in any order.
 */
#include "Explorer/ExplorerRecords.h"

#include "StorageIndex/KindLabel.h"

#include <limits>

namespace brevanto {

using Mode = ExplorerModelInterface::Mode;

// The key starts as allocated size, so `sortAllocated` and `other` only have to leave it alone.
// For example, `{sortItems, false}` becomes the item count key with `ascending` false.
ChildOrder childOrder(const SortComparator& comparator) {
    ChildOrder::Key key = ChildOrder::Key::size(SizeMetric::allocated);
    switch (comparator.keyPath) {
    case SortKeyPath::indexedKind:
        key = ChildOrder::Key::kind();
        break;
    case SortKeyPath::sortName:
        key = ChildOrder::Key::name();
        break;
    case SortKeyPath::sortLogical:
        key = ChildOrder::Key::size(SizeMetric::logical);
        break;
    case SortKeyPath::sortItems:
        key = ChildOrder::Key::itemCount();
        break;
    case SortKeyPath::sortModified:
        key = ChildOrder::Key::modified();
        break;
    case SortKeyPath::sortAllocated:
    case SortKeyPath::other:
        break;
    }
    return ChildOrder{key, comparator.forward};
}

// Undoes `childOrder` except for `other`: `{other, true}` goes out as allocated size ascending and
// comes back as `{sortAllocated, true}`, which does not compare equal to what went in.
SortComparator comparator(const ChildOrder& order) {
    SortKeyPath keyPath = SortKeyPath::sortAllocated;
    switch (order.key.kase) {
    case ChildOrder::Key::Case::size:
        keyPath =
            order.key.metric == SizeMetric::logical ? SortKeyPath::sortLogical : SortKeyPath::sortAllocated;
        break;
    case ChildOrder::Key::Case::name:
        keyPath = SortKeyPath::sortName;
        break;
    case ChildOrder::Key::Case::itemCount:
        keyPath = SortKeyPath::sortItems;
        break;
    case ChildOrder::Key::Case::kind:
        keyPath = SortKeyPath::indexedKind;
        break;
    case ChildOrder::Key::Case::modified:
        keyPath = SortKeyPath::sortModified;
        break;
    }
    return SortComparator{keyPath, order.ascending};
}

// Sizes, item counts and dates therefore start descending, with the largest or newest first.
bool defaultAscending(const ChildOrder::Key& key) {
    return key.kase == ChildOrder::Key::Case::name || key.kase == ChildOrder::Key::Case::kind;
}

std::string sortName(const FileNode& node) {
    return node.displayName;
}

int64_t sortAllocated(const FileNode& node) {
    return node.measurement.allocatedBytes;
}

int64_t sortLogical(const FileNode& node) {
    return node.measurement.logicalBytes;
}

int64_t sortItems(const FileNode& node) {
    return node.measurement.descendantCount;
}

double sortModified(const FileNode& node) {
    // Negative infinity is below every real time, so undated nodes come last in a descending sort
    // and first in an ascending one. Unlike NaN, it also compares consistently, which sorting
    // needs.
    return node.modificationTime ? node.modificationTime->secondsSince1970
                                 : -std::numeric_limits<double>::infinity();
}

std::string_view symbol(Mode mode) {
    switch (mode) {
    case Mode::list:
        return "list.bullet";
    case Mode::columns:
        return "rectangle.split.3x1";
    case Mode::treemap:
        return "square.grid.3x3.square";
    case Mode::sunburst:
        return "circle.circle";
    case Mode::largestFiles:
        return "arrow.down.doc";
    case Mode::cards:
        return "rectangle.grid.2x2";
    case Mode::bubbles:
        return "circle.grid.3x3";
    case Mode::mindMap:
        return "point.3.connected.trianglepath.dotted";
    case Mode::topSizes:
        return "chart.bar.xaxis";
    case Mode::ageMap:
        return "calendar";
    }
    // Reached only by a value that is none of the enumerators. The switch has no `default`, so a
    // compiler that checks enum switches can point out a mode added without a symbol.
    return "list.bullet";
}

std::string_view caption(Mode mode) {
    switch (mode) {
    case Mode::list:
        return "Everything in this folder.";
    case Mode::columns:
        return "Walk down through folders side by side.";
    case Mode::treemap:
        return "Each rectangle's area is its size.";
    case Mode::sunburst:
        return "Rings show folders inside folders.";
    case Mode::largestFiles:
        return "Every file in the scan.";
    case Mode::cards:
        return "This folder's contents as cards.";
    case Mode::bubbles:
        return "Each circle's area is its size; folders hold their contents.";
    case Mode::mindMap:
        return "Folders branch out from the center; bigger dots are bigger items.";
    case Mode::topSizes:
        return "The largest items, ranked.";
    case Mode::ageMap:
        return "When files here were last changed, and big files nobody has touched.";
    }
    return "";
}

// Searches `modes` in order and takes the first match, so a mode absent from that list is not
// found even if it has a title.
std::optional<Mode> modeFromTitle(std::string_view text) {
    for (Mode mode : ExplorerModelInterface::modes)
        if (ExplorerModelInterface::title(mode) == text)
            return mode;
    return std::nullopt;
}

} // namespace brevanto
