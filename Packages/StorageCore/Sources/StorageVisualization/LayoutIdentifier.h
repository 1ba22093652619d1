#pragma once
// What the picture layouts ask of the identifiers they carry through: a plain value that
// can be copied, compared and hashed, so results can be cached, diffed and handed between
// threads. The application uses the 64-bit node identifier of the scan index.

#include <concepts>
#include <cstddef>
#include <functional>

namespace brevanto {

template <class Id>
concept LayoutIdentifier = std::regular<Id> && requires(const Id& id) {
    { std::hash<Id>{}(id) } -> std::convertible_to<std::size_t>;
};

} // namespace brevanto
