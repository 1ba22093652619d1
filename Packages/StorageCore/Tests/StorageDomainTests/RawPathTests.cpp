/*
 * Pins how RawPath handles paths as plain bytes and how DisplayName turns such bytes into text for
 * people and for search. Splitting, parents and prefixes work on components and ignore repeated or
 * trailing slashes, whereas equality, hashing, order and JSON work on the exact bytes.
 * displayString has to give the same result as DisplayName::render on those bytes. The search key
 * follows rules of its own, folding case, accents and width.
 */
#include "StorageDomain/RawPath.h"

#include <gtest/gtest.h>

#include <unordered_set>

using brevanto::RawPath;
namespace DisplayName = brevanto::DisplayName;

namespace {

// Copies the views into owned strings, so they can be compared with the expected lists and outlive
// the path they look into.
std::vector<std::string> strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

struct ShapeCase {
    const char* path;
    bool absolute;
    std::vector<std::string> components;
    const char* last;
    // Empty means the path has no parent, as for "/", for a single relative name and for the empty
    // path.
    std::optional<const char*> parent;
};

TEST(RawPath, ShapeOfPaths) {
    // Empty components are dropped, so "//a//b//" splits into a and b, and its parent comes out
    // rebuilt as "/a" with single slashes. A path made of slashes alone has no components, and its
    // last component is the path itself.
    const ShapeCase cases[] = {
        {"", false, {}, "", std::nullopt},
        {"/", true, {}, "/", std::nullopt},
        {"//", true, {}, "//", std::nullopt},
        {"/a", true, {"a"}, "a", "/"},
        {"a", false, {"a"}, "a", std::nullopt},
        {"a/b", false, {"a", "b"}, "b", "a"},
        {"/a/b/", true, {"a", "b"}, "b", "/a"},
        {"//a//b//", true, {"a", "b"}, "b", "/a"},
        {"./..", false, {".", ".."}, "..", "."},
        {"/a//b///c/", true, {"a", "b", "c"}, "c", "/a/b"},
    };
    for (const auto& c : cases) {
        RawPath p(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(p.isAbsolute(), c.absolute);
        EXPECT_EQ(strings(p.components()), c.components);
        EXPECT_EQ(p.lastComponent(), c.last);
        if (c.parent)
            EXPECT_EQ(p.parent(), RawPath(*c.parent));
        else
            EXPECT_FALSE(p.parent().has_value());
    }
}

TEST(RawPath, Appending) {
    // One slash is put between the parts unless the base already ends in one. An empty base
    // therefore gives "/a", an absolute path, and an empty component leaves a trailing slash, as
    // in "/x/".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/Users", "a", "/Users/a"}, {"/Users/", "a", "/Users/a"}, {"/", "a", "/a"}, {"", "a", "/a"},
        {"rel", "a", "rel/a"},       {"/x", "", "/x/"},           {"/x/", "y", "/x/y"}, {"/x", "y/z", "/x/y/z"},
    };
    for (const auto& [base, component, expected] : cases)
        EXPECT_EQ(RawPath(base).appending(component), RawPath(expected)) << base << " + " << component;
}

TEST(RawPath, PrefixIsComponentWise) {
    // Whole components are compared, so "/a" is no prefix of "/ab" although the bytes match. Both
    // paths must also agree on being absolute: the empty path is a prefix of "rel/x" but not of
    // "/a".
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"/a", "/a/b", true},  {"/a", "/ab", false}, {"/a", "/a//b/", true}, {"/", "/anything", true},
        {"", "rel/x", true},   {"", "", true},       {"", "/a", false},      {"a", "/a/b", false},
        {"/a/", "/a", true},   {"/a", "/a/", true},  {"/a/b", "/a", false},  {"/a/b", "/a/bc", false},
    };
    for (const auto& [p, q, expected] : cases)
        EXPECT_EQ(RawPath(p).isPrefix(RawPath(q)), expected) << p << " prefix of " << q;

    // The temporary paths live until the end of this statement, so strings() copies the views in
    // time.
    EXPECT_EQ(strings(*RawPath("/a").relativeComponents(RawPath("/a/b"))), std::vector<std::string>{"b"});
    EXPECT_FALSE(RawPath("/a").relativeComponents(RawPath("/b")).has_value());
    // Equal paths give an empty list, which differs from the missing result for paths that aren't
    // related.
    auto same = RawPath("/a").relativeComponents(RawPath("/a/"));
    ASSERT_TRUE(same.has_value());
    EXPECT_TRUE(same->empty());
}

TEST(RawPath, EqualityHashAndByteOrder) {
    RawPath a("/a"), slash("/a/");
    // A trailing slash makes a different value here, although isPrefix treats the two as the same
    // place. Code that keys a set or map by path must keep to one spelling.
    EXPECT_NE(a, slash);
    EXPECT_NE(std::hash<RawPath>{}(a), std::hash<RawPath>{}(slash));
    EXPECT_LT(RawPath("/a"), RawPath("/a/b"));
    // Order follows bytes, not components: a space is 0x20 and a slash 0x2F, so "/a b" comes
    // before "/a/b".
    EXPECT_LT(RawPath("/a b"), RawPath("/a/b"));
    EXPECT_LT(RawPath("/a/b"), RawPath("/ab"));
    // Bytes compare as unsigned: 0xC3 is 195 and sorts after 'z' at 122. As signed chars it would
    // be negative and sort first.
    EXPECT_LT(RawPath("/z"), RawPath(std::string("/\xC3", 2)));
    std::unordered_set<RawPath> set{a, slash, RawPath("/a")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(RawPath, CStringRefusesEmbeddedNul) {
    RawPath ok("/tmp/x");
    ASSERT_TRUE(ok.cString().has_value());
    EXPECT_STREQ(*ok.cString(), "/tmp/x");
    // The explicit length of 8 keeps the NUL and the y. Without it the literal would end at
    // "/tmp/x" and the test would pass no NUL at all.
    RawPath bad(std::string("/tmp/x\0y", 8));
    EXPECT_EQ(bad.cString().error(), std::errc::invalid_argument);
}

TEST(RawPath, JsonIsAnArrayOfBytes) {
    EXPECT_EQ(brevanto::encodeJson(RawPath("")), "[]");
    EXPECT_EQ(brevanto::encodeJson(RawPath("/a")), "[47,97]");
    EXPECT_EQ(brevanto::decodeJson<RawPath>("[47,97]").value(), RawPath("/a"));
    // Invalid UTF-8 and a NUL must survive, which is why the JSON form is a list of numbers and
    // not a string.
    RawPath odd(std::string("/\xFF\x00\x80z", 5));
    EXPECT_EQ(brevanto::decodeJson<RawPath>(brevanto::encodeJson(odd)).value(), odd);
    // Elements must be whole numbers from 0 to 255. A string, an object, a fraction or a boolean
    // is refused rather than converted.
    for (const char* bad : {"\"/a\"", "{\"bytes\":[47]}", "[256]", "[-1]", "[1.5]", "[true]"})
        EXPECT_FALSE(brevanto::decodeJson<RawPath>(bad).has_value()) << bad;
}

TEST(DisplayName, RenderEscapesControlAndIllFormedBytes) {
    // Well-formed UTF-8 passes through, while ASCII controls and each byte of an ill-formed
    // sequence become \x and two capital hex digits. Ill-formed covers the overlong E0 80 80, the
    // surrogate ED A0 80 and F4 90 80 80, which lies above U+10FFFF. U+0085 passes unescaped. One
    // literal is split before "b" because the compiler would otherwise read b as part of the hex
    // escape.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {std::string("a\x0A" "b"), "a\\x0Ab"},
        {"\t", "\\x09"},
        {"\x7F", "\\x7F"},
        {"\xFF", "\\xFF"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"x\xC3", "x\\xC3"},
        {"\xE0\x80\x80", "\\xE0\\x80\\x80"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"A\xFF\x0A", "A\\xFF\\x0A"},
        {"\xC2\x85", "\xC2\x85"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"\x80z", "\\x80z"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(DisplayName::render(input), expected) << expected;
}

TEST(DisplayName, BidirectionalControlsShowEscapedButKeepTheirSearchKey) {
    // A name "\u202Egpj.exe" (U+202E is E2 80 AE) would show as "exe.jpg" in a review.
    const std::pair<std::string, std::string> cases[] = {
        {"a\u202Eb", "a\\xE2\\x80\\xAEb"},
        {"\u202Agpj.exe", "\\xE2\\x80\\xAAgpj.exe"},
        {"\u202B\u202C\u202D", "\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"},
        {"x\u2066y\u2067z\u2068\u2069", "x\\xE2\\x81\\xA6y\\xE2\\x81\\xA7z\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},
        // Beside bytes that are not UTF-8, and beside other controls.
        {"\xFF\u202E\x0A", "\\xFF\\xE2\\x80\\xAE\\x0A"},
        // Characters just outside the two ranges pass, the directional marks among them.
        {"\u200E\u200F\u2029\u2065\u206A", "\u200E\u200F\u2029\u2065\u206A"},
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(DisplayName::render(name), shown);
        // The path route must escape exactly as render does, with the directory part left alone.
        EXPECT_EQ(RawPath("/d/" + name).displayString(), "/d/" + shown);
    }
    // The search key is the one stored before: the control itself, not its escape.
    EXPECT_EQ(DisplayName::searchKey("A\u202EB"), "a\u202Eb");
    EXPECT_EQ(DisplayName::searchKey("a\u202Eb"), DisplayName::searchKey("A\u202EB"));
    // Directional controls stay raw in the key, unlike malformed bytes, which enter it as escapes.
    EXPECT_EQ(DisplayName::searchKey("a\u2066b").find("\\x"), std::string::npos);
}

TEST(RawPath, DisplayStringRendersTheBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"/home/caf\xC3\xA9", "/home/caf\xC3\xA9"},
        {std::string("/tmp/\xFF\0x", 8), "/tmp/\\xFF\\x00x"},
        {"/\xC3\xA9\x01", "/\xC3\xA9\\x01"},
        {"/\x1B[0m", "/\\x1B[0m"},
    };
    for (const auto& [bytes, shown] : cases) {
        RawPath path(bytes);
        EXPECT_EQ(path.displayString(), shown);
        // Ties the two functions together, so a change to one that skips the other fails here.
        EXPECT_EQ(path.displayString(), DisplayName::render(path.bytes()));
    }
}

TEST(DisplayName, ValidUTF8) {
    EXPECT_TRUE(DisplayName::isValidUTF8(""));
    EXPECT_TRUE(RawPath("/caf\xC3\xA9").isValidUTF8());
    EXPECT_FALSE(RawPath("/a\xFF").isValidUTF8());
    // An encoded surrogate has the bit pattern of a three-byte sequence but is not valid UTF-8.
    EXPECT_FALSE(DisplayName::isValidUTF8("\xED\xA0\x80"));
}

TEST(DisplayName, SearchKeyFoldsCaseDiacriticsAndWidth) {
    using DisplayName::searchKey;
    EXPECT_EQ(searchKey("Caf\xC3\xA9"), searchKey("CAFE"));
    EXPECT_EQ(searchKey("cafe"), "cafe");
    EXPECT_EQ(searchKey("\xC3\x9Cn\xC3\xAF" "code"), searchKey("unicode"));
    // Full-width "ＡＢＣ" matches ordinary abc.
    EXPECT_EQ(searchKey("\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3"), "abc");
    // The malformed byte is escaped and then lower-cased, so the key holds \xff where the display
    // form has \xFF.
    EXPECT_NE(searchKey("x\xFF").find("\\xff"), std::string::npos);
    // The sharp s folds to two letters, so a key can differ in length from its name and offsets
    // don't carry over.
    EXPECT_EQ(searchKey("Stra\xC3\x9F" "e"), searchKey("STRASSE"));
}

} // namespace
