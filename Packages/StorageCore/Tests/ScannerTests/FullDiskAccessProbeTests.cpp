/*
 * Checks how the probe turns attempts to read a list of folders into granted, denied or unknown.
 * One readable folder settles it as granted; failing that, one refusal means denied, and folders
 * that are missing or of the wrong kind tell nothing. The attempts run through `runUnprivileged`,
 * because a process that bypasses permissions could read the refusing folders too.
 */
#include "Scanner/FullDiskAccessProbe.h"
#include "ScannerTests/Unprivileged.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

TEST(FullDiskAccessProbe, StatusesHaveTheirStoredTextsAndTellTheOverviewBarWhatIsKnown) {
    struct Case {
        FullDiskAccessStatus status;
        std::string_view text;
        // Absent when the status is unknown, so that a caller cannot mistake "not known" for
        // "refused".
        std::optional<bool> granted;
    };
    const Case cases[] = {
        {FullDiskAccessStatus::granted, "granted", true},
        {FullDiskAccessStatus::denied, "denied", false},
        {FullDiskAccessStatus::unknown, "unknown", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rawValue(c.status), c.text);
        EXPECT_EQ(enumFromRaw<FullDiskAccessStatus>(c.text), c.status);
        EXPECT_EQ(isGranted(c.status), c.granted) << c.text;
    }
    // The stored texts are matched with their case; another spelling gives no status instead of
    // falling back to unknown.
    EXPECT_EQ(enumFromRaw<FullDiskAccessStatus>("Granted"), std::nullopt);
}

TEST(FullDiskAccessProbe, LinuxHasNothingToProbeWhileTheMacOSCandidatesStayInTheirTable) {
    RawPath home("/Users/anna");
    // The macOS candidates are passed in explicitly, so their table can be checked on Linux: three
    // lie under the home folder and one is a fixed system path.
    EXPECT_EQ(
        FullDiskAccessProbe::standard(home, FullDiskAccessProbe::darwinCandidates).candidates,
        (std::vector<RawPath>{RawPath("/Users/anna/Library/Safari"), RawPath("/Users/anna/Library/Mail"),
                              RawPath("/Users/anna/Library/Messages"),
                              RawPath("/Library/Application Support/com.apple.TCC")}));
    FullDiskAccessProbe probe = FullDiskAccessProbe::standard(RawPath("/home/anna"));
    EXPECT_TRUE(probe.candidates.empty());
    // With no candidates nothing was refused either, so the answer is unknown and not denied.
    EXPECT_EQ(probe.check(), FullDiskAccessStatus::unknown);
}

// Each candidate is made in a temporary tree: "open" readable, "empty" readable and
// empty, "shut" refusing, "file" a plain file, "link" a link to "open", "missing"
// absent. The probe runs where permissions are not bypassed.
TEST(FullDiskAccessProbe, TheAnswerFollowsHowTheAttemptsEnd) {
    test::TempTree tree;
    tree.writeFile("open/entry");
    tree.makeDirectory("empty");
    test::makeRefusingFolder(tree, "shut");
    test::makeRefusingFolder(tree, "shut2");
    tree.writeFile("file");
    tree.makeSymlink("link", "open");

    struct Case {
        const char* what;
        std::vector<const char*> candidates;
        FullDiskAccessStatus expected;
    };
    // The order of the candidates must not change the outcome: a refusal before or after a
    // readable folder still gives granted. Likewise "missing" and "file" do not weaken the refusal
    // that follows them.
    const Case cases[] = {
        {"no candidates", {}, FullDiskAccessStatus::unknown},
        {"refused, then readable", {"shut", "open"}, FullDiskAccessStatus::granted},
        {"readable at once", {"open", "shut"}, FullDiskAccessStatus::granted},
        {"all refused", {"shut", "shut2"}, FullDiskAccessStatus::denied},
        {"only the last refused, the others missing",
         {"missing", "file", "shut"},
         FullDiskAccessStatus::denied},
        {"all missing or not folders", {"missing", "file"}, FullDiskAccessStatus::unknown},
        {"a link to a readable folder is not followed", {"link"}, FullDiskAccessStatus::unknown},
        {"an empty folder", {"empty"}, FullDiskAccessStatus::granted},
    };
    for (const Case& c : cases) {
        FullDiskAccessProbe probe;
        for (const char* name : c.candidates)
            probe.candidates.emplace_back(tree.path(name));
        // The status comes back as its stored text, and is absent when the privileges could not be
        // dropped.
        std::optional<std::string> answer =
            test::runUnprivileged([&] { return std::string(rawValue(probe.check())); });
        // Skips instead of failing, since the refusing folders prove nothing while permissions are
        // bypassed.
        if (!answer)
            GTEST_SKIP() << "could not give up the right to bypass permissions";
        EXPECT_EQ(*answer, rawValue(c.expected)) << c.what;
    }
}

} // namespace
} // namespace brevanto
