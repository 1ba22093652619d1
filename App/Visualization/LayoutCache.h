#pragma once
// The scene a picture pane last built and the key it was built for. A pane keeps one for
// as long as it is on screen and builds again only when the key of the tree and canvas
// changes; hover, selection, colours and appearance are applied while painting.

#include <QString>
#include <optional>

namespace brevanto {

template <class T>
struct LayoutCache {
    std::optional<QString> key;
    std::optional<T> cached;
};

/// Builds the cached value again with `build` unless it was built for `key`; says whether
/// it built.
template <class T, class Build>
bool rebuildUnlessCurrent(LayoutCache<T>& cache, const QString& key, Build&& build) {
    if (cache.key == key && cache.cached)
        return false;
    cache.cached.emplace(build());
    cache.key = key;
    return true;
}

} // namespace brevanto
