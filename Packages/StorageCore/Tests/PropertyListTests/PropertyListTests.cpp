/*
 * Parses one property list in its XML form and in the binary form libplist makes from it, and runs
 * the same typed checks over both, so a value that reads differently in one form fails the same
 * assertion. A second test feeds in text that is no property list and expects an absent result.
 * The two helpers only shorten the calls to the shared test functions.
 */
#include "PropertyList/PropertyList.h"
#include "PropertyListTests/PropertyListForms.h"

#include <gtest/gtest.h>

namespace brevanto {

namespace {

std::string xml(std::string_view body) {
    return test::xmlPropertyList(body);
}

std::string binary(const std::string& xmlText) {
    return test::binaryPropertyList(xmlText);
}

} // namespace

TEST(PropertyList, ReadsBothFormsKeepingTypesApart) {
    std::string text = xml(R"(<dict>
        <key>Name</key><string>Macintosh HD</string>
        <key>Size</key><integer>500107862016</integer>
        <key>Delta</key><integer>-5</integer>
        <key>Internal</key><true/>
        <key>Encryption</key><integer>1</integer>
        <key>Ratio</key><real>0.5</real>
        <key>Blob</key><data>AAEC</data>
        <key>When</key><date>2001-01-01T00:01:00Z</date>
        <key>Disks</key><array><string>disk0</string><dict/></array>
    </dict>)");
    for (const std::string& bytes : {text, binary(text)}) {
        std::optional<PropertyList> list = PropertyList::parse(bytes);
        // The two ASSERTs end the test before an absent list or a root of another type is
        // dereferenced below.
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->dictionary());
        EXPECT_EQ(*list->find("Name")->text(), "Macintosh HD");
        EXPECT_EQ(*list->find("Size")->integer(), 500107862016);
        EXPECT_EQ(*list->find("Delta")->integer(), -5);
        EXPECT_EQ(*list->find("Internal")->boolean(), true);
        // An integer 1 is no boolean, and a boolean no integer.
        EXPECT_FALSE(list->find("Encryption")->boolean());
        // A getter for the wrong type answers absent and does not convert, so 0.5 is not rounded
        // to an integer either.
        EXPECT_FALSE(list->find("Internal")->integer());
        EXPECT_FALSE(list->find("Ratio")->integer());
        EXPECT_EQ(*list->find("Ratio")->real(), 0.5);
        // The length 3 is needed: the expected bytes begin with a zero, so a string built from the
        // bare literal would be empty.
        EXPECT_EQ(list->find("Blob")->data()->bytes, std::string("\0\1\2", 3));
        // The date in the list is one minute into 2001, so 60 seconds from the reference date.
        EXPECT_EQ(list->find("When")->date()->secondsSinceReferenceDate(), 60);
        const PropertyList::Array& disks = *list->find("Disks")->array();
        ASSERT_EQ(disks.size(), 2u);
        EXPECT_EQ(*disks[0].text(), "disk0");
        EXPECT_TRUE(disks[1].dictionary());
        EXPECT_EQ(list->find("Absent"), nullptr);
        EXPECT_EQ(disks[0].find("Name"), nullptr); // not a dictionary
        // Entries keep the order of the document: sorted by key, Blob would come first and When
        // last.
        EXPECT_EQ(list->dictionary()->front().first, "Name");
        EXPECT_EQ(list->dictionary()->back().first, "Disks");
    }
}

TEST(PropertyList, AnythingElseIsNoPropertyList) {
    for (std::string_view bytes :
         {std::string_view(""), std::string_view("No output"),
          std::string_view("<plist version=\"1.0\"><dict><key>a</key>"),
          std::string_view("bplist00garbage-garbage-garbage"), std::string_view("{\"json\": true}")})
        EXPECT_FALSE(PropertyList::parse(bytes)) << bytes;
}

} // namespace brevanto
