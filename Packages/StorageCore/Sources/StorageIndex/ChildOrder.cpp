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
    bool mayBeNull = false;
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
        return {{"file_kind(kind, search_key)", W::inMainDirection, true},
                {"search_key", W::plain},
                {"id", W::plain}};
    case ChildOrder::Key::Case::modified:
        return {{"mtime IS NULL", W::plain}, {"mtime", W::inMainDirection, true}, {"id", W::ascending}};
    }
    return {{"id", W::ascending}};
}

bool isAscending(const Term& term, const ChildOrder& order) {
    return term.written == Term::Written::inMainDirection ? order.ascending
                                                          : term.written != Term::Written::descending;
}

/// The terms joined, each with its direction; `reversed` turns every one round (a
/// plain term is ascending, so its reverse is written out).
std::string written(const ChildOrder& order, bool reversed) {
    std::string text;
    for (const Term& term : termsOf(order)) {
        bool ascending = isAscending(term, order);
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

std::string ChildOrder::termsSql() const {
    std::string text;
    for (const Term& term : termsOf(*this))
        text += (text.empty() ? "" : ", ") + term.expression;
    return text;
}

std::string ChildOrder::afterSql(int firstParameter) const {
    const std::vector<Term> terms = termsOf(*this);
    // From the last tie-breaker out: a row is after the other one when its term is, or
    // when the term is equal and the rest of the terms put it after.
    std::string after;
    for (size_t index = terms.size(); index-- > 0;) {
        const Term& term = terms[index];
        // In brackets: a term may be an expression ("mtime IS NULL") that binds looser
        // than a comparison.
        const std::string mine = "(" + term.expression + ")";
        const std::string theirs = "?" + std::to_string(firstParameter + static_cast<int>(index));
        const bool ascending = isAscending(term, *this);
        std::string beyond = mine + (ascending ? " > " : " < ") + theirs;
        if (term.mayBeNull) {
            // A comparison with an empty value is empty.
            const std::string& first = ascending ? theirs : mine;
            const std::string& second = ascending ? mine : theirs;
            beyond = "(" + beyond + " OR (" + first + " IS NULL AND " + second + " IS NOT NULL))";
        }
        if (after.empty()) {
            after = beyond;
            continue;
        }
        const std::string equal = mine + (term.mayBeNull ? " IS " : " = ") + theirs;
        after = "(" + beyond + " OR (" + equal + " AND " + after + "))";
    }
    // The main term's bound alone comes first, so that an index in this order is
    // entered at the row rather than read from its start.
    const Term& main = terms.front();
    if (main.mayBeNull)
        return after;
    return "(" + main.expression + ")" + (isAscending(main, *this) ? " >= ?" : " <= ?") +
           std::to_string(firstParameter) + " AND " + after;
}

} // namespace brevanto
