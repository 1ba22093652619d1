// Values from the machine inside the system's sentences: marked, rendered, found again
// whole whatever they hold, and taken out of their marks for plain text.

#include "StorageDomain/Sentence.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using Part = Sentence::Part;

const std::string start(Sentence::valueStart);
const std::string end(Sentence::valueEnd);

TEST(Sentence, AValueIsRenderedBetweenItsMarks) {
    EXPECT_EQ(Sentence::value("a.b"), start + "a.b" + end);
    EXPECT_EQ(Sentence::value(""), start + end);
    // What would end the value early, or make it read as more than one line, is escaped.
    EXPECT_EQ(Sentence::value("x\u2069y\u2068z\n"), start + "x\\xE2\\x81\\xA9y\\xE2\\x81\\xA8z\\x0A" + end);
    EXPECT_EQ(Sentence::value(std::string("caf\xE9")), start + "caf\\xE9" + end);
    EXPECT_EQ(Sentence::value(RawPath("/tmp/a b")), start + "/tmp/a b" + end);
}

TEST(Sentence, PartsFindEachValueWholeWhateverItHolds) {
    // The expected pieces own their text: a Part only views it.
    struct Piece {
        std::string text;
        bool isValue = false;
    };
    struct Case {
        std::string sentence;
        std::vector<Piece> parts;
    };
    const std::string version = "build [x] (x) \u201Cx\u201D x.) 'x' \"x\" {x}; x:";
    const std::string holders =
        "held open by " + Sentence::value("a.b") + " (PID 1), " + Sentence::value("root") + " (PID 2).";
    const Case cases[] = {
        {"", {}},
        {"No value here.", {{"No value here.", false}}},
        {"Available (" + Sentence::value(version) + ")",
         {{"Available (", false}, {version, true}, {")", false}}},
        {holders,
         {{"held open by ", false},
          {"a.b", true},
          {" (PID 1), ", false},
          {"root", true},
          {" (PID 2).", false}}},
        {Sentence::value("whole"), {{"whole", true}}},
        // A mark without its partner is part of the sentence's own words.
        {"a" + start + "b", {{"a" + start + "b", false}}},
        {"a" + end + "b", {{"a" + end + "b", false}}},
        {start + "x" + start + "y" + end, {{start + "x", false}, {"y", true}}},
        // An empty value leaves nothing between the words around it.
        {"a" + start + end + "b", {{"a", false}, {"b", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const std::vector<Part> parts = Sentence::parts(c.sentence);
        ASSERT_EQ(parts.size(), c.parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].text, c.parts[i].text) << i;
            EXPECT_EQ(parts[i].isValue, c.parts[i].isValue) << i;
        }
    }
}

TEST(Sentence, PlainTextAndTextForDisplay) {
    const std::string sentence = "Quit " + Sentence::value("a\u2069b") + " now.";
    EXPECT_EQ(Sentence::plain(sentence), "Quit a\\xE2\\x81\\xA9b now.");
    EXPECT_EQ(Sentence::plain("no marks"), "no marks");
    // For display the values keep their isolates; a stray mark or control character among
    // the sentence's own words is escaped, as a name would be.
    EXPECT_EQ(Sentence::rendered(sentence), sentence);
    EXPECT_EQ(Sentence::rendered("a" + end + "\tb"), "a\\xE2\\x81\\xA9\\x09b");
    EXPECT_EQ(Sentence::rendered(std::string("x\xFF")), "x\\xFF");
}

} // namespace
} // namespace brevanto
