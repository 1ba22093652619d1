#pragma once
// Hashing of records by their fields: each record's std::hash feeds its fields, in
// declaration order, through `hashValues`. Lists, sets, maps and optionals hash by
// content, so that equal records hash equal.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace brevanto {

inline void hashCombine(std::size_t& seed, std::size_t value) {
    // Unsigned arithmetic: wrapping is intended.
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t hashOf(const T& value);

namespace detail {
template <class T>
struct HashOf {
    static std::size_t get(const T& value) { return std::hash<T>{}(value); }
};
template <class T>
struct HashOf<std::optional<T>> {
    static std::size_t get(const std::optional<T>& value) { return value ? hashOf(*value) * 31 + 1 : 0; }
};
template <class T, class A>
struct HashOf<std::vector<T, A>> {
    static std::size_t get(const std::vector<T, A>& values) {
        std::size_t seed = values.size();
        for (const auto& v : values)
            hashCombine(seed, hashOf(v));
        return seed;
    }
};
template <class T, class C, class A>
struct HashOf<std::set<T, C, A>> {
    static std::size_t get(const std::set<T, C, A>& values) {
        std::size_t seed = values.size();
        for (const auto& v : values)
            hashCombine(seed, hashOf(v));
        return seed;
    }
};
template <class K, class V, class C, class A>
struct HashOf<std::map<K, V, C, A>> {
    static std::size_t get(const std::map<K, V, C, A>& values) {
        std::size_t seed = values.size();
        for (const auto& [k, v] : values) {
            hashCombine(seed, hashOf(k));
            hashCombine(seed, hashOf(v));
        }
        return seed;
    }
};
} // namespace detail

template <class T>
std::size_t hashOf(const T& value) {
    return detail::HashOf<T>::get(value);
}

/// One hash of several values, order significant.
template <class... T>
std::size_t hashValues(const T&... values) {
    std::size_t seed = 0;
    (hashCombine(seed, hashOf(values)), ...);
    return seed;
}

} // namespace brevanto
