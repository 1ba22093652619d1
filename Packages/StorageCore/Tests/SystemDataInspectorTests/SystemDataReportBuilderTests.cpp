#include "SystemDataInspectorTests/ReportInputs.h"

using namespace brevanto;
using namespace brevanto::test;
namespace Builder = SystemDataReportBuilder;

// MARK: - The two mended faults

TEST(SystemDataReportBuilder, AGroupFedOnlyByUnreadableFoldersSaysWhatTheScanSaw) {
    const VolumeUsage onlyUnreadable = usage({}, {{SpaceCategory::logs, 2}});
    for (bool withScan : {true, false}) {
        SCOPED_TRACE(withScan);
        SystemDataInputs in = inputs();
        if (!withScan)
            in.scan.reset();
        const std::vector<SystemDataItem> groups = Builder::fileGroups(in, onlyUnreadable);
        const SystemDataItem* logs = find(groups, "group:logs");
        ASSERT_NE(logs, nullptr);
        EXPECT_FALSE(logs->allocatedBytes);
        EXPECT_TRUE(logs->isPartial);
        ASSERT_EQ(logs->evidence.size(), 1u);
        EXPECT_EQ(logs->evidence[0].confidence, EvidenceConfidence::unknown);
        EXPECT_EQ(logs->evidence[0].summary,
                  withScan ? "The scan could read nothing here." : "No scan of the startup disk yet.");
        EXPECT_EQ(logs->explanation,
                  Builder::groupExplanation(SystemDataCategory::logs) +
                      " 2 folders here could not be read, so the total is at least this size.");
    }
}

TEST(SystemDataReportBuilder, APersonalLeftoverIsNotCalledShared) {
    SystemDataInputs in = inputs();
    in.appOwnership = AppOwnershipSnapshot{};
    in.appOwnership->leftovers = {leftover("/home/ada/.local/share/org.gone.App", "org.gone.App")};
    const std::optional<SystemDataItem> group = Builder::leftoversGroup(in);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->children.size(), 1u);
    const SystemDataItem& item = group->children[0];
    EXPECT_FALSE(item.isShared);
    ASSERT_TRUE(item.recoveryEstimate);
    EXPECT_EQ(item.recoveryEstimate->reasons,
              std::vector<std::string>{
                  "Review only: it may contain personal data and nothing is selected automatically."});
    EXPECT_TRUE(item.contentType);
}
