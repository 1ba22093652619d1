/*
 * Checks two tests on plain names: matching against a pattern in which a star stands for any run
 * of characters, the empty run included, and recognising names shaped like bundle identifiers.
 */
#include "CleanupEngine/NamePatterns.h"

#include <gtest/gtest.h>

using namespace brevanto;

TEST(NamePatterns, StarStandsForAnyRun) {
    // The fixed parts must not overlap: "a*a" needs two letters. For "a*b*b", "abcab" gives its
    // second letter to the first b and its last letter to the other.
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"index.sqlite", "*.sqlite", true},
        {".sqlite", "*.sqlite", true},
        {"index.sqlite-wal", "*.sqlite", false},
        {"cache", "cache*", true},
        {"caches", "cache*", true},
        {"a", "a*a", false},
        {"aa", "a*a", true},
        {"abcab", "a*b*b", true},
        {"ab", "a*b*b", false},
        {"cookies", "cookies", true},
        {"cookies-journal", "cookies", false},
        {"", "*", true},
        {"x", "**", true},
        {"login.keychain-db", "*keychain*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(NamePatterns, BundleIdentifierLikeNames) {
    // A dot is needed, with no empty part around it.
    for (const char* name : {"com.example.app", "org.mozilla.firefox", "a.b", "com.example-2.App"})
        EXPECT_TRUE(isBundleIdentifierLike(name)) << name;
    for (const char* name : {"Example Cache", "com.example_app", "example", ".com.example", "com.example.",
                             "com..example", "", "com.exämple"})
        EXPECT_FALSE(isBundleIdentifierLike(name)) << name;
}
