#include "Scanner/OpenFileDescriptorInspector.h"
#include "SystemDataInspectorTests/ReportInputs.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;
using namespace brevanto::test;

// A real child holds a removed 10 MB file open: the inspector finds it and the report
// shows it under the child's process, with the blocks stat counted before the removal.
TEST(SystemDataReportBuilder, ADeletedFileASleepHoldsOpenShowsUnderItsProcess) {
    TempTree tree;
    const std::string file = tree.writeFile("held.bin", std::string(10'000'000, 'x'));
    {
        const int fd = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::fsync(fd);
        ::close(fd);
    }
    const std::optional<ProgramRun> blocks = runProgram({"/usr/bin/stat", "-c", "%b", file});
    ASSERT_TRUE(blocks && blocks->exitStatus == 0);
    const std::int64_t allocated = std::stoll(blocks->output) * 512;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(allocated, static_cast<std::int64_t>(st.st_blocks) * 512);

    RunningProgram sleeper({"/bin/sleep", "300"}, {}, false, {{3, file}});
    ASSERT_TRUE(sleeper.started());
    ASSERT_EQ(::unlink(file.c_str()), 0);

    SystemDataInputs in = inputs();
    in.unlinked = OpenFileDescriptorInspector().inspect(Date::now());
    const std::optional<SystemDataItem> group = SystemDataReportBuilder::unlinkedGroup(in);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->id, "group:unlinked");
    const std::string pid = std::to_string(sleeper.pid());
    const std::string id = "unlinked:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    const SystemDataItem* process = find(group->children, "unlinked-process:" + pid);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->title, "sleep (PID " + pid + ")");
    ASSERT_EQ(process->children.size(), 1u);
    const SystemDataItem& item = process->children[0];
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(item.title, "held.bin");
    EXPECT_EQ(item.allocatedBytes, allocated);
    EXPECT_EQ(item.descriptorCount, 1);
    EXPECT_EQ(item.evidence[0].summary,
              "Deleted (no links), held open by sleep (PID " + pid + ", 1 descriptor).");
}
