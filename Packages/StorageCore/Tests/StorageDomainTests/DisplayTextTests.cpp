/*
 * Checks the text helpers for showing names: a collator that orders them for people, and functions
 * that cut or split text at whole characters as a reader sees them. Counts are in such characters,
 * not bytes, so one character may span several code points.
 */
#include "StorageDomain/DisplayText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace brevanto;

TEST(NameCollator, OrdersAsAFileManagerDoes) {
    std::vector<std::string> names{"item 10", "Item 2", "Zebra", "apple", "Émile", "Emile", "item 2"};
    const NameCollator collator;
    // The sort has to be stable, because names that differ only in case compare as equal and would
    // otherwise come out in any order.
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return collator.less(a, b); });
    // Case is ignored ("Item 2" and "item 2" keep their order), accents are not, digits
    // count by their value.
    EXPECT_EQ(names,
              (std::vector<std::string>{"apple", "Emile", "Émile", "Item 2", "item 2", "item 10", "Zebra"}));
    EXPECT_EQ(collator.compare("Tool", "tool"), 0);
    EXPECT_LT(collator.compare("Item 9", "Item 10"), 0);
    EXPECT_GT(collator.compare("b", "A"), 0);
}

TEST(FirstCharacters, CutsAtWholeCharacters) {
    // A count equal to the length returns the whole text and 0 returns nothing. The accented
    // letter takes three bytes and the flag eight, yet each counts as 1 and must not be split.
    const struct {
        std::string text;
        size_t count;
        std::string expected;
    } cases[] = {
        {"", 3, ""},
        {"abc", 0, ""},
        {"abc", 3, "abc"},
        {"abcdef", 4, "abcd"},
        {"e\xCC\x81tude", 1, "e\xCC\x81"}, // e and a combining accent are one character
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAAx", 1, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"}, // a flag
        {std::string(150, 'v'), 100, std::string(100, 'v')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstCharacters(c.text, c.count), c.expected) << c.text;
}

TEST(Characters, SplitsIntoUserPerceivedCharactersUpToALimit) {
    // The literal is in two parts because a hex escape takes in every hex digit after it, so an
    // "e" directly after \xAA would become part of the escape.
    const std::string text = "a\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
                             "e\xCC\x81z";
    EXPECT_EQ(characters(text),
              (std::vector<std::string_view>{"a", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "e\xCC\x81", "z"}));
    EXPECT_EQ(characters(text, 2), (std::vector<std::string_view>{"a", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"}));
    EXPECT_TRUE(characters("").empty());
    EXPECT_TRUE(characters(text, 0).empty());
    const std::vector<std::string_view> pieces = characters(text);
    // The pieces point into the text and copy nothing, so the text has to outlive them and stay
    // unchanged.
    EXPECT_EQ(pieces.front().data(), text.data()) << "views into the text itself";
}
