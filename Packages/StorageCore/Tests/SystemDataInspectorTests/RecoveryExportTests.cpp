// The recovery findings export: what it lists, what it counts, its caps, and which of
// its texts stay as the tools gave them.

#include "ExportFixture.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/RecoveryExport.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using SystemDataExport::Redactor;
using SystemDataSummaryBuilder::Platform;

// Redaction is switched off here, so the expected texts are the report's own; the last test builds
// the same export with it on.
const Redactor plain("/home/alice", false, {}, Platform::linux_);

// Takes the temporary folders before the providers, the reverse of the order build expects,
// because more tests could leave out the later argument.
RecoveryExport::Output built(const SystemDataReport& report,
                             const std::optional<TemporaryStorageInspector::Report>& temporary = std::nullopt,
                             const std::vector<ProviderStorageReport>& providers = {}) {
    return RecoveryExport::build(report, providers, temporary, plain);
}

StorageCoverageGap gap(std::string path, CoverageReason reason) {
    StorageCoverageGap g;
    g.path = RawPath(std::move(path));
    g.reason = reason;
    return g;
}

TEST(RecoveryExport, TheUnidentifiedAccountNeedsALedgerOfTheStartupDataVolume) {
    SystemDataReport report = test::exportFixture().report;
    // The second ledger is still in the report, but no ledger is marked as the startup data
    // volume, so there is no account at all.
    report.ledgers[0].isStartupData = false;
    EXPECT_EQ(built(report).unidentifiedAllocation, std::nullopt);

    // The account now comes from the second ledger, which has no residual range. The JSON leaves
    // the key out instead of writing a null.
    report.ledgers[1].isStartupData = true;
    const auto second = built(report).unidentifiedAllocation;
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->residualRange, std::nullopt);
    const Json j = Json::parse(*RecoveryExport::json(built(report)));
    EXPECT_FALSE(j["unidentifiedAllocation"].contains("residualRange"));
    EXPECT_EQ(j["unidentifiedAllocation"]["snapshotCount"], 1);
}

TEST(RecoveryExport, RestrictionsLeaveOutSkippedFoldersAndListAtMostTwoHundred) {
    SystemDataReport report = test::exportFixture().report;
    report.coverageGaps.clear();
    // These three come first in the report, so the first listed entry being "/locked/0" shows that
    // they were filtered out before the cap.
    for (CoverageReason skipped :
         {CoverageReason::userExcluded, CoverageReason::mountExcluded, CoverageReason::dataless})
        report.coverageGaps.push_back(gap("/skipped", skipped));
    for (int i = 0; i < 250; ++i)
        report.coverageGaps.push_back(gap("/locked/" + std::to_string(i), CoverageReason::unixPermissions));
    // Gaps the report counted but did not keep.
    report.droppedCoverageGaps = 7;
    const RecoveryExport::Output out = built(report);
    ASSERT_EQ(out.permissionRestrictions.size(), RecoveryExport::listLimit);
    EXPECT_EQ(out.permissionRestrictions.front().path, "/locked/0");
    EXPECT_EQ(out.permissionRestrictions.back().path, "/locked/199");
    EXPECT_EQ(out.permissionRestrictions.front().reason, CoverageReason::unixPermissions);
    ASSERT_TRUE(out.unidentifiedAllocation.has_value());
    // The count is not capped like the list: 250 locked folders and 7 dropped gaps make 257,
    // without the three skipped ones.
    EXPECT_EQ(out.unidentifiedAllocation->restrictedFolderCount, 257);
}

TEST(RecoveryExport, ProtectedItemsInTreeOrderAtMostTwoHundred) {
    SystemDataReport report = test::exportFixture().report;
    SystemDataItem group;
    group.id = "group:protectedVolumes";
    group.category = SystemDataCategory::protectedVolumes;
    group.disposition = CleanupDisposition::protected_;
    for (int i = 0; i < 250; ++i) {
        SystemDataItem child;
        child.id = "volume:" + std::to_string(i);
        // Odd children qualify by their disposition alone and even ones by their flag alone, so
        // the list fills up only if either is enough.
        child.disposition = i % 2 ? CleanupDisposition::systemManaged : CleanupDisposition::rebuildable;
        child.isProtected = i % 2 == 0;
        group.children.push_back(child);
    }
    // Replaces the fixture's groups, so the positions checked below depend on this group alone.
    report.groups = {group};
    const RecoveryExport::Output out = built(report);
    ASSERT_EQ(out.protectedItems.size(), RecoveryExport::listLimit);
    EXPECT_EQ(out.protectedItems[0].id, "group:protectedVolumes");
    EXPECT_EQ(out.protectedItems[0].disposition, title(CleanupDisposition::protected_));
    EXPECT_EQ(out.protectedItems[1].id, "volume:0");
    // Protected by its flag only: it keeps the title of its own disposition.
    EXPECT_EQ(out.protectedItems[1].disposition, "Usually rebuildable");
    // The group takes the first of the 200 places, which leaves 199 for its children, volume:0 to
    // volume:198. The flagged children alone would have filled only 126.
    EXPECT_EQ(out.protectedItems.back().id, "volume:198");
    EXPECT_EQ(out.protectedItems[1].path, std::nullopt);
}

TEST(RecoveryExport, IdentityTimesAndVolumes) {
    SystemDataReport report = test::exportFixture().report;
    // Without a finishing time for the scan, the time of measuring falls back to the time the
    // report was created.
    report.scanFinishedAt.reset();
    // A second reading of the same volume, to show that identifiers are listed per reading and not
    // merged.
    report.volumeUsage.push_back(report.volumeUsage[0]);
    RecoveryExport::Output out = built(report);
    EXPECT_EQ(out.scanFinishedAt, std::nullopt);
    EXPECT_EQ(out.measuredAt, report.createdAt);
    EXPECT_EQ(out.reportID, "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    // Each ledger's device, then each reading's UUID, duplicates kept.
    EXPECT_EQ(out.volumeIDs,
              (std::vector<std::string>{"nvme0n1p2", "sdb1", "5B1D2C3E-0000-4000-8000-00000000AB01",
                                        "5B1D2C3E-0000-4000-8000-00000000AB01"}));
    const Json j = Json::parse(*RecoveryExport::json(out));
    // An unknown time is left out of the JSON, while the fallback time is still written.
    EXPECT_FALSE(j.contains("scanFinishedAt"));
    EXPECT_EQ(j["measuredAt"], j["createdAt"]);
}

TEST(RecoveryExport, OpenDeletedFilesTemporaryFoldersAndProviders) {
    SystemDataReport report = test::exportFixture().report;
    // An empty list is a known result, so the total is 0 and not absent.
    report.unlinkedFiles->files.clear();
    EXPECT_EQ(built(report).unidentifiedAllocation->unlinkedOpenBytes, 0);
    // Only one of the two files is given a size. A total of 10 would understate the sum, so it is
    // absent.
    report.unlinkedFiles->files.resize(2);
    report.unlinkedFiles->files[0].allocatedBytes = 10;
    EXPECT_EQ(built(report).unidentifiedAllocation->unlinkedOpenBytes, std::nullopt);
    // With no list at all, nothing is known about open deleted files, and the total is absent
    // again.
    report.unlinkedFiles.reset();
    EXPECT_EQ(built(report).unidentifiedAllocation->unlinkedOpenBytes, std::nullopt);

    // Missing temporary folders drop their key, but missing providers still give an empty array,
    // so a reader can rely on that key.
    const Json bare = Json::parse(*RecoveryExport::json(built(report)));
    EXPECT_FALSE(bare.contains("temporary"));
    EXPECT_EQ(bare["providers"], Json::array());
    EXPECT_EQ(bare["discovery"]["directoryCount"], 1);
    EXPECT_EQ(bare["discovery"]["fileCount"], 1);
    // Searches the whole text, so a null at any depth would be found.
    EXPECT_EQ(bare.dump().find("null"), std::string::npos);
}

TEST(RecoveryExport, RedactionLeavesIdentifiersOfRulesProvidersAndResourceTypes) {
    const test::ExportFixture f = test::exportFixture();
    // Differs from the plain redactor in being switched on and in knowing the user name to
    // replace.
    const Redactor on("/home/alice", true, {"alice", std::nullopt}, Platform::linux_);
    const RecoveryExport::Output redacted = RecoveryExport::build(f.report, f.providers, f.temporary, on);
    const RecoveryExport::Output same = RecoveryExport::build(f.report, f.providers, f.temporary, plain);
    // Identifiers are matched by whoever reads the export, so they must come through redaction
    // unchanged, while paths, names and messages do not.
    EXPECT_EQ(redacted.providers[0].providerID, "docker");
    EXPECT_EQ(redacted.providers[0].resources[0].resourceType, "volume");
    EXPECT_EQ(redacted.opportunities[0].cleanupRuleID, "thumbnails");
    // The home folder becomes "~" in a path; elsewhere the user name becomes "<user>", even inside
    // a longer name such as the entry checked next.
    EXPECT_EQ(redacted.opportunities[0].paths, (std::vector<std::string>{"~/.cache/thumbnails"}));
    EXPECT_EQ(redacted.temporary->roots[0].entries[0].name, "runtime-<user>");
    EXPECT_EQ(same.opportunities[0].paths, (std::vector<std::string>{"/home/alice/.cache/thumbnails"}));
    EXPECT_EQ(same.providers[0].availability,
              "Blocked: The active Docker context \u201Calice\u201D is not a verified local context; remote "
              "contexts are never inspected.");
    EXPECT_EQ(redacted.providers[0].availability,
              "Blocked: The active Docker context \u201C<user>\u201D is not a verified local context; remote "
              "contexts are never inspected.");
    ASSERT_EQ(same.temporary->notes.size(), f.temporary.notes.size());
    // Notes go through Sentence::plain even when redaction is off, so the expected text is built
    // the same way.
    EXPECT_EQ(same.temporary->notes[0], Sentence::plain(f.temporary.notes[0]));
}

} // namespace
} // namespace brevanto
