/*
 * Checks how answers of pkgutil become package receipts, the paths each receipt owns and a list of
 * problem texts. The tests put canned outputs into a fake runner, keyed by the full command line,
 * hand it to ReceiptInventory with an item limit and compare the result and the recorded calls.
 * The listing gives the identifiers; for each accepted one the facts are read and, if that
 * succeeds, the file list. Line splitting and the collapsing of file lists to owned paths are also
 * tested directly.
 */
#include "AppInventory/ReceiptInventory.h"
#include "AppInventory/ReceiptItems.h"
#include "ScannerTests/FakeCommandRunner.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace brevanto;
using test::FakeCommandRunner;
using test::outputOf;

namespace {

// The extra text goes into the dict as raw XML after pkgid, so it has to consist of whole key and
// value pairs.
std::string infoList(std::string_view identifier, std::string_view extra = "") {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>pkgid</key><string>)" +
           std::string(identifier) + "</string>" + std::string(extra) + "</dict></plist>";
}

const std::string_view everything = "<key>volume</key><string>/</string>"
                                    "<key>install-location</key><string>/</string>"
                                    "<key>install-time</key><integer>1700000000</integer>"
                                    "<key>pkg-version</key><string>2.1</string>";

std::vector<std::string> paths(const std::vector<RawPath>& items) {
    std::vector<std::string> out;
    for (const RawPath& item : items)
        out.push_back(item.bytes());
    return out;
}

// A runner that knows one receipt per identifier given, with its file list.
std::shared_ptr<FakeCommandRunner>
runnerWith(const std::vector<std::pair<std::string, std::string>>& receipts, std::string listExtra = "") {
    // The extra listing text comes first and has to end its own line. An identifier in it gets no
    // answers, which lets a test list a receipt that cannot be read.
    auto runner = std::make_shared<FakeCommandRunner>();
    std::string listed = listExtra;
    for (const auto& [identifier, files] : receipts) {
        listed += identifier + "\n";
        runner->answers["pkgutil --pkg-info-plist " + identifier] =
            outputOf(infoList(identifier, everything));
        runner->answers["pkgutil --files " + identifier] = outputOf(files);
    }
    runner->answers["pkgutil --pkgs"] = outputOf(listed);
    return runner;
}

} // namespace

TEST(ReceiptInventory, TheListOfReceipts) {
    // Two characters and 253 more make 255, the longest identifier accepted here; the same row
    // lists one of 256, which is passed over.
    const std::string longest = "a." + std::string(253, 'b');
    const struct {
        const char* name;
        FakeCommandRunner::Answer listing;
        std::vector<std::string> read; // the receipts read, in order
        std::vector<std::string> problems;
    } cases[] = {
        {"only the system's own", outputOf("com.apple.pkg.Core\ncom.apple.files\n"), {}, {}},
        {"no pkgutil",
         std::unexpected(SystemCommandError{ENOENT, "posix_spawn"}),
         {},
         {"The package receipt list could not be read."}},
        {"pkgutil fails", outputOf("x.y\n", 1), {}, {"The package receipt list could not be read."}},
        {"pkgutil times out",
         [] {
             SystemCommandOutput out = outputOf("x.y\n", 0);
             out.timedOut = true;
             return FakeCommandRunner::Answer(out);
         }(),
         {},
         {"The package receipt list could not be read."}},
        {"a cut list is used as far as it goes",
         [] {
             // The last line is cut off in the middle but still counts as an identifier. The cut
             // adds no problem text, unlike that of a file list.
             SystemCommandOutput out = outputOf("b.y\na.y\nc.", 0);
             out.truncated = true;
             return FakeCommandRunner::Answer(out);
         }(),
         {"a.y", "b.y", "c."},
         {}},
        {"lines that are no identifiers",
         outputOf("with space\nwith/slash\nwith:colon\n\n-rf\n_x\n.x\n+x\n" + std::string(256, 'a') + "\n" +
                  longest + "\nzz.данные٣\n\xCC\x81x\nCOM.apple.x\n"),
         {"COM.apple.x", longest, "zz.данные٣"},
         {}},
    };
    // The com.apple. prefix is passed over only in lower case, since COM.apple.x is read. An
    // identifier may not begin with a hyphen, which a command could take for an option, nor with
    // an underscore, dot, plus or combining mark. Letters and digits beyond ASCII are accepted.
    for (const auto& c : cases) {
        auto runner = std::make_shared<FakeCommandRunner>();
        runner->answers["pkgutil --pkgs"] = c.listing;
        // Every command but the listing fails, so each identifier that is read leaves one problem
        // text and no receipt.
        runner->otherwise = std::unexpected(SystemCommandError{ENOENT, "posix_spawn"});
        ReceiptInventory::Result result = ReceiptInventory(runner, 500).read();
        EXPECT_TRUE(result.receipts.empty()) << c.name;
        std::vector<std::string> expectedProblems = c.problems;
        std::vector<std::string> asked;
        for (const std::string& call : runner->calls())
            if (call.starts_with("pkgutil --pkg-info-plist "))
                asked.push_back(call.substr(25));
        // The order of the calls is left open, so they are sorted here; c.read therefore has to be
        // written in byte order, with COM before a and a before zz.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, c.read) << c.name;
        // The problems, unlike the calls, have to come in identifier order. Failed facts end the
        // work on a receipt before its files are asked for, so the call count below rises by one
        // per identifier, not two.
        for (const std::string& id : c.read)
            expectedProblems.push_back("Receipt " + id + " could not be read.");
        EXPECT_EQ(result.problems, expectedProblems) << c.name;
        // One listing, and per identifier at most its facts and its files.
        EXPECT_EQ(runner->calls().size(), 1 + c.read.size()) << c.name;
    }
}

TEST(ReceiptInventory, ReadingOneReceipt) {
    auto cut = [](std::string bytes, bool truncated, bool timedOut, int status = 0) {
        SystemCommandOutput out = outputOf(std::move(bytes), status);
        out.truncated = truncated;
        out.timedOut = timedOut;
        return FakeCommandRunner::Answer(out);
    };
    // A missing version or an install time that is a text only leaves its field empty, but a
    // missing pkgid, a volume that is a bare name or a failed file list costs the whole receipt. A
    // file list that was merely cut still gives a receipt, with a problem text beside it: opt/x/a
    // and opt/y/b become /opt/x and /opt/y.
    const struct {
        const char* name;
        FakeCommandRunner::Answer info;
        FakeCommandRunner::Answer files;
        std::optional<PackageReceipt> receipt;
        std::vector<std::string> problems;
    } cases[] = {
        {"everything",
         outputOf(infoList("x.y", everything)),
         outputOf("Applications/X.app/Contents/MacOS/X\nApplications/X.app/Contents/Info.plist\n"),
         PackageReceipt{
             "x.y", "2.1", Date::fromSecondsSince1970(1700000000), {RawPath("/Applications/X.app")}},
         {}},
        {"no volume: the startup volume, no date or version",
         outputOf(infoList("x.y", "<key>install-time</key><string>yesterday</string>")),
         outputOf("usr/local/bin/x\n"),
         PackageReceipt{"x.y", std::nullopt, std::nullopt, {RawPath("/usr/local/bin/x")}},
         {}},
        {"a real install time",
         outputOf(infoList("x.y", "<key>install-time</key><real>10.5</real>")),
         outputOf(""),
         PackageReceipt{"x.y", std::nullopt, Date::fromSecondsSince1970(10.5), {}},
         {}},
        {"a bare volume name",
         outputOf(infoList("x.y", "<key>volume</key><string>Data</string>")),
         outputOf("a\n"),
         std::nullopt,
         {"Receipt x.y could not be read."}},
        {"no pkgid",
         outputOf(infoList("x.y").replace(infoList("x.y").find("pkgid"), 5, "pkgID")),
         outputOf("a\n"),
         std::nullopt,
         {"Receipt x.y could not be read."}},
        {"not a property list",
         outputOf("pkgid x.y"),
         outputOf("a\n"),
         std::nullopt,
         {"Receipt x.y could not be read."}},
        {"facts fail",
         outputOf(infoList("x.y"), 1),
         outputOf("a\n"),
         std::nullopt,
         {"Receipt x.y could not be read."}},
        {"files fail",
         outputOf(infoList("x.y")),
         outputOf("a\n", 3),
         std::nullopt,
         {"The file list of x.y could not be read."}},
        {"files time out",
         outputOf(infoList("x.y")),
         cut("a\n", false, true),
         std::nullopt,
         {"The file list of x.y could not be read."}},
        {"files cannot start",
         outputOf(infoList("x.y")),
         std::unexpected(SystemCommandError{EACCES, "posix_spawn"}),
         std::nullopt,
         {"The file list of x.y could not be read."}},
        {"files cut",
         outputOf(infoList("x.y")),
         cut("opt/x/a\nopt/y/b", true, false),
         PackageReceipt{"x.y", std::nullopt, std::nullopt, {RawPath("/opt/x"), RawPath("/opt/y")}},
         {"The file list of x.y was too long and is incomplete."}},
    };
    for (const auto& c : cases) {
        auto runner = std::make_shared<FakeCommandRunner>();
        runner->answers["pkgutil --pkgs"] = outputOf("x.y\n");
        runner->answers["pkgutil --pkg-info-plist x.y"] = c.info;
        runner->answers["pkgutil --files x.y"] = c.files;
        ReceiptInventory::Result result = ReceiptInventory(runner, 500).read();
        // An absent receipt becomes nullopt first, so index 0 is not read in an empty vector.
        EXPECT_EQ(result.receipts.empty() ? std::nullopt : std::optional(result.receipts[0]), c.receipt)
            << c.name;
        EXPECT_EQ(result.problems, c.problems) << c.name;
    }
}

TEST(ReceiptInventory, Collapse) {
    // Collapsing passes the standard folders and stops at the first path that is not one, or at a
    // bundle: Library/Application Support/Example/data/a.db gives /Library/Application
    // Support/Example. A standard folder by itself, a line with a .. component and the
    // ._example.plist line give nothing. Results are in byte order and without duplicates, so
    // share/tool/a and share/tool/b give one entry.
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::string volume, prefix;
        std::vector<std::string> owned;
    } cases[] = {
        {"the worked examples",
         {"Applications/Example.app/Contents/MacOS/Example", "Library/Application Support/Example/data/a.db",
          "usr/local/bin/example-tool",
          "Library/Audio/Plug-Ins/Components/Example.component/Contents/Info.plist",
          "./Library/LaunchDaemons/._example.plist"},
         "/",
         "/",
         {"/Applications/Example.app", "/Library/Application Support/Example",
          "/Library/Audio/Plug-Ins/Components/Example.component", "/usr/local/bin/example-tool"}},
        {"standard folders only", {"Library", "Library/LaunchDaemons", ".", "usr/local/bin"}, "/", "/", {}},
        {"bundle suffixes ignore case, the table does not",
         {"Applications/Big.APP/Contents/x", "library/x", "Library/X.PrefPane/y"},
         "/",
         "",
         {"/Applications/Big.APP", "/Library/X.PrefPane", "/library"}},
        {"a .. anywhere", {"Applications/../etc/x", "opt/tool/..", "opt/kept"}, "/", "/", {"/opt/kept"}},
        {"an install location",
         {"bin/tool", "share/tool/a", "share/tool/b"},
         "/",
         "/usr/local",
         {"/usr/local/bin/tool", "/usr/local/share/tool"}},
        // The volume itself is no item: a receipt of another volume owns what lies below it.
        {"another volume",
         {"Applications/T.app/x", "opt/tool/y", "z"},
         "/Volumes/Data",
         "/",
         {"/Volumes/Data/Applications/T.app", "/Volumes/Data/opt/tool", "/Volumes/Data/z"}},
        {"another volume's own folders", {".", "Applications", ""}, "/Volumes/Data/", "", {}},
    };
    // An empty prefix works like a slash, and the table of standard folders applies below another
    // volume too.
    for (const auto& c : cases)
        EXPECT_EQ(paths(ReceiptInventory::collapse(c.files, c.volume, c.prefix)), c.owned) << c.name;
}

TEST(ReceiptInventory, ItemLimitKeepsTheSmallest) {
    std::string files;
    // Adding 1000 keeps all numbers at four digits, so byte order and number order agree: of 1000
    // to 1599 the limit of 500 keeps 1000 to 1499, and reports no problem.
    for (int i = 0; i < 600; ++i)
        files += "opt/tool" + std::to_string(1000 + i) + "/file\n";
    ReceiptInventory::Result result = ReceiptInventory(runnerWith({{"x.y", files}}), 500).read();
    ASSERT_EQ(result.receipts.size(), 1u);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(result.receipts[0].items.size(), 500u);
    EXPECT_EQ(result.receipts[0].items.front(), RawPath("/opt/tool1000"));
    EXPECT_EQ(result.receipts[0].items.back(), RawPath("/opt/tool1499"));
    EXPECT_TRUE(ReceiptInventory(runnerWith({{"x.y", files}}), 0).read().receipts[0].items.empty());
}

TEST(ReceiptInventory, ResultsInIdentifierOrderWhateverTheWorkers) {
    std::vector<std::pair<std::string, std::string>> receipts;
    // Listed from 129 down to 100, so the ascending order checked below cannot come from the
    // listing.
    for (int i = 29; i >= 0; --i)
        receipts.emplace_back("org.example.p" + std::to_string(100 + i),
                              "opt/p" + std::to_string(i) + "/f\n");
    auto runner = runnerWith(receipts, "org.example.broken\n");
    ReceiptInventory::Result result = ReceiptInventory(runner, 500).read();
    ASSERT_EQ(result.receipts.size(), 30u);
    for (size_t i = 0; i < result.receipts.size(); ++i) {
        EXPECT_EQ(result.receipts[i].packageIdentifier, "org.example.p" + std::to_string(100 + i));
        EXPECT_EQ(result.receipts[i].version, "2.1");
    }
    EXPECT_EQ(result.problems, std::vector<std::string>{"Receipt org.example.broken could not be read."});
    // One listing, two calls for each of the 30 good receipts and one for the broken one, whose
    // files are not asked for: 62.
    EXPECT_EQ(runner->calls().size(), 1u + 30 * 2 + 1);
}

TEST(ReceiptInventory, Lines) {
    // Empty lines vanish, while spaces within a line are kept. A letter right after a hex escape
    // must not be one of a to f, since C++ would read it as part of the escape.
    EXPECT_EQ(ReceiptInventory::lines("a\nb\r\nc\rd\ve\ff\xC2\x85g\xE2\x80\xA8h\xE2\x80\xA9i\n\n  j \n"),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "  j "}));
    // An invalid byte becomes U+FFFD instead of costing the line.
    EXPECT_EQ(ReceiptInventory::lines("x\xFFy"), std::vector<std::string>{"x\xEF\xBF\xBDy"});
    EXPECT_TRUE(ReceiptInventory::lines("\n\n").empty());
}

TEST(ReceiptItems, OwnedPathOfOneLine) {
    const ReceiptItems::StandardFolder standard = [](std::string_view path) {
        return path == "/usr" || path == "/usr/bin";
    };
    // In /usr/share/vim/x the walk passes /usr, which is standard, and stops at /usr/share, which
    // this small table does not hold. Doubled slashes and single dots are dropped, while a ..
    // rejects the whole line.
    const struct {
        std::string_view listed;
        std::optional<std::string> owned;
    } cases[] = {
        {"/usr/bin/vim", "/usr/bin/vim"},
        {"/usr/share/vim/x", "/usr/share"},
        {"//usr/./bin//vim", "/usr/bin/vim"},
        {"/usr/bin", std::nullopt},
        {"/.", std::nullopt},
        {"", std::nullopt},
        {"/usr/bin/../x", std::nullopt},
        {"/usr/Tool.app/Contents", "/usr/Tool.app"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceiptItems::ownedPath(c.listed, standard), c.owned) << c.listed;
}
