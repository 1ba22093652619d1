/*
 * Starts real sleep processes that hold a file open, removes the file, and checks what the
 * inspector and the report say about it. Data goes from OpenFileDescriptorInspector into
 * SystemDataInputs, then through unlinkedGroup to a tree of group, process and file, and in the
 * second test on to the redacted JSON export. In both tests the children must have the file open
 * before it is unlinked, and they must still be alive when inspect runs.
 */
#include "Scanner/OpenFileDescriptorInspector.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/SystemDataExport.h"
#include "SystemDataInspectorTests/ReportInputs.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <fcntl.h>
#include <filesystem>
#include <memory>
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
        // The flush makes the file system settle its block count, which may otherwise still change
        // after a delayed allocation. The descriptor is closed again so that the test process is
        // not itself a holder.
        const int fd = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::fsync(fd);
        ::close(fd);
    }
    const std::optional<ProgramRun> blocks = runProgram({"/usr/bin/stat", "-c", "%b", file});
    ASSERT_TRUE(blocks && blocks->exitStatus == 0);
    // stat's %b counts units of 512 bytes whatever the file system's block size is, so 8 blocks
    // would be 4096 bytes.
    const std::int64_t allocated = std::stoll(blocks->output) * 512;
    struct stat st {};
    // Taken before the unlink, because the path is gone afterwards while the device and inode are
    // still needed for the expected id.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(allocated, static_cast<std::int64_t>(st.st_blocks) * 512);

    // The child gets the file as descriptor 3. It opens by path, so the unlink has to wait until
    // started() holds.
    RunningProgram sleeper({"/bin/sleep", "300"}, {}, false, {{3, file}});
    ASSERT_TRUE(sleeper.started());
    ASSERT_EQ(::unlink(file.c_str()), 0);

    SystemDataInputs in = inputs();
    in.unlinked = OpenFileDescriptorInspector().inspect(Date::now());
    const std::optional<SystemDataItem> group = SystemDataReportBuilder::unlinkedGroup(in);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->id, "group:unlinked");
    const std::string pid = std::to_string(sleeper.pid());
    // Device and inode identify the file, since a removed file has no path left to name it by.
    const std::string id = "unlinked:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    const SystemDataItem* process = find(group->children, "unlinked-process:" + pid);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->title, "sleep (PID " + pid + ")");
    // Stops the test before children[0] is read from an empty list.
    ASSERT_EQ(process->children.size(), 1u);
    const SystemDataItem& item = process->children[0];
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(item.title, "held.bin");
    EXPECT_EQ(item.allocatedBytes, allocated);
    EXPECT_EQ(item.descriptorCount, 1);
    EXPECT_EQ(item.evidence[0].summary, "Deleted (no links), held open by " + Sentence::value("sleep") +
                                            " (PID " + pid + ", 1 descriptor).");
}

// Two real processes named "a.b" and after the running account's login hold one removed
// file: the redacted report names the login nowhere, and its sentences keep every word.
TEST(SystemDataReportBuilder, HoldersNamedWithAFullStopAndAfterTheLoginLeaveNoRedactedExport) {
    TempTree tree;
    const std::string home = tree.makeDirectory("home");
    const std::string login = SystemDataExport::Account::current(RawPath(home)).loginName;
    ASSERT_FALSE(login.empty());
    ASSERT_LE(login.size(), 15u) << "the kernel keeps 15 bytes of a program's name";
    const std::string file = tree.writeFile("held.bin", std::string(100'000, 'x'));
    // Owns the children until the test ends; dropping one early could close its descriptor before
    // the inspection.
    std::vector<std::unique_ptr<RunningProgram>> holders;
    // The order matters below: holders[0] is "a.b" and holders[1] is the one named after the
    // login.
    for (const std::string& name : {std::string("a.b"), login}) {
        const std::string program = tree.path(name);
        // The kernel takes a process name from the file that is executed, so a copy of sleep under
        // another name yields a holder with that name.
        std::filesystem::copy_file("/bin/sleep", program);
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        holders.push_back(std::make_unique<RunningProgram>(
            std::vector<std::string>{program, "300"}, std::vector<std::string>{}, false,
            std::vector<std::pair<int, std::string>>{{3, file}}));
        ASSERT_TRUE(holders.back()->started());
    }
    ASSERT_EQ(::unlink(file.c_str()), 0);

    SystemDataInputs in = inputs();
    in.unlinked = OpenFileDescriptorInspector().inspect(Date::now());
    std::optional<SystemDataItem> group = SystemDataReportBuilder::unlinkedGroup(in);
    ASSERT_TRUE(group);
    SystemDataReport report;
    report.createdAt = Date::now();
    report.groups = {*group};
    // The last argument asks for redaction, and home is the folder from which the login was
    // derived above.
    const auto document = SystemDataExport::json(report, RawPath(home), true);
    ASSERT_TRUE(document.has_value());
    const Json j = Json::parse(*document);

    const std::string dotted = "a.b (PID " + std::to_string(holders[0]->pid()) + ", 1 descriptor)";
    const std::string named = "<user> (PID " + std::to_string(holders[1]->pid()) + ", 1 descriptor)";
    bool found = false;
    // A lambda cannot name itself, so it receives itself as self in order to walk down the
    // children.
    const auto visit = [&](auto& self, const Json& item) -> void {
        const std::string title = item["title"].get<std::string>();
        EXPECT_EQ(title.find(login + " (PID"), std::string::npos) << title;
        for (const Json& evidence : item["evidence"]) {
            const std::string summary = evidence["summary"].get<std::string>();
            // Picks the sentence that lists the holders by the "a.b" part, which redaction must
            // leave whole despite its full stop.
            if (summary.starts_with("Deleted (no links), held open by ") &&
                summary.find(dotted) != std::string::npos) {
                found = true;
                EXPECT_NE(summary.find(named), std::string::npos) << summary;
                // The two holders may come in either order, so the length is compared instead of
                // the text. Besides the prefix and both holders just 3 bytes remain: a comma, a
                // space and the final full stop.
                EXPECT_EQ(summary.size(), std::string("Deleted (no links), held open by ").size() +
                                              dotted.size() + named.size() + std::string(", .").size())
                    << summary;
            }
        }
        for (const char* text : {"explanation", "recommendedAction"})
            if (item.contains(text)) {
                const std::string said = item[text].get<std::string>();
                // The login is looked for as a whole word, so a login "app" would not match inside
                // "apps".
                for (const std::string& word : {" " + login + " ", " " + login + ",", " " + login + "."})
                    EXPECT_EQ(said.find(word), std::string::npos) << said;
            }
        for (const Json& child : item["children"])
            self(self, child);
    };
    visit(visit, j["groups"][0]);
    // Without this the test would pass even if the walk never met the sentence.
    EXPECT_TRUE(found) << *document;
    // Whatever the login is, the redacted sentences keep the words around it.
    EXPECT_NE(document->find("Quit <user> when convenient. Brevanto never ends processes on its own."),
              std::string::npos);
}
