#pragma once
// Shared checks of the System Data record tests: JSON round trips and member sets.

#include "StorageDomain/Json.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace brevanto::test {

/// Encodes, decodes and expects an equal value with an equal hash.
template <class T>
void expectRoundTrip(const T& value) {
    std::string text = encodeJson(value);
    auto back = decodeJson<T>(text);
    ASSERT_TRUE(back.has_value()) << back.error().message << "\n" << text;
    EXPECT_EQ(*back, value) << text;
    EXPECT_EQ(std::hash<T>{}(*back), std::hash<T>{}(value));
}

/// The member names of a value's JSON object.
template <class T>
std::set<std::string> jsonKeys(const T& value) {
    std::set<std::string> keys;
    Json j = json::write(value);
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.insert(it.key());
    return keys;
}

/// The JSON object of a value with one member removed.
template <class T>
Json without(const T& value, const std::string& key) {
    Json j = json::write(value);
    j.erase(key);
    return j;
}

} // namespace brevanto::test
