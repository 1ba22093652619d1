#pragma once
// The orders in which the index lists the children of a folder (and find results):
// what to sort by and in which direction, each with its fixed ORDER BY text.

#include "StorageDomain/FileNode.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace brevanto {

struct ChildOrder {
    /// What to sort by; `metric` matters only for `size`.
    struct Key {
        enum class Case { size, name, itemCount, kind, modified };
        Case kase = Case::size;
        SizeMetric metric = SizeMetric::allocated;

        static Key size(SizeMetric m) { return {Case::size, m}; }
        static Key name() { return {Case::name}; }
        static Key itemCount() { return {Case::itemCount}; }
        static Key kind() { return {Case::kind}; }
        static Key modified() { return {Case::modified}; }

        bool operator==(const Key& other) const {
            return kase == other.kase && (kase != Case::size || metric == other.metric);
        }
    };

    Key key;
    bool ascending = false;

    bool operator==(const ChildOrder&) const = default;

    /// Allocated size, largest first: the explorer's default.
    static ChildOrder largestFirst() { return {Key::size(SizeMetric::allocated), false}; }

    /// The ORDER BY text (without the keywords): the main key in this order's direction,
    /// then fixed tie-breakers that do not follow the direction.
    std::string sql() const;
    /// The ORDER BY text of the exact reverse order, tie-breakers included: the rows of
    /// `sql()` read from the far end.
    std::string reversedSql() const;
    /// The order's terms as a list of columns, main term first: what `afterSql` compares.
    std::string termsSql() const;
    /// The condition that a row comes after one row in this order, every tie-breaker
    /// included, that row's `termsSql` values bound from parameter `firstParameter` on.
    /// An empty value sorts first, as the ORDER BY puts it.
    std::string afterSql(int firstParameter) const;
};

/// The column holding a size metric.
std::string_view sizeColumn(SizeMetric metric);

} // namespace brevanto

template <>
struct std::hash<brevanto::ChildOrder> {
    size_t operator()(const brevanto::ChildOrder& o) const noexcept {
        size_t h = static_cast<size_t>(o.key.kase);
        if (o.key.kase == brevanto::ChildOrder::Key::Case::size)
            h = h * 31 + static_cast<size_t>(o.key.metric);
        return h * 2 + (o.ascending ? 1 : 0);
    }
};
