/*
 * Checks where an item leads when the user leaves the System Data page: to its node in the
 * explorer, to the desktop entry of its owner, or to a reveal of its path when neither applies.
 * The explorer tests compare the scan behind the model's report with the scan the application
 * shows. The owner tests write real desktop entries into a temporary tree and point the XDG
 * variables at it, so the platform's own folder lookup is used. Launches and reveals are recorded
 * in lists that outlive each case, and so they are emptied before the next one. Only the last test
 * starts a program.
 */
#include "SystemData/SystemDataPlatform.h"
#include "SystemDataFixture.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

namespace brevanto::test {
namespace {

struct SystemDataHandOffs : SystemDataFixture {
    // Leaves everything but the node and the path the same, so these two alone make the cases
    // differ.
    SystemDataItem located(std::optional<std::int64_t> nodeID, std::optional<RawPath> path) const {
        SystemDataItem item;
        item.id = "loc:x";
        item.nodeID = nodeID;
        item.path = std::move(path);
        return item;
    }
};

struct ExplorerCase {
    const char* name;
    std::optional<std::int64_t> nodeID;
    std::optional<std::int64_t> shownScan;
    AppModel::Activity activity;
    bool opens;
};

TEST_F(SystemDataHandOffs, OpensInTheExplorerOnlyTheShownIdleScan) {
    // The report comes from scan 8, so node 40 can be opened only while the application shows scan
    // 8 and is idle. With scan 9 shown, the same number could belong to a different node, and the
    // path is revealed instead.
    const std::vector<ExplorerCase> cases = {
        {"shown and idle", 40, 8, AppModel::Activity::idle, true},
        {"a scan runs", 40, 8, AppModel::Activity::scanning, false},
        {"another scan shown", 40, 9, AppModel::Activity::idle, false},
        {"no scan shown", 40, std::nullopt, AppModel::Activity::idle, false},
        {"no node", std::nullopt, 8, AppModel::Activity::idle, false},
    };
    // Has to come before the refresh, which takes the report's scan identifier from this basis.
    storeScan(8);
    auto model = make();
    ASSERT_TRUE(refresh(*model));
    for (const ExplorerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case keeps the page and the recorded navigations of one case
        // out of the next.
        AppModelFixture application;
        auto app = application.make();
        // The cast is unchecked and relies on AppModelFixture building its application with a
        // RecordingExplorerModel.
        auto& explorer = static_cast<RecordingExplorerModel&>(app->explorer());
        std::optional<ScanSession> session;
        if (c.shownScan) {
            session = ScanSession();
            session->id = *c.shownScan;
        }
        app->setSession(session);
        app->setActivity(c.activity);
        app->setPage(Page::systemData);
        desktop->reveals.clear();
        EXPECT_TRUE(finished(model->openInExplorer(located(c.nodeID, RawPath("/home/tester/.cache")), *app)));
        if (c.opens) {
            EXPECT_EQ(app->page(), Page::explorer);
            ASSERT_EQ(explorer.navigations.size(), 1u);
            EXPECT_EQ(explorer.navigations[0].target, 40);
            EXPECT_TRUE(explorer.navigations[0].recordHistory);
            EXPECT_EQ(explorer.navigations[0].select, std::nullopt);
            EXPECT_EQ(explorer.navigations[0].pageLimit, 1000);
            EXPECT_TRUE(desktop->reveals.empty());
        } else {
            // A refused hand-off must leave the user on the page they were on, with one reveal as
            // the only effect.
            EXPECT_EQ(app->page(), Page::systemData);
            EXPECT_TRUE(explorer.navigations.empty());
            ASSERT_EQ(desktop->reveals.size(), 1u);
            EXPECT_EQ(desktop->reveals[0], QList<QUrl>{QUrl("file:///home/tester/.cache")});
        }
    }
    // Without a path there is nothing to show.
    AppModelFixture application;
    auto app = application.make();
    desktop->reveals.clear();
    EXPECT_TRUE(finished(model->openInExplorer(located(std::nullopt, std::nullopt), *app)));
    EXPECT_TRUE(desktop->reveals.empty());
}

/// Desktop entries in a temporary data folder, as $XDG_DATA_HOME names it.
struct SystemDataOwners : SystemDataHandOffs {
    // The order of these members matters: the tree supplies the paths, and both variables must be
    // set before the constructor body asks the platform for the entry folders.
    TempTree tree;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", tree.path("data")};
    ScopedEnvironment dataDirs{"XDG_DATA_DIRS", tree.path("system")};
    std::string ran = tree.path("ran");

    SystemDataOwners() {
        home = RawPath(tree.path("home"));
        SystemDataServices platform = systemDataServices(*work);
        // Takes the folders from the real platform services; make() then gives them to the model
        // through its applicationFolders callback.
        entryFolders = platform.applicationFolders();
        // Running this entry creates the file `ran`, which lets a test see that the program really
        // started.
        tree.writeFile("data/applications/org.example.Tool.desktop",
                       "[Desktop Entry]\nType=Application\nName=Example Tool\nExec=sh -c 'echo ran > " + ran +
                           "'\n");
        // Under the Desktop Entry standard, Hidden=true means the entry is to be treated as
        // deleted, so neither its identifier nor its name may find it.
        tree.writeFile("system/applications/org.example.Hidden.desktop",
                       "[Desktop Entry]\nType=Application\nName=Hidden Tool\nHidden=true\nExec=true\n");
        // Lies one level above data/applications, exactly where the identifier "../x" would lead
        // if it were simply joined to the folder.
        tree.writeFile("data/x.desktop", "[Desktop Entry]\nType=Application\nName=Outside\nExec=true\n");
    }

    SystemDataItem owned(std::optional<std::string> identifier, std::optional<std::string> name) const {
        SystemDataItem item;
        item.id = "loc:owned";
        item.path = RawPath(tree.path("home/.cache/tool"));
        item.ownerBundleIdentifier = std::move(identifier);
        item.ownerDisplayName = std::move(name);
        return item;
    }
};

TEST_F(SystemDataOwners, TheEntryFoldersAreThoseOfTheEnvironment) {
    // The user's data folder comes before the system's, each with "applications" appended.
    EXPECT_EQ(entryFolders, (std::vector<RawPath>{RawPath(tree.path("data/applications")),
                                                  RawPath(tree.path("system/applications"))}));
}

struct OwnerCase {
    const char* name;
    std::optional<std::string> identifier;
    std::optional<std::string> displayName;
    std::optional<std::string> entry; // relative to the tree; none: the path is revealed
};

TEST_F(SystemDataOwners, FindsTheEntryByIdentifierThenByNameElseReveals) {
    // An identifier without an entry falls through to the name, so "org.example.Other" with
    // "Example Tool" still finds the Tool entry. Names or identifiers that contain a path find
    // nothing, although x.desktop exists.
    const std::vector<OwnerCase> cases = {
        {"identifier", "org.example.Tool", std::nullopt, "data/applications/org.example.Tool.desktop"},
        {"name", std::nullopt, "Example Tool", "data/applications/org.example.Tool.desktop"},
        {"unknown identifier, known name", "org.example.Other", "Example Tool",
         "data/applications/org.example.Tool.desktop"},
        {"a path as identifier", "../x", std::nullopt, std::nullopt},
        {"a path as name", std::nullopt, "../x.desktop", std::nullopt},
        {"a hidden entry", "org.example.Hidden", "Hidden Tool", std::nullopt},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt},
    };
    auto model = make();
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        launched.clear();
        desktop->reveals.clear();
        model->openOwningApplication(owned(c.identifier, c.displayName));
        // Waits for either outcome, since the search may answer after the call has returned; the
        // checks below then make sure that only the expected one happened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !launched.empty() || !desktop->reveals.empty(); }, 30'000));
        if (c.entry) {
            EXPECT_EQ(launched, std::vector<RawPath>{RawPath(tree.path(*c.entry))});
            EXPECT_TRUE(desktop->reveals.empty());
        } else {
            EXPECT_TRUE(launched.empty());
            ASSERT_EQ(desktop->reveals.size(), 1u);
            EXPECT_EQ(rawPathOfFileURL(desktop->reveals[0].front()), RawPath(tree.path("home/.cache/tool")));
        }
    }
}

// Whether an owner is an application is asked of the entry folders once, off the GUI
// thread: known only once answered, and an owner without an entry (the system) is none.
TEST_F(SystemDataOwners, AnOwnerIsAnApplicationOnlyWithAnEntry) {
    struct Case {
        const char* name;
        std::optional<std::string> identifier;
        std::optional<std::string> displayName;
        bool application;
    };
    const std::vector<Case> cases = {
        {"identifier", "org.example.Tool", std::nullopt, true},
        {"name", std::nullopt, "Example Tool", true},
        {"the system", std::nullopt, "Linux", false},
        {"a hidden entry", "org.example.Hidden", "Hidden Tool", false},
    };
    auto model = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SystemDataItem item = owned(c.identifier, c.displayName);
        // No value means the question is still open, which differs from false, the answer for an
        // owner without an entry.
        EXPECT_EQ(model->ownerIsApplication(item), std::nullopt) << "not asked yet";
        // Must be attached before the request, or a quick answer could be missed and wait() would
        // run out.
        QSignalSpy answered(model.get(), &SystemDataModel::ownerApplicationsChanged);
        model->findOwnerApplication(item);
        // The repeated request for the same owner must not bring a second answer.
        model->findOwnerApplication(item);
        ASSERT_TRUE(answered.wait(30'000));
        EXPECT_EQ(model->ownerIsApplication(item), c.application);
        // Delivers signals that are still queued, so a second answer would show up in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(answered.count(), 1) << "asked once";
    }
    // With neither identifier nor name there is nothing to look up, so the answer is there without
    // a request.
    EXPECT_EQ(model->ownerIsApplication(owned(std::nullopt, std::nullopt)), false) << "no owner at all";
}

TEST_F(SystemDataOwners, StartsTheEntryWithGio) {
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    // Set before make(), which chooses between this launcher and the recording one when it builds
    // the services.
    launcher = systemDataServices(*work).launchEntry;
    auto model = make();
    for (const SystemDataItem& item :
         {owned("org.example.Tool", std::nullopt), owned(std::nullopt, "Example Tool")}) {
        // Without this, the file left by the first item would make the second one pass even if
        // nothing started.
        QFile::remove(QString::fromStdString(ran));
        model->openOwningApplication(item);
        // The entry runs as a separate process, so its file appears some time after the call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(ran)); }, 30'000));
        EXPECT_TRUE(desktop->reveals.empty());
    }
}

} // namespace
} // namespace brevanto::test
