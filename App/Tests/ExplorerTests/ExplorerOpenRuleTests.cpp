// Opening a file hands it to its default application, except a file that application
// could run: one with an execute bit, a script or a desktop entry is shown in the file
// manager instead. Real files in a temporary folder, reached through the fake index.

#include "ExplorerFixture.h"
#include "TestSupport/TempTree.h"

#include <sys/stat.h>

namespace brevanto::test {
namespace {

struct OpenCase {
    const char* name;
    const char* contents;
    unsigned mode;
    bool revealed;
};

constexpr OpenCase openCases[] = {
    {"notes.txt", "just words\n", 0644, false},
    {"report.pdf", "%PDF-1.4\n", 0644, false},
    {"tool",
     "\x7f"
     "ELF",
     0755, true},
    {"photo.jpg", "not really a picture", 0744, true}, // an execute bit whatever the type
    {"install.sh", "echo hello\n", 0644, true},
    {"launcher.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", 0644, true},
    {"setup", "#!/bin/sh\necho hello\n", 0644, true},                        // a script by its first bytes
    {"entry", "[Desktop Entry]\nType=Application\nExec=true\n", 0644, true}, // an entry by its first bytes
};

TEST_F(ExplorerFixture, OpeningAFileItsApplicationCouldRunShowsItInTheFileManagerInstead) {
    TempTree tree;
    std::string folder = tree.makeDirectory("files");
    std::vector<FileNode> nodes{makeNode(1, 1, std::nullopt, folder, NodeKind::directory, 1000)};
    int64_t id = 2;
    for (const OpenCase& file : openCases) {
        std::string path = tree.writeFile(std::string("files/") + file.name, file.contents);
        ASSERT_EQ(::chmod(path.c_str(), file.mode), 0);
        nodes.push_back(makeNode(1, id++, 1, file.name, NodeKind::file, 10));
    }
    index->nodes = nodes;
    openScan();

    for (size_t i = 0; i < std::size(openCases); ++i) {
        const OpenCase& file = openCases[i];
        SCOPED_TRACE(file.name);
        desktop->opened.clear();
        desktop->reveals.clear();
        await(model->open(nodes[i + 1]));
        const QUrl item = ExplorerModel::url(RawPath(folder + "/" + file.name));
        if (file.revealed) {
            EXPECT_TRUE(desktop->opened.empty());
            EXPECT_EQ(desktop->reveals, (std::vector<QList<QUrl>>{{item}}));
        } else {
            EXPECT_EQ(desktop->opened, std::vector<QUrl>{item});
            EXPECT_TRUE(desktop->reveals.empty());
        }
    }
}

TEST_F(ExplorerFixture, AFileGoneFromDiskIsJudgedByItsName) {
    TempTree tree;
    std::string folder = tree.makeDirectory("files");
    index->nodes = {makeNode(1, 1, std::nullopt, folder, NodeKind::directory, 20),
                    makeNode(1, 2, 1, "gone.txt", NodeKind::file, 10),
                    makeNode(1, 3, 1, "gone.sh", NodeKind::file, 10)};
    openScan();
    await(model->open(nodeOf(2)));
    await(model->open(nodeOf(3)));
    EXPECT_EQ(desktop->opened, std::vector<QUrl>{ExplorerModel::url(RawPath(folder + "/gone.txt"))});
    EXPECT_EQ(desktop->reveals,
              (std::vector<QList<QUrl>>{{ExplorerModel::url(RawPath(folder + "/gone.sh"))}}));
}

} // namespace
} // namespace brevanto::test
