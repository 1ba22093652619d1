#pragma once
// The JSON conventions every stored or exchanged record follows: strict reading of
// numbers, Booleans and texts, absent optionals left out (null reads as absent),
// unknown members ignored, enumerations by their raw text, and failures as values.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brevanto {

using Json = nlohmann::json;

/// Why a JSON form could not be read: names the member or value at fault.
struct JsonError {
    std::string message;
    bool operator==(const JsonError&) const = default;
};

/// Thrown only while a JSON form is being read; `decodeJson` turns it into a `JsonError`.
struct JsonReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Thrown while a JSON form is being written when a value has none (a number that is
/// not finite, a date the form cannot spell); `tryEncodeJson` turns it into a
/// `JsonError`. It is a JSON library exception, like the one a text that is not UTF-8
/// raises, so a caller that catches those catches this too.
struct JsonWriteFailure : nlohmann::json::exception {
    explicit JsonWriteFailure(const std::string& message)
        : nlohmann::json::exception(0, message.c_str()) {}
};

/// Raw text values of an enumeration: specialise with a `static constexpr` array
/// `values` of {case, raw value} pairs in declaration order.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::values;
};

template <NamedEnum E>
constexpr std::string_view rawValue(E value) {
    for (const auto& [e, name] : EnumNames<E>::values)
        if (e == value)
            return name;
    return {};
}

/// The case whose raw value is exactly `raw` (letter case counts), or absent.
template <NamedEnum E>
constexpr std::optional<E> enumFromRaw(std::string_view raw) {
    for (const auto& [e, name] : EnumNames<E>::values)
        if (name == raw)
            return e;
    return std::nullopt;
}

/// Every case in declaration order.
template <NamedEnum E>
std::vector<E> allCases() {
    std::vector<E> out;
    for (const auto& [e, name] : EnumNames<E>::values)
        out.push_back(e);
    return out;
}

template <NamedEnum E>
void to_json(Json& j, const E& value) {
    j = std::string(rawValue(value));
}

template <NamedEnum E>
void from_json(const Json& j, E& value) {
    if (!j.is_string())
        throw JsonReadFailure("expected a text raw value");
    auto found = enumFromRaw<E>(j.get_ref<const std::string&>());
    if (!found)
        throw JsonReadFailure("unknown raw value \"" + j.get<std::string>() + "\"");
    value = *found;
}

namespace json {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSet : std::false_type {};
template <class T, class C, class A>
struct IsSet<std::set<T, C, A>> : std::true_type {};

/// Reads one value strictly: integers must be whole and fit their width, Booleans
/// and texts must be of their own JSON type; records go through their `from_json`.
template <class T>
void read(const Json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            throw JsonReadFailure("expected true or false");
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                throw JsonReadFailure("number out of range");
            out = static_cast<T>(v);
        } else if (j.is_number_integer()) {
            auto v = j.get<std::int64_t>();
            if (v < 0 && !std::is_signed_v<T>)
                throw JsonReadFailure("number out of range");
            if constexpr (std::is_signed_v<T>) {
                if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
                    throw JsonReadFailure("number out of range");
            } else if (static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) {
                throw JsonReadFailure("number out of range");
            }
            out = static_cast<T>(v);
        } else if (j.is_number_float()) {
            double d = j.get<double>();
            // Whole numbers written with a fraction part ("5.0") read; 5.5 does not.
            // From 2^53 on a double no longer holds every whole number, so such a text
            // ("9007199254740993.0") may already have become its neighbour: only
            // smaller ones read. The bounds are powers of two and so exact as doubles
            // (the maximum of a 64-bit type is not); casting a value outside them
            // would be undefined.
            constexpr double exact = 9007199254740992.0; // 2^53
            const double limit = std::min(exact, std::ldexp(1.0, std::numeric_limits<T>::digits));
            const double lowest = std::is_signed_v<T> ? -limit : 0.0;
            if (!std::isfinite(d) || std::trunc(d) != d)
                throw JsonReadFailure("expected a whole number");
            if (std::fabs(d) >= exact)
                throw JsonReadFailure("a whole number written with a fraction must be below 2^53");
            if (d < lowest || d >= limit)
                throw JsonReadFailure("number out of range");
            out = static_cast<T>(d);
        } else {
            throw JsonReadFailure("expected a number");
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number())
            throw JsonReadFailure("expected a number");
        out = j.get<T>();
        if (!std::isfinite(out))
            throw JsonReadFailure("expected a finite number");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string())
            throw JsonReadFailure("expected a text");
        out = j.get<std::string>();
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type v{};
            read(j, v);
            out = std::move(v);
        }
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array())
            throw JsonReadFailure("expected a list");
        out.clear();
        out.reserve(j.size());
        for (const auto& element : j) {
            typename T::value_type v{};
            read(element, v);
            out.push_back(std::move(v));
        }
    } else if constexpr (IsSet<T>::value) {
        if (!j.is_array())
            throw JsonReadFailure("expected a list");
        out.clear();
        for (const auto& element : j) {
            typename T::value_type v{};
            read(element, v);
            out.insert(std::move(v));
        }
    } else {
        from_json(j, out);
    }
}

/// A number as JSON. JSON has no form for NaN or the infinities (the writer would put
/// null, which reads back as nothing), so such a value fails the whole writing.
inline Json finiteNumber(double value) {
    if (!std::isfinite(value))
        throw JsonWriteFailure("a number that is not finite has no JSON form");
    return Json(value);
}

/// Writes one value; records go through their `to_json`.
template <class T>
Json write(const T& value) {
    if constexpr (IsOptional<T>::value) {
        return value ? write(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value || IsSet<T>::value) {
        Json array = Json::array();
        for (const auto& element : value)
            array.push_back(write(element));
        return array;
    } else if constexpr (std::is_floating_point_v<T>) {
        return finiteNumber(value);
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                         std::is_same_v<T, std::string>) {
        return Json(value);
    } else {
        Json j;
        to_json(j, value);
        return j;
    }
}

/// Reads a required member; a missing member fails the whole value.
template <class T>
void require(const Json& object, const char* key, T& out) {
    if (!object.is_object())
        throw JsonReadFailure("expected an object");
    auto it = object.find(key);
    if (it == object.end())
        throw JsonReadFailure(std::string("missing member \"") + key + "\"");
    try {
        read(*it, out);
    } catch (const JsonReadFailure& failure) {
        throw JsonReadFailure(std::string("member \"") + key + "\": " + failure.what());
    } catch (const nlohmann::json::exception& failure) {
        throw JsonReadFailure(std::string("member \"") + key + "\": " + failure.what());
    }
}

/// Reads an optional member; a missing member or null is absent.
template <class T>
void optional(const Json& object, const char* key, std::optional<T>& out) {
    if (!object.is_object())
        throw JsonReadFailure("expected an object");
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        out.reset();
        return;
    }
    std::optional<T> value;
    try {
        read(*it, value);
    } catch (const JsonReadFailure& failure) {
        throw JsonReadFailure(std::string("member \"") + key + "\": " + failure.what());
    } catch (const nlohmann::json::exception& failure) {
        throw JsonReadFailure(std::string("member \"") + key + "\": " + failure.what());
    }
    out = std::move(value);
}

/// Writes a member; an absent optional is left out, never written as null.
template <class T>
void put(Json& object, const char* key, const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (!value)
            return;
        object[key] = write(*value);
    } else {
        object[key] = write(value);
    }
}

/// The JSON form of a case of an enumeration whose cases carry values:
/// {"caseName": {labels...}}; a case without values holds {}.
Json taggedCase(std::string_view caseName, Json payload = Json::object());

/// Reads such a form: of the members that are case names there must be exactly one,
/// and its value must be an object. Returns the case name and its payload.
std::pair<std::string, const Json*> readTaggedCase(const Json& j,
                                                   std::span<const std::string_view> caseNames);

} // namespace json

/// The JSON text of a value (compact, UTF-8).
/// A text that is not well-formed UTF-8 throws `nlohmann::json::type_error`, and a value
/// without a JSON form `JsonWriteFailure`: a caller that writes texts it got from the
/// system catches them (or writes with replacement), or uses `tryEncodeJson`.
template <class T>
std::string encodeJson(const T& value) {
    return json::write(value).dump();
}

/// The JSON text of a value, or why it has none.
template <class T>
std::expected<std::string, JsonError> tryEncodeJson(const T& value) {
    try {
        return encodeJson(value);
    } catch (const nlohmann::json::exception& failure) {
        return std::unexpected(JsonError{failure.what()});
    }
}

/// Reads a value from a parsed JSON document.
template <class T>
std::expected<T, JsonError> decodeJsonValue(const Json& j) {
    try {
        T value{};
        json::read(j, value);
        return value;
    } catch (const JsonReadFailure& failure) {
        return std::unexpected(JsonError{failure.what()});
    } catch (const nlohmann::json::exception& failure) {
        return std::unexpected(JsonError{failure.what()});
    }
}

/// Reads a value from JSON text.
template <class T>
std::expected<T, JsonError> decodeJson(std::string_view text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded())
        return std::unexpected(JsonError{"the text is not valid JSON"});
    return decodeJsonValue<T>(j);
}

} // namespace brevanto
