/*
 * Pins down how search text becomes a LIKE pattern and how a typed file ending becomes one dotted,
 * lower-case form, by comparing the static helpers with literal results.
 */
#include "StorageIndex/NodeQueryText.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(NodeQueryText, EscapesLikeWildcardsAndTheEscapeItself) {
    struct Case {
        const char* key;
        const char* escaped;
    };
    const Case cases[] = {
        {"plain", "plain"},       {"100%", "100\\%"},     {"a_b", "a\\_b"},
        {"c:\\dir", "c:\\\\dir"}, {"\\%_", "\\\\\\%\\_"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(NodeQueryText::escapeLike(c.key), c.escaped);
    }
}

TEST(NodeQueryText, ContainsPatternFoldsTheQueryFirst) {
    EXPECT_EQ(NodeQueryText::containsPattern("Foo"), "%foo%");
    // Only the outer percent signs act as wildcards: those typed by the user are escaped, and an
    // empty query gives no pattern rather than "%%", which would match every text.
    EXPECT_EQ(NodeQueryText::containsPattern("50%_OFF"), "%50\\%\\_off%");
    EXPECT_EQ(NodeQueryText::containsPattern(""), "");
}

TEST(NodeQueryText, SuffixIsTrimmedFoldedAndDotted) {
    struct Case {
        const char* suffix;
        const char* bound;
    };
    // Dots and spaces go from both ends but stay inside, so "tar.gz" keeps its middle dot.
    const Case cases[] = {
        {"pdf", ".pdf"},    {".pdf", ".pdf"},      {" .pdf ", ".pdf"},      {"PDF", ".pdf"},
        {"..pdf.", ".pdf"}, {"tar.gz", ".tar.gz"}, {".tar.gz", ".tar.gz"},  {" . . ", ""},
        {"", ""},           {"...", ""},           {"my file", ".my file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(NodeQueryText::normalisedSuffix(c.suffix), c.bound);
    }
}

} // namespace
} // namespace brevanto
