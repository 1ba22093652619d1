#pragma once
// A property list (the XML or binary form the macOS tools and bundles write) read into
// plain values. Integers, reals and booleans stay apart, since readers of tool output
// treat a boolean written as 1 as no boolean at all. Anything that does not parse is no
// property list: the reader's own complaint is not kept.

#include "StorageDomain/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brevanto {

class PropertyList {
public:
    /// Bytes of a <data> element.
    struct Data {
        std::string bytes;
        bool operator==(const Data&) const = default;
    };
    /// A keyed archive's object reference.
    struct Uid {
        std::uint64_t value = 0;
        bool operator==(const Uid&) const = default;
    };
    using Array = std::vector<PropertyList>;
    /// In the order the property list gives the keys.
    using Dictionary = std::vector<std::pair<std::string, PropertyList>>;

    using Value = std::variant<bool, std::int64_t, double, std::string, Data, Date, Uid, Array, Dictionary>;

    PropertyList() = default;
    explicit PropertyList(Value value)
        : value_(std::move(value)) {}

    /// The XML or binary property list in `bytes`, or nothing.
    static std::optional<PropertyList> parse(std::string_view bytes);

    const Value& value() const { return value_; }

    const bool* boolean() const { return std::get_if<bool>(&value_); }
    /// Integers the file gives above the signed 64-bit range read as negative numbers.
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value_); }
    const double* real() const { return std::get_if<double>(&value_); }
    const std::string* text() const { return std::get_if<std::string>(&value_); }
    const Data* data() const { return std::get_if<Data>(&value_); }
    const Date* date() const { return std::get_if<Date>(&value_); }
    const Array* array() const { return std::get_if<Array>(&value_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }

    /// The value under `key` when this is a dictionary that has it, else null.
    const PropertyList* find(std::string_view key) const;

    bool operator==(const PropertyList&) const = default;

private:
    Value value_{Dictionary{}};
};

} // namespace brevanto
