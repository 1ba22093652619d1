#pragma once
// Title tables of the System Data enumerations. A row keeps the macOS title and, where
// that title names a facility Linux lacks, the text Linux shows instead, so the choice
// stays visible in one place.

#include <array>
#include <cstddef>
#include <string_view>

namespace brevanto {

template <class E>
struct TitleRow {
    E value;
    std::string_view title;
    /// Empty when the macOS title stands on this platform too.
    std::string_view linuxTitle = {};
};

template <class E, std::size_t N>
constexpr const TitleRow<E>& titleRow(const std::array<TitleRow<E>, N>& table, E value) {
    for (const auto& row : table)
        if (row.value == value)
            return row;
    return table.back();
}

template <class E, std::size_t N>
constexpr std::string_view darwinTitle(const std::array<TitleRow<E>, N>& table, E value) {
    return titleRow(table, value).title;
}

template <class E, std::size_t N>
constexpr std::string_view platformTitle(const std::array<TitleRow<E>, N>& table, E value) {
    const auto& row = titleRow(table, value);
#ifdef __linux__
    if (!row.linuxTitle.empty())
        return row.linuxTitle;
#endif
    return row.title;
}

} // namespace brevanto
