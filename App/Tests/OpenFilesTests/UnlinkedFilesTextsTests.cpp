// The texts of one row of the deleted-files sheet: a command is a name from the machine,
// shown on one line with its control characters escaped.

#include "OpenFiles/UnlinkedFilesTexts.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(UnlinkedFilesTexts, ACommandIsShownOnOneLine) {
    struct Case {
        std::string command;
        const char* title;
    };
    const Case cases[] = {
        {"bash", "bash"},
        {"two\nlines", "two\\x0Alines"},
        {"tab\there", "tab\\x09here"},
        {"", "Process 812"},
    };
    for (const Case& c : cases) {
        UnlinkedFile file;
        file.pid = 812;
        file.command = c.command;
        EXPECT_EQ(UnlinkedFilesTexts::rowTitle(file), QString::fromUtf8(c.title)) << c.command;
        EXPECT_FALSE(UnlinkedFilesTexts::rowTitle(file).contains(QLatin1Char('\n')));
    }
}

} // namespace
} // namespace brevanto
