/*
 * Checks a tree of lines against its own sums, searches it and hashes it. Both walks visit a line
 * before its children, so reports and search results come in the order the tree is shown.
 */
#include "StorageAccounting/SpaceLine.h"

namespace brevanto {

namespace {

// Children are added without rounding or saturation: a sum past the Int64 range must
// still be told from the line's own figure, and written as it is.
using WideSum = __int128;

std::string decimal(WideSum value) {
    if (value == 0)
        return "0";
    bool negative = value < 0;
    std::string digits;
    while (value != 0) {
        // The remainder of a negative value is negative or zero, so the digit is negated and not
        // the whole value, whose positive counterpart may not exist. For -12 the digits -2 and -1
        // give "2", then "12", then "-12".
        int digit = static_cast<int>(value % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
        value /= 10;
    }
    return negative ? "-" + digits : digits;
}

void collectViolations(const SpaceLine& line, std::vector<std::string>& out) {
    // A line without children is a leaf and not a sum of nothing, so its figure is not compared
    // with 0.
    if (line.children.empty())
        return;
    WideSum sum = 0;
    for (const SpaceLine& child : line.children)
        sum += child.bytes;
    // A line of 100 with children of 60 and 30 is reported as summing to 90. The children are
    // still checked afterwards, each against its own figure.
    if (sum != line.bytes)
        out.push_back(line.id + ": children sum to " + decimal(sum) + ", line is " + decimal(line.bytes));
    for (const SpaceLine& child : line.children)
        collectViolations(child, out);
}

} // namespace

SpaceLine::SpaceLine(std::string id, Kind kind, std::string title, std::int64_t bytes,
                     std::optional<Int64Range> range, Source source, std::optional<SpaceCategory> category,
                     bool isProtected, std::optional<std::string> deviceIdentifier,
                     std::vector<std::string> notes, std::vector<SpaceLine> children)
    : id(std::move(id))
    , kind(kind)
    , title(std::move(title))
    , bytes(bytes)
    , range(range)
    , source(source)
    , category(category)
    , isProtected(isProtected)
    , deviceIdentifier(std::move(deviceIdentifier))
    , notes(std::move(notes))
    , children(std::move(children)) {}

std::vector<std::string> SpaceLine::sumViolations() const {
    std::vector<std::string> out;
    collectViolations(*this, out);
    return out;
}

const SpaceLine* SpaceLine::first(const std::function<bool(const SpaceLine&)>& predicate) const {
    if (predicate(*this))
        return this;
    for (const SpaceLine& child : children)
        if (const SpaceLine* found = child.first(predicate))
            return found;
    // Null also tells the caller one level up to go on with the next child.
    return nullptr;
}

} // namespace brevanto

size_t std::hash<brevanto::SpaceLine>::operator()(const brevanto::SpaceLine& l) const noexcept {
    // These are the fields the defaulted equality compares; a new field belongs in this list too,
    // or lines differing only in it share a hash.
    return brevanto::hashValues(l.id, l.kind, l.title, l.bytes, l.range, l.source, l.category, l.isProtected,
                                l.isLowerBound, l.unreadableItems, l.deviceIdentifier, l.notes, l.children);
}
