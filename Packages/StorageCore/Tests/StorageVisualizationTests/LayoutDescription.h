#pragma once
// Layout results written out for comparison in tests: "d:id" for an item, "d:root id" for
// the root, "d:+n@parent" for n children of parent folded together, d being the depth.

#include "StorageVisualization/LayoutContent.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace brevanto::layouttest {

inline std::string describeContent(const LayoutItem<std::int64_t>& item) {
    return std::to_string(item.id);
}
inline std::string describeContent(const LayoutRoot<std::int64_t>& root) {
    return "root " + std::to_string(root.id);
}
inline std::string describeContent(const LayoutAggregate<std::int64_t>& folded) {
    return "+" + std::to_string(folded.count) + "@" + std::to_string(folded.parent);
}

template <class Entry>
std::vector<std::string> describe(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& entry : entries)
        out.push_back(
            std::to_string(entry.depth) + ":" +
            std::visit([](const auto& content) { return describeContent(content); }, entry.content));
    return out;
}

} // namespace brevanto::layouttest
