#include "StorageIndex/ChildOrder.h"

#include <vector>

namespace brevanto {

std::string_view sizeColumn(SizeMetric metric) {
    return metric == SizeMetric::logical ? "logical_bytes" : "allocated_bytes";
}

namespace {

/// One term of an order: how it is written in the order's own direction.
struct Term {
    enum class Written { inMainDirection, ascending, descending, plain };
    std::string expression;
    Written written;
};

std::vector<Term> termsOf(const ChildOrder& order) {
    using W = Term::Written;
    switch (order.key.kase) {
    case ChildOrder::Key::Case::size:
        return {{std::string(sizeColumn(order.key.metric)), W::inMainDirection},
                {"name", W::ascending},
                {"id", W::ascending}};
    case ChildOrder::Key::Case::name:
        return {{"search_key", W::inMainDirection}, {"id", W::ascending}};
    case ChildOrder::Key::Case::itemCount:
        return {{"descendant_count", W::inMainDirection},
                {"allocated_bytes", W::descending},
                {"id", W::ascending}};
    case ChildOrder::Key::Case::kind:
        return {
            {"file_kind(kind, search_key)", W::inMainDirection}, {"search_key", W::plain}, {"id", W::plain}};
    case ChildOrder::Key::Case::modified:
        return {{"mtime IS NULL", W::plain}, {"mtime", W::inMainDirection}, {"id", W::ascending}};
    }
    return {{"id", W::ascending}};
}

/// The terms joined, each with its direction; `reversed` turns every one round (a
/// plain term is ascending, so its reverse is written out).
std::string written(const ChildOrder& order, bool reversed) {
    std::string text;
    for (const Term& term : termsOf(order)) {
        bool ascending = term.written == Term::Written::inMainDirection
                             ? order.ascending
                             : term.written != Term::Written::descending;
        if (reversed)
            ascending = !ascending;
        text += (text.empty() ? "" : ", ") + term.expression;
        if (term.written != Term::Written::plain || reversed)
            text += ascending ? " ASC" : " DESC";
    }
    return text;
}

} // namespace

std::string ChildOrder::sql() const {
    return written(*this, false);
}

std::string ChildOrder::reversedSql() const {
    return written(*this, true);
}

} // namespace brevanto
