/*
 * Checks how a file name is judged to be a package: the extension set is pinned by its size and
 * six sample entries, and a table of names covers last-dot matching, case folding and malformed
 * text.
 */
#include "StorageAccounting/PackageDetection.h"

#include <gtest/gtest.h>

namespace brevanto {

TEST(PackageDetection, KnowsTheFortyOneExtensions) {
    const auto& set = PackageDetection::extensions();
    EXPECT_EQ(set.size(), 41u);
    for (std::string_view e : {"app", "photoslibrary", "systemextension", "lrdata", "xcodeproj", "rtfd"})
        EXPECT_TRUE(set.contains(e)) << e;
}

TEST(PackageDetection, LooksOnlyAtTheLastDotCaseInsensitively) {
    // The Kelvin literal is split in two because a hex escape would otherwise take the following
    // "e" as another digit.
    struct Case {
        std::string_view name;
        bool package;
    } cases[] = {
        {"Photos Library.photoslibrary", true},
        {"Foo.APP", true},
        {"X.App", true},
        {"Keynote.\xE2\x84\xAA"
         "ey",
         true}, // KELVIN SIGN lower-cases to "k"
        {"a.tar.app", true},
        {".app", false},
        {"foo.", false},
        {"a.tar.gz", false},
        {"app", false},
        {"", false},
        {"x.app.bak", false},
        {"x.\xC3\xA1pp", false},
        {"x.ap\xFF", false},
        {"x.systemextensions", false},
        {"x.appx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackageDetection::isPackage(c.name), c.package) << c.name;
}

} // namespace brevanto
