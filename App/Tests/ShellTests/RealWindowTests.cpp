// The built application in a real X session (Xvfb): over an index that the scan
// benchmark filled from a temporary tree, and over an index path that cannot be made.
// Each run's screenshot is kept for looking at (BREVANTO_KEEP_PICTURES=1): the window
// "Brevanto" with its five menus and the search field's "Search names in this scan",
// and in the second run the start-up error in the error banner with "Dismiss". Ctrl+Q
// ends the first run; a start right after Ctrl+Q opens a window of its own.

#include "BrevantoProcess.h"
#include "ChangeMonitor/FileEventWatcher.h"
#include "Design/Theme.h"
#include "DesignTests/Pictures.h"
#include "Shell/ContentView.h"
#include "TestSupport/SqlStatements.h"
#include "TestSupport/StallingMount.h"
#include "TestSupport/TempTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace brevanto {
namespace {

constexpr int waitLimit = 60'000;

QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

/// A private X server on a display it picks itself, ended with the test.
class XServer {
public:
    XServer() {
        server_.setProgram(tool("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        server_.setStandardInputFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted(waitLimit))
            return;
        if (!QTest::qWaitFor([this] { return server_.canReadLine() || server_.state() != QProcess::Running; },
                             waitLimit))
            return;
        QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty())
            display_ = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10'000)) {
                server_.kill();
                server_.waitForFinished(10'000);
            }
        }
    }

    const std::optional<QString>& display() const { return display_; }

    /// Runs an X client on this display; its standard output, or nothing when it failed.
    std::optional<QByteArray> client(const QString& program, const QStringList& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), *display_);
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(waitLimit) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }

    /// The id of the visible top-level window whose title ends with `name` (the main
    /// window's title begins with the page on screen).
    std::optional<QByteArray> window(const QString& name) const {
        std::optional<QByteArray> ids =
            client(tool("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("%1$").arg(name)});
        if (!ids || ids->trimmed().isEmpty())
            return std::nullopt;
        return ids->trimmed().split('\n').first();
    }

    /// Whether a window whose title ends with `name` is shown now (no waiting for one).
    bool shows(const QString& name) const {
        std::optional<QByteArray> ids =
            client(tool("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), QStringLiteral("%1$").arg(name)});
        return ids && !ids->trimmed().isEmpty();
    }

    /// Gives the window `id` the keyboard and presses `keys` ("ctrl+q") there.
    bool press(const QByteArray& id, const QString& keys) const {
        return client(tool("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                        QString::fromLatin1(id), QStringLiteral("key"), keys})
            .has_value();
    }

    /// Clicks at (x, y) of the window `id`.
    bool click(const QByteArray& id, int x, int y) const {
        return client(tool("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                       QString::fromLatin1(id), QString::number(x), QString::number(y),
                       QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }

    /// A visible window of the process `pid` other than `other` shown now, if any.
    std::optional<QByteArray> shownBesides(const QByteArray& other, qint64 pid) const {
        std::optional<QByteArray> ids =
            client(tool("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(pid)});
        std::optional<QByteArray> found;
        for (const QByteArray& id : ids ? ids->trimmed().split('\n') : QList<QByteArray>{})
            if (!id.isEmpty() && id != other)
                found = id;
        return found;
    }

    /// A visible window of the process `pid` other than `other`, waited for.
    std::optional<QByteArray> windowBesides(const QByteArray& other, qint64 pid) const {
        std::optional<QByteArray> found;
        (void)QTest::qWaitFor(
            [&] {
                found = shownBesides(other, pid);
                return found.has_value();
            },
            waitLimit);
        return found;
    }

    /// The title of the window `id`; nothing when it cannot be read.
    std::optional<QByteArray> title(const QByteArray& id) const {
        std::optional<QByteArray> name =
            client(tool("xdotool"), {QStringLiteral("getwindowname"), QString::fromLatin1(id)});
        return name ? std::optional(name->trimmed()) : std::nullopt;
    }

    /// Presses `keys` where the keyboard is now.
    bool pressFocused(const QString& keys) const {
        return client(tool("xdotool"), {QStringLiteral("key"), keys}).has_value();
    }

    /// A screenshot of the window `id`.
    QImage shoot(const QByteArray& id) const {
        std::optional<QByteArray> png = client(
            tool("import"), {QStringLiteral("-window"), QString::fromLatin1(id), QStringLiteral("png:-")});
        return png ? QImage::fromData(*png, "PNG") : QImage();
    }

    /// A screenshot of the window taken once two in a row, a quarter second apart, are
    /// the same: start-up has drawn what it had to.
    QImage settled(const QByteArray& id) const {
        QImage last = shoot(id);
        QImage now;
        bool settled = QTest::qWaitFor(
            [&] {
                QTest::qWait(250);
                now = shoot(id);
                bool same = !now.isNull() && now == last;
                last = now;
                return same;
            },
            waitLimit);
        EXPECT_TRUE(settled) << "the window kept changing";
        return last;
    }

private:
    QProcess server_;
    std::optional<QString> display_;
};

/// The pixels of the error banner's red wash (and its symbol) in the page area: clearly
/// more red than green and blue. Nothing else right of the sidebar is drawn in red (the
/// sidebar's chart colours and a full disk's ring may be).
int reddishPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = ContentView::sidebarMaximum; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c.red() >= c.green() + 12 && c.red() >= c.blue() + 12)
                ++count;
        }
    return count;
}

/// The first column of the first row `sql` gives, the text bound to its one parameter,
/// from the database at `path` opened read-only; absent without a row.
std::optional<std::int64_t> queryNumber(const std::string& path, const char* sql,
                                        const std::string& parameter) {
    sqlite3* db = nullptr;
    std::optional<std::int64_t> number;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5'000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
                number = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return number;
}

/// The bytes `du -sB1` counts under `folder`; absent when it fails.
std::optional<std::int64_t> duBytes(const std::string& folder) {
    QProcess du;
    du.start(tool("du"), {QStringLiteral("-sB1"), QString::fromStdString(folder)});
    if (!du.waitForFinished(waitLimit) || du.exitCode() != 0)
        return std::nullopt;
    bool read = false;
    std::int64_t bytes = du.readAllStandardOutput().split('\t').first().toLongLong(&read);
    return read ? std::optional(bytes) : std::nullopt;
}

class RealWindow : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Xvfb", "xdotool", "import"})
            if (tool(name).isEmpty())
                GTEST_SKIP() << name << " is not installed (scripts/install-deps installs it)";
        x.emplace();
        ASSERT_TRUE(x->display()) << "Xvfb did not start";
    }

    /// Starts brevanto with `arguments`, waits for its window and returns its settled
    /// screenshot, saved as `picture`.
    QImage run(const QStringList& arguments, const QString& picture) {
        window.reset();
        std::map<QString, QString> variables = environment;
        variables[QStringLiteral("DISPLAY")] = *x->display();
        variables[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("xcb");
        app.emplace(tree, arguments, variables);
        EXPECT_TRUE(app->process().waitForStarted(waitLimit));
        window = x->window(QStringLiteral("Brevanto"));
        if (!window) {
            ADD_FAILURE() << "no window \"Brevanto\"; its output: "
                          << app->process().readAllStandardError().toStdString();
            return {};
        }
        QImage shot = x->settled(*window);
        EXPECT_FALSE(shot.isNull());
        EXPECT_GE(shot.width(), 800) << "the window's least width";
        test::Pictures::save(shot, picture);
        EXPECT_EQ(app->process().state(), QProcess::Running);
        return shot;
    }

    /// What the application wrote to its error output (Qt's warnings, a sanitizer's
    /// report), for the message of a check of how it ended.
    std::string errorOutput() { return app->process().readAllStandardError().toStdString(); }

#ifdef BREVANTO_SCAN_BENCHMARK
    /// Fills the index at `index` with a completed scan of `folder`, made by the scan
    /// benchmark.
    testing::AssertionResult scanned(const std::string& folder, const std::string& index) {
        QProcess scan;
        scan.start(QStringLiteral(BREVANTO_SCAN_BENCHMARK),
                   {QStringLiteral("--no-space-check"), QString::fromStdString(folder),
                    QString::fromStdString(index)});
        if (!scan.waitForFinished(waitLimit) || scan.exitCode() != 0)
            return testing::AssertionFailure() << scan.readAllStandardError().toStdString();
        if (!scan.readAllStandardOutput().contains("\"state\":\"completed\""))
            return testing::AssertionFailure() << "the scan did not complete";
        return testing::AssertionSuccess();
    }
#endif

    test::TempTree tree;
    /// Set on the application beside its folders (a home of a test's choosing).
    std::map<QString, QString> environment;
    std::optional<XServer> x;
    std::optional<test::BrevantoProcess> app;
    std::optional<QByteArray> window;
};

TEST_F(RealWindow, AScannedFolderOpensInTheWindow) {
#ifndef BREVANTO_SCAN_BENCHMARK
    GTEST_SKIP() << "built without the benchmarks, whose scan fills the index";
#else
    tree.makeDirectory("tree/photos");
    tree.writeFile("tree/photos/a.jpg", std::string(300'000, 'a'));
    tree.writeFile("tree/notes.txt", "notes");
    std::string index = tree.path("index/index.sqlite");
    ::mkdir(tree.path("index").c_str(), 0700);
    ASSERT_TRUE(scanned(tree.path("tree"), index));

    QImage shot = run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(index),
                       QStringLiteral("-BrevantoSelectFolder"), QString::fromStdString(tree.path("tree")),
                       QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
                      QStringLiteral("real-window"));
    EXPECT_LT(reddishPixels(shot), 200) << "the index opened: no error banner";

    // Quit's key, as a person presses it: the scans are idle, so the process ends at once.
    ASSERT_TRUE(window);
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitStatus(), QProcess::NormalExit) << errorOutput();
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
#endif
}

// Opened on the Cleanup page, the window looks in the home folder by itself: its
// thumbnails are found and listed under "Safe to clear", whose title is green.
TEST_F(RealWindow, TheCleanupPageLooksInTheHomeFolderWhenItOpens) {
    ::mkdir(tree.path("index").c_str(), 0700);
    for (const char* name : {"a.png", "b.png"})
        tree.writeFile(std::string("home/.cache/thumbnails/normal/") + name, std::string(20'000, 'p'));
    QImage shot =
        run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(tree.path("index/index.sqlite")),
             QStringLiteral("-BrevantoOpenPage"), QStringLiteral("cleanup"),
             QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
            QStringLiteral("real-window-cleanup"));
    ASSERT_TRUE(window);
    int green = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = ContentView::sidebarMaximum; x < shot.width(); ++x) {
            QColor c = shot.pixelColor(x, y);
            green += c.green() >= c.red() + 40 && c.green() >= c.blue() + 20 ? 1 : 0;
        }
    EXPECT_GT(green, 40) << "the group \"Safe to clear\" is listed";
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
}

// Opened on the System Data page over an index without a scan of the startup disk, the
// page runs its pass by itself and, once the report is in, invites a scan of the
// computer: the prompt's "Scan Computer" button is drawn in the ink colour.
TEST_F(RealWindow, TheSystemDataPageInvitesAScanOfTheStartupDisk) {
    ::mkdir(tree.path("index").c_str(), 0700);
    QImage shot =
        run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(tree.path("index/index.sqlite")),
             QStringLiteral("-BrevantoOpenPage"), QStringLiteral("system-data"),
             QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
            QStringLiteral("real-window-system-data"));
    ASSERT_TRUE(window);
    const QColor ink = Theme::ink.resolve(false);
    int inked = 0;
    // Below the workspace bar, whose tab of the page is drawn in ink too.
    for (int y = shot.height() / 4; y < shot.height(); ++y)
        for (int x = ContentView::sidebarMaximum; x < shot.width(); ++x)
            inked += test::near(shot.pixelColor(x, y), ink, 6) ? 1 : 0;
    EXPECT_GT(inked, 400) << "the scan button of the prompt";
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
}

// Two files added from the Explorer (Ctrl+Shift+L) and the thumbnails the page finds go
// to the Trash together after one review: trash-list lists exactly those three.
TEST_F(RealWindow, ItemsAddedFromTheExplorerAreReviewedWithTheFindingsAndMoved) {
#ifndef BREVANTO_SCAN_BENCHMARK
    GTEST_SKIP() << "built without the benchmarks, whose scan fills the index";
#else
    if (tool("trash-list").isEmpty())
        GTEST_SKIP() << "trash-list is not installed";
    const std::string thumbnails = tree.makeDirectory("home/.cache/thumbnails/normal");
    tree.writeFile("home/.cache/thumbnails/normal/a.png", std::string(20'000, 'p'));
    const std::string one = tree.writeFile("home/project/one.bin", std::string(300'000, 'a'));
    const std::string two = tree.writeFile("home/project/two.bin", std::string(200'000, 'b'));
    tree.writeFile("config/Brevanto/Brevanto.ini", "[General]\nCleanupAllowMovingToTrash=true\n");
    std::string index = tree.path("index/index.sqlite");
    ::mkdir(tree.path("index").c_str(), 0700);
    ASSERT_TRUE(scanned(tree.path("home/project"), index));

    run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(index),
         QStringLiteral("-BrevantoSelectFolder"), QString::fromStdString(tree.path("home/project")),
         QStringLiteral("-BrevantoOpenPage"), QStringLiteral("explorer"),
         QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
        QStringLiteral("real-window-explorer"));
    ASSERT_TRUE(window);
    // A click on the first row gives the list the keyboard; Ctrl+A takes both files.
    ASSERT_TRUE(x->click(*window, 600, 200));
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+a")));
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+shift+l")));
    test::Pictures::save(x->settled(*window), QStringLiteral("real-window-staged"));
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+4")));
    QImage page = x->settled(*window);
    test::Pictures::save(page, QStringLiteral("real-window-cleanup-staged"));
    // "Review Selection…" heads the side column: the first band of the accent's fill there.
    std::optional<int> buttonY;
    const QColor accent(0x2D, 0x3A, 0x8C);
    for (int y = 0; y < page.height() && !buttonY; ++y) {
        int filled = 0;
        for (int x = page.width() - 270; x < page.width(); ++x)
            filled += test::near(page.pixelColor(x, y), accent, 6) ? 1 : 0;
        if (filled > 150)
            buttonY = y + 10;
    }
    ASSERT_TRUE(buttonY) << "no \"Review Selection…\" button";
    ASSERT_TRUE(x->click(*window, page.width() - 137, *buttonY));
    std::optional<QByteArray> sheet = x->windowBesides(*window, app->process().processId());
    if (!sheet)
        test::Pictures::save(x->settled(*window), QStringLiteral("real-window-no-sheet"));
    ASSERT_TRUE(sheet) << "the review sheet, below " << *buttonY;
    test::Pictures::save(x->settled(*sheet), QStringLiteral("real-window-review"));
    ASSERT_TRUE(x->pressFocused(QStringLiteral("Return")));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(tree.path("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(tree.path("data")));
    QStringList trashed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QProcess list;
            list.setProcessEnvironment(environment);
            list.start(tool("trash-list"), {});
            list.waitForFinished(waitLimit);
            trashed.clear();
            for (const QString& line :
                 QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                trashed << line.section(QLatin1Char(' '), 2);
            return trashed.size() >= 3;
        },
        waitLimit));
    trashed.sort();
    QStringList expected{QString::fromStdString(thumbnails), QString::fromStdString(one),
                         QString::fromStdString(two)};
    expected.sort();
    EXPECT_EQ(trashed, expected);
    test::Pictures::save(x->settled(*sheet), QStringLiteral("real-window-moved"));
    // Done: the page no longer lists the items the user added.
    ASSERT_TRUE(x->pressFocused(QStringLiteral("Return")));
    test::Pictures::save(x->settled(*window), QStringLiteral("real-window-after-move"));
#endif
}

// Ctrl+Q while a long job runs (the explorer's first thousand rows of a folder of 5,000):
// the sheet asks, "Stop and Quit" stops the job after the item it is moving, and the
// application ends within seconds. The job file ends with its own closing line, and the
// Trash and the folder together hold all 5,000 items.
TEST_F(RealWindow, CtrlQDuringALongCleanupStopsItAfterTheItemInHandAndQuits) {
#ifndef BREVANTO_SCAN_BENCHMARK
    GTEST_SKIP() << "built without the benchmarks, whose scan fills the index";
#else
    if (tool("trash-list").isEmpty())
        GTEST_SKIP() << "trash-list is not installed";
    constexpr int count = 5'000;
    const std::string folder = tree.makeDirectory("home/many");
    for (int i = 0; i < count; ++i)
        tree.writeFile("home/many/item-" + std::to_string(i), "x");
    ::mkdir(tree.path("config").c_str(), 0700);
    ::mkdir(tree.path("config/Brevanto").c_str(), 0700);
    tree.writeFile("config/Brevanto/Brevanto.ini", "[General]\nCleanupAllowMovingToTrash=true\n");
    std::string index = tree.path("index/index.sqlite");
    ::mkdir(tree.path("index").c_str(), 0700);
    ASSERT_TRUE(scanned(folder, index));
    run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(index),
         QStringLiteral("-BrevantoSelectFolder"), QString::fromStdString(folder),
         QStringLiteral("-BrevantoOpenPage"), QStringLiteral("explorer"),
         QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
        QStringLiteral("real-window-many"));
    ASSERT_TRUE(window);
    // Every item of the folder, to the Trash, through the review.
    ASSERT_TRUE(x->click(*window, 600, 200));
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+a")));
    ASSERT_TRUE(x->press(*window, QStringLiteral("Delete")));
    std::optional<QByteArray> sheet = x->windowBesides(*window, app->process().processId());
    ASSERT_TRUE(sheet) << "no review sheet";
    test::Pictures::save(x->settled(*sheet), QStringLiteral("real-window-many-review"));
    ASSERT_TRUE(x->press(*sheet, QStringLiteral("Return")));
    // Ctrl+Q once the job's file has its first few lines: a fixed wait may find a job of a
    // thousand items already over on a quiet machine, or not yet begun on a busy one.
    QDir journal(QString::fromStdString(tree.path("data/Brevanto/Cleanup")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList jobs = journal.entryList({QStringLiteral("*.jsonl")}, QDir::Files);
            if (jobs.size() != 1)
                return false;
            QFile job(journal.filePath(jobs.front()));
            return job.open(QIODevice::ReadOnly) && job.readAll().count('\n') >= 6;
        },
        waitLimit))
        << "the job never began";
    ASSERT_TRUE(x->press(*sheet, QStringLiteral("ctrl+q")));
    std::optional<QByteArray> question;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::optional<QByteArray> ids = x->client(
                tool("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(app->process().processId())});
            for (const QByteArray& id : ids ? ids->trimmed().split('\n') : QList<QByteArray>{})
                if (!id.isEmpty() && id != *window && id != *sheet)
                    question = id;
            return question.has_value();
        },
        waitLimit))
        << "no question before quitting";
    // One shot, not a settled one: the job goes on while the question is open, and a job of
    // a thousand items is over in a second or two on a quiet machine.
    test::Pictures::save(x->shoot(*question), QStringLiteral("real-window-many-quit-question"));
    EXPECT_EQ(app->process().state(), QProcess::Running) << "asked first";
    // "Keep Cleaning" has the keyboard; the other button is "Stop and Quit".
    ASSERT_TRUE(x->press(*question, QStringLiteral("Tab")));
    QElapsedTimer quitting;
    quitting.start();
    ASSERT_TRUE(x->press(*question, QStringLiteral("space")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    const qint64 took = quitting.elapsed();
    EXPECT_LT(took, 10'000) << "the application ends within seconds";
    std::cerr << "quit took " << took << " ms\n";
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();

    // The job file ends with its closing line, and stopped before the end.
    const QStringList jobs = journal.entryList({QStringLiteral("*.jsonl")}, QDir::Files);
    ASSERT_EQ(jobs.size(), 1);
    QFile job(journal.filePath(jobs.front()));
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = job.readAll().trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.back().contains("\"finished\"")) << lines.back().left(200).toStdString();
    EXPECT_TRUE(lines.back().contains("\"cancelled\":true")) << lines.back().left(200).toStdString();
    // The Trash and the folder together hold every item, each once.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(tree.path("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(tree.path("data")));
    QProcess list;
    list.setProcessEnvironment(environment);
    list.start(tool("trash-list"), {});
    ASSERT_TRUE(list.waitForFinished(waitLimit));
    std::set<QString> names;
    int trashed = 0;
    for (const QString& line :
         QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        names.insert(line.section(QLatin1Char('/'), -1));
        ++trashed;
    }
    const QStringList left = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    for (const QString& name : left)
        names.insert(name);
    EXPECT_GT(trashed, 0) << "it had begun";
    EXPECT_GT(left.size(), 0) << "it stopped before the end";
    EXPECT_EQ(trashed + left.size(), count);
    EXPECT_EQ(names.size(), static_cast<std::size_t>(count));
    std::cerr << trashed << " in the Trash, " << left.size() << " left in the folder\n";
#endif
}

/// The first card on the Cleanup page's column (its surface is `Theme::card`, white in
/// the light appearance, on the canvas): its top row and its left and right edges. The
/// page starts below the hairline that ends the page bar, whose capsule is white too.
struct CardBounds {
    int top = 0;
    int left = 0;
    int right = 0;
};
std::optional<CardBounds> firstCard(const QImage& shot) {
    const QColor white = Theme::card.resolve(false);
    const QColor hairline = Theme::hairline.resolve(false);
    // The column ends where the side column's 274 pixels begin.
    const int begin = ContentView::sidebarMaximum;
    const int end = shot.width() - 280;
    bool below = false;
    for (int y = 0; y < shot.height(); ++y) {
        std::optional<int> left;
        int right = 0;
        int whites = 0;
        int lines = 0;
        for (int x = begin; x < end; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c == white) {
                left = left.value_or(x);
                right = x;
                ++whites;
            }
            lines += c == hairline ? 1 : 0;
        }
        if (!below)
            below = lines > (end - begin) * 9 / 10;
        else if (whites > 300)
            return CardBounds{y, *left, right};
    }
    return std::nullopt;
}

/// The first row below `from` where a dark pixel (text) lies between `left` and `right`.
std::optional<int> firstText(const QImage& shot, int from, int left, int right) {
    for (int y = from; y < shot.height(); ++y)
        for (int x = left; x < right; ++x) {
            QColor c = shot.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 240)
                return y;
        }
    return std::nullopt;
}

// A Rust project in the temporary home, scanned: the Cleanup page lists its debug build
// under "From your scan · 1 folders"; opened, the row's "Inspect" shows the folder in the
// Explorer's list. Then the settings window's Cleanup tab, with moving allowed, turns
// automatic cleanup on (written at once), and the page's card says so without the page
// being left. The pictures are kept with BREVANTO_KEEP_PICTURES=1.
TEST_F(RealWindow, TheScanReviewOpensARustBuildAndTheScheduleIsSwitchedOnInSettings) {
#ifndef BREVANTO_SCAN_BENCHMARK
    GTEST_SKIP() << "built without the benchmarks, whose scan fills the index";
#else
    tree.writeFile("home/proj/Cargo.toml", "[package]\nname = \"proj\"\n");
    tree.writeFile("home/proj/target/.rustc_info.json", "{}");
    tree.writeFile("home/proj/target/debug/incremental/proj-1/s.bin", std::string(300'000, 'i'));
    tree.writeFile("home/proj/target/debug/build/proj-2/out.bin", std::string(200'000, 'b'));
    ::mkdir(tree.path("config").c_str(), 0700);
    ::mkdir(tree.path("config/Brevanto").c_str(), 0700);
    const std::string settingsFile =
        tree.writeFile("config/Brevanto/Brevanto.ini", "[General]\nCleanupAllowMovingToTrash=true\n");
    std::string index = tree.path("index/index.sqlite");
    ::mkdir(tree.path("index").c_str(), 0700);
    ASSERT_TRUE(scanned(tree.path("home/proj"), index));

    QImage page =
        run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(index),
             QStringLiteral("-BrevantoSelectFolder"), QString::fromStdString(tree.path("home/proj")),
             QStringLiteral("-BrevantoOpenPage"), QStringLiteral("cleanup"),
             QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
            QStringLiteral("real-window-scan-review"));
    ASSERT_TRUE(window);
    // The scan's folders arrive after the page: the review's card is the first on it.
    std::optional<CardBounds> card;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            page = x->settled(*window);
            card = firstCard(page);
            return card && card->top < 250;
        },
        waitLimit))
        << "no scan review on the page";
    test::Pictures::save(page, QStringLiteral("real-window-scan-review"));
    // Its header, left, opens it.
    SCOPED_TRACE(testing::Message() << "the review's card at " << card->left << "…" << card->right << ", "
                                    << card->top);
    ASSERT_TRUE(x->click(*window, card->left + 80, card->top + 20));
    QImage open = x->settled(*window);
    test::Pictures::save(open, QStringLiteral("real-window-scan-review-open"));
    // "Inspect" is the first text at the card's trailing edge below its header.
    std::optional<int> inspect = firstText(open, card->top + 40, card->right - 60, card->right - 30);
    ASSERT_TRUE(inspect) << "no \"Inspect\" in the open review";
    ASSERT_TRUE(x->click(*window, card->right - 45, *inspect + 4));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::optional<QByteArray> title = x->title(*window);
            return title && !title->startsWith("Cleanup");
        },
        waitLimit))
        << "the Explorer did not come";
    test::Pictures::save(x->settled(*window), QStringLiteral("real-window-scan-review-explorer"));

    // Back on the Cleanup page, the settings window's Cleanup tab: the first tab takes the
    // keyboard, two to the right is Cleanup, and three steps into it is the schedule's switch.
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+4")));
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+comma")));
    std::optional<QByteArray> settings = x->windowBesides(*window, app->process().processId());
    ASSERT_TRUE(settings) << "no settings window";
    ASSERT_TRUE(x->click(*settings, 30, 13));
    for (const char* key : {"Right", "Right", "Tab", "Tab", "Tab", "space"})
        ASSERT_TRUE(x->press(*settings, QString::fromLatin1(key)));
    QFile stored(QString::fromStdString(settingsFile));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            stored.close();
            return stored.open(QIODevice::ReadOnly) &&
                   stored.readAll().contains("CleanupScheduleEnabled=true");
        },
        waitLimit))
        << "the switch is written at once";
    // Down to the automatic-cleanup sections and the rules.
    ASSERT_TRUE(
        x->client(tool("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                    QStringLiteral("--window"), QString::fromLatin1(*settings),
                                    QStringLiteral("300"), QStringLiteral("300"), QStringLiteral("click"),
                                    QStringLiteral("--repeat"), QStringLiteral("5"), QStringLiteral("5")}));
    test::Pictures::save(x->settled(*settings), QStringLiteral("real-window-settings-cleanup"));
    ASSERT_TRUE(x->client(tool("xdotool"), {QStringLiteral("windowraise"), QString::fromLatin1(*window)}));
    test::Pictures::save(x->settled(*window), QStringLiteral("real-window-cleanup-schedule-on"));
    std::optional<QByteArray> title = x->title(*window);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->startsWith("Cleanup")) << title->toStdString() << ": the page stays";
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
#endif
}

TEST_F(RealWindow, AStartRightAfterQuitOpensItsWindowOnceTheFirstHasGone) {
    ::mkdir(tree.path("index").c_str(), 0700);
    const QStringList arguments{QStringLiteral("-BrevantoIndexPath"),
                                QString::fromStdString(tree.path("index/index.sqlite")),
                                QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")};
    run(arguments, QStringLiteral("real-window-before-quit"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    // The key reaches the first instance in its own time: until it has taken it, a second
    // start is rightly handed over to it. Once its window is gone it is quitting, and a
    // start then, while it may still be winding down, is not handed over to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !x->shows(QStringLiteral("Brevanto")); }, waitLimit));
    test::BrevantoProcess second(tree, arguments,
                                 {{QStringLiteral("DISPLAY"), *x->display()},
                                  {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});
    ASSERT_TRUE(second.process().waitForStarted(waitLimit));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
    std::optional<QByteArray> opened = x->window(QStringLiteral("Brevanto"));
    EXPECT_TRUE(opened) << "the second start's window";
    EXPECT_EQ(second.process().state(), QProcess::Running);
    EXPECT_EQ(second.process().readAllStandardOutput(), QByteArray());
}

// The Applications page reads this machine's applications and measures them on the
// pool in the real window; the picture (kept with BREVANTO_KEEP_PICTURES=1) shows the
// table with the launch key's application selected once the sizes have settled.
TEST_F(RealWindow, TheApplicationsPageReadsAndMeasuresThisMachinesApplications) {
    ::mkdir(tree.path("index").c_str(), 0700);
    run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(tree.path("index/index.sqlite")),
         QStringLiteral("-BrevantoOpenPage"), QStringLiteral("applications"),
         QStringLiteral("-BrevantoSelectApp"), QStringLiteral("Vim"),
         QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
        QStringLiteral("real-window-applications"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
}

// An application of the temporary home that runs, and a leftover beside it: the page
// selects it by the launch key and its detail shows it running, its footprint and the
// uninstall button; the picture (kept with BREVANTO_KEEP_PICTURES=1) shows it.
TEST_F(RealWindow, TheApplicationDetailShowsARunningAppOfTheHome) {
    tree.makeDirectory("home/Applications");
    tree.makeDirectory("home/.var/app/org.gone.App/data");
    tree.writeFile("home/.var/app/org.gone.App/data/state", std::string(40'000, 's'));
    const std::string sleeper = tree.path("home/Applications/Sleeper.AppImage");
    ASSERT_TRUE(QFile::copy(tool("sleep"), QString::fromStdString(sleeper)));
    ASSERT_EQ(::chmod(sleeper.c_str(), 0755), 0);
    QProcess running;
    running.start(QString::fromStdString(sleeper), {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted(waitLimit));
    struct Stop {
        QProcess& process;
        ~Stop() {
            process.kill();
            process.waitForFinished(waitLimit);
        }
    } stop{running};
    ::mkdir(tree.path("index").c_str(), 0700);
    run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(tree.path("index/index.sqlite")),
         QStringLiteral("-BrevantoOpenPage"), QStringLiteral("applications"),
         QStringLiteral("-BrevantoSelectApp"), QStringLiteral("Sleeper"),
         QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
        QStringLiteral("real-window-application-detail"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
}

// The Space page's "Open Files" (beside Refresh in the toolbar) opens "Deleted files
// still in use", which lists what a process of the user holds: here a helper's deleted
// 10 MB file on descriptor 3; the picture (kept with BREVANTO_KEEP_PICTURES=1) shows it.
// Return is "Done".
TEST_F(RealWindow, OpenFilesShowsTheDeletedFilesProcessesHold) {
#ifndef BREVANTO_OPEN_FILE_HOLDER
    GTEST_SKIP() << "built without the open-file holder";
#else
    if (tool("lsof").isEmpty())
        GTEST_SKIP() << "lsof is not installed";
    QProcess holder;
    holder.start(QStringLiteral(BREVANTO_OPEN_FILE_HOLDER),
                 {QString::fromStdString(tree.makeDirectory("held"))});
    ASSERT_TRUE(holder.waitForStarted(waitLimit));
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.canReadLine(); }, waitLimit));
    ASSERT_EQ(holder.readLine().trimmed(), "ready");
    ::mkdir(tree.path("index").c_str(), 0700);
    QImage page =
        run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(tree.path("index/index.sqlite")),
             QStringLiteral("-BrevantoOpenPage"), QStringLiteral("space"),
             QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
            QStringLiteral("real-window-space"));
    ASSERT_TRUE(window);
    // The toolbar's buttons are light cards on the bar: the second card from the left,
    // found on a row inside the buttons above their labels, is "Open Files".
    std::optional<QPoint> openFiles;
    for (int y = 8; y < 60 && !openFiles; ++y) {
        std::vector<std::pair<int, int>> cards;
        int start = -1;
        for (int x = 0; x <= 600; ++x) {
            QColor c = x < 600 ? page.pixelColor(x, y) : QColor(Qt::black);
            bool light = c.red() >= 250 && c.green() >= 250 && c.blue() >= 250;
            if (light && start < 0)
                start = x;
            if (!light && start >= 0) {
                if (x - start >= 40)
                    cards.emplace_back(start, x);
                start = -1;
            }
        }
        if (cards.size() >= 2)
            openFiles = QPoint((cards[1].first + cards[1].second) / 2, y + 6);
    }
    ASSERT_TRUE(openFiles) << "no toolbar buttons";
    ASSERT_TRUE(x->click(*window, openFiles->x(), openFiles->y()));
    std::optional<QByteArray> sheet = x->window(QStringLiteral("Deleted files still in use"));
    ASSERT_TRUE(sheet) << "the sheet, at " << openFiles->x() << ", " << openFiles->y();
    test::Pictures::save(x->settled(*sheet), QStringLiteral("real-window-open-files"));
    ASSERT_TRUE(x->press(*sheet, QStringLiteral("Return")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !x->shows(QStringLiteral("Deleted files still in use")); }, waitLimit));
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(waitLimit));
#endif
}

// The startup volume's Overview places the System Data card, which asks the page's model
// for a report of this machine; the picture (kept with BREVANTO_KEEP_PICTURES=1) shows it.
TEST_F(RealWindow, TheStartupVolumesOverviewShowsTheSystemDataCard) {
    ::mkdir(tree.path("index").c_str(), 0700);
    run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(tree.path("index/index.sqlite")),
         QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
        QStringLiteral("real-window-overview-system-data"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
}

TEST_F(RealWindow, AnIndexThatCannotBeMadeShowsTheStartUpErrorInTheBanner) {
    tree.writeFile("regular", "a file where the index's folder would be");
    QImage shot =
        run({QStringLiteral("-BrevantoIndexPath"), QString::fromStdString(tree.path("regular/index.sqlite")),
             QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")},
            QStringLiteral("real-window-start-up-error"));
    EXPECT_GT(reddishPixels(shot), 5'000) << "the error banner's wash";
}

// With change tracking on, the application rescans its launch folder in the background
// at the launch key's first check and keeps the checkpoint that spares the next start a
// rescan.
TEST_F(RealWindow, TrackingRescansTheLaunchFolderKeepsItsCheckpointAndSparesTheNextStart) {
    tree.makeDirectory("tracked/photos/2024");
    tree.writeFile("tracked/photos/2024/a.jpg", std::string(200'000, 'a'));
    tree.writeFile("tracked/photos/b.jpg", std::string(50'000, 'b'));
    tree.writeFile("tracked/notes.txt", "notes");
    tree.writeFile("tracked/.hidden", "hidden");
    std::string folder = tree.path("tracked");
    ::mkdir(tree.path("config").c_str(), 0700);
    ::mkdir(tree.path("config/Brevanto").c_str(), 0700);
    tree.writeFile("config/Brevanto/tracking.ini", "[General]\nTrackingEnabled=true\n");
    ::mkdir(tree.path("index").c_str(), 0700);
    std::string index = tree.path("index/index.sqlite");
    std::string history = tree.path("index/history.sqlite");
    const QStringList arguments{QStringLiteral("-BrevantoIndexPath"),          QString::fromStdString(index),
                                QStringLiteral("-BrevantoSelectFolder"),       QString::fromStdString(folder),
                                QStringLiteral("-BrevantoDefaultsSuite"),      QStringLiteral("tracking"),
                                QStringLiteral("-BrevantoTrackingFirstCheck"), QStringLiteral("3"),
                                QStringLiteral("-BrevantoSkipOnboarding"),     QStringLiteral("true")};

    // find, beside the scan, counts the regular files.
    QProcess find;
    find.start(tool("find"), {QString::fromStdString(folder), QStringLiteral("-type"), QStringLiteral("f")});
    ASSERT_TRUE(find.waitForFinished(waitLimit));
    const std::int64_t files = find.readAllStandardOutput().count('\n');
    ASSERT_EQ(files, 4);
    // A folder whose times lie within the watcher's slack of the checkpoint counts as
    // changed after it; a user's folders are older than that.
    const Date made = Date::now();
    const double slack = std::chrono::duration<double>(FileEventWatcher::replaySlack()).count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Date::now().secondsSince(made) > slack; }, waitLimit));

    run(arguments, QStringLiteral("real-window-tracking"));
    ASSERT_TRUE(window);
    const char* latestScan =
        "SELECT id FROM scans WHERE scope_key = ? AND state = 'completed' ORDER BY id DESC";
    std::optional<std::int64_t> scan;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (scan = queryNumber(index, latestScan, folder)).has_value(); },
                                waitLimit))
        << "no completed scan of the launch folder within a minute";
    EXPECT_EQ(
        queryNumber(index, "SELECT files FROM scans WHERE id = CAST(? AS INTEGER)", std::to_string(*scan)),
        files);
    std::optional<std::string> volume = FileEventWatcher::volumeUUID(RawPath(folder));
    ASSERT_TRUE(volume);
    const char* checkpoint = "SELECT event_id FROM checkpoints WHERE volume_uuid = ?";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return queryNumber(history, checkpoint, *volume).has_value(); }, waitLimit))
        << "a checkpoint for " << *volume;
    // The volume's identity is stored once the checkpoint is written.
    QFile settings(QString::fromStdString(tree.path("config/Brevanto/tracking.ini")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            settings.close();
            return settings.open(QIODevice::ReadOnly) &&
                   settings.readAll().contains(QByteArray("TrackingCheckpointUUID=") +
                                               QByteArray::fromStdString(*volume));
        },
        waitLimit));
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));

    // Nothing changed: the next start resumes from the checkpoint and rescans nothing,
    // well past its first check.
    run(arguments, QStringLiteral("real-window-tracking-again"));
    QTest::qWait(30'000);
    EXPECT_EQ(queryNumber(index, "SELECT count(*) FROM scans WHERE scope_key = ?", folder), 1);
    EXPECT_EQ(queryNumber(index, latestScan, folder), scan);
    EXPECT_EQ(app->process().state(), QProcess::Running);
}

// The Monitor page in the real window, with a listener on 127.0.0.1 and [::1] (a port
// the system picks), a UDP socket and a `sleep` of the test's: pictured three ticks in,
// then with the search field filtering for "sleep". The figures themselves are checked
// against free, ps and ss in MonitorTests' machine test; here the page must be the
// monitor's, its charts drawn.
TEST_F(RealWindow, TheMonitorPageShowsThisMachine) {
    QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                       : tool("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is missing";
    QProcess listener;
    listener.setStandardInputFile(QProcess::nullDevice());
    listener.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import socket, time
tcp4 = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
tcp4.bind(("127.0.0.1", 0))
tcp4.listen()
tcp6 = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
tcp6.bind(("::1", tcp4.getsockname()[1]))
tcp6.listen()
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(("127.0.0.1", 0))
print(tcp4.getsockname()[1], flush=True)
time.sleep(600)
)")});
    ASSERT_TRUE(listener.waitForStarted(waitLimit));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.canReadLine(); }, waitLimit))
        << listener.readAllStandardError().toStdString();
    QProcess sleeper;
    sleeper.setStandardInputFile(QProcess::nullDevice());
    sleeper.start(tool("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(sleeper.waitForStarted(waitLimit));

    ::mkdir(tree.path("index").c_str(), 0700);
    const QStringList arguments{
        QStringLiteral("-BrevantoIndexPath"),      QString::fromStdString(tree.path("index/index.sqlite")),
        QStringLiteral("-BrevantoOpenPage"),       QStringLiteral("monitor"),
        QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")};
    run(arguments, QStringLiteral("real-window-monitor-start"));
    ASSERT_TRUE(window);
    // The moment the page is pictured at: three of its two-second ticks in.
    QTest::qWait(6'000);
    QImage shot = x->settled(*window);
    test::Pictures::save(shot, QStringLiteral("real-window-monitor"));

    // Each chart's line is drawn in the accent across its tile, however idle the machine
    // is (its area under the line may be next to nothing then): the four of CPU, memory,
    // disk activity and network, some 230 pixels wide each, make well over 600 pixels.
    QColor accent = Theme::accent.resolve(false);
    int charted = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = ContentView::sidebarMaximum; x < shot.width(); ++x)
            charted += test::near(shot.pixelColor(x, y), accent, 40);
    EXPECT_GT(charted, 600) << "the monitor's sparklines";

    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+f")));
    ASSERT_TRUE(x->client(tool("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                            QStringLiteral("60"), QStringLiteral("sleep")}));
    test::Pictures::save(x->settled(*window), QStringLiteral("real-window-monitor-sleep"));
    EXPECT_EQ(app->process().state(), QProcess::Running);
    sleeper.kill();
    listener.kill();
    sleeper.waitForFinished(waitLimit);
    listener.waitForFinished(waitLimit);
}

// Two scans of one folder, 5 MB apart, and a free-space sample an hour older than the
// start's: the Activity page, opened by its launch key, shows the space moved to the
// Trash, the free-space trend and what changed between the scans (its picture is kept
// with the others).
TEST_F(RealWindow, TheActivityPageComparesTwoScansOfTheLaunchFolder) {
    tree.makeDirectory("place/docs");
    tree.writeFile("place/docs/a.txt", std::string(100'000, 'a'));
    tree.writeFile("place/notes.txt", "notes");
    std::string folder = tree.path("place");
    ::mkdir(tree.path("index").c_str(), 0700);
    std::string index = tree.path("index/index.sqlite");
    std::string history = tree.path("index/history.sqlite");
    const QStringList arguments{QStringLiteral("-BrevantoIndexPath"),      QString::fromStdString(index),
                                QStringLiteral("-BrevantoSelectFolder"),   QString::fromStdString(folder),
                                QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")};
    const char* count = "SELECT count(*) FROM snapshots WHERE scope_key = ?";
    auto snapshots = [&] { return queryNumber(history, count, folder).value_or(0); };
    // Ctrl+R scans the launch folder, and its snapshot is stored in the history. Where
    // the disk of the temporary folder has little room (under 5 GB would remain, as on a
    // small runner) the scan first asks, and its alert's default button scans anyway;
    // with under 1 GB it refuses, and the answer is false.
    auto scan = [&] {
        std::int64_t before = snapshots();
        bool asked = false;
        bool refused = false;
        EXPECT_TRUE(x->press(*window, QStringLiteral("ctrl+r")));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (snapshots() == before + 1)
                    return true;
                std::optional<QByteArray> alert =
                    asked ? std::nullopt : x->shownBesides(*window, app->process().processId());
                if (!alert)
                    return false;
                refused = x->title(*alert).value_or(QByteArray()).startsWith("Not enough free space");
                asked = refused || x->press(*alert, QStringLiteral("Return"));
                return refused;
            },
            waitLimit))
            << "no snapshot of the scan within a minute";
        return !refused;
    };

    run(arguments, QStringLiteral("real-window-activity-scan"));
    ASSERT_TRUE(window);
    std::optional<std::int64_t> first = duBytes(folder);
    ASSERT_TRUE(first);
    if (!scan())
        GTEST_SKIP() << "the disk of the temporary folder has under 1 GB free: no scan may start";
    tree.writeFile("place/docs/large.bin", std::string(5'000'000, 'x'));
    std::optional<std::int64_t> second = duBytes(folder);
    ASSERT_TRUE(second);
    ASSERT_TRUE(scan());
    const char* allocated = "SELECT allocated FROM snapshots WHERE scope_key = ? ORDER BY id DESC";
    std::optional<std::int64_t> newer = queryNumber(history, allocated, folder);
    ASSERT_TRUE(newer);
    std::optional<std::int64_t> older =
        queryNumber(history, "SELECT allocated FROM snapshots WHERE scope_key = ? ORDER BY id ASC", folder);
    ASSERT_TRUE(older);
    EXPECT_EQ(*newer - *older, *second - *first) << "the growth du measures";
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));

    ASSERT_TRUE(test::executeOn(history, "INSERT INTO space_samples SELECT volume_id, taken_at-3600, total, "
                                         "available-1000000000, important FROM space_samples LIMIT 1"));
    QStringList activity = arguments;
    activity << QStringLiteral("-BrevantoOpenPage") << QStringLiteral("activity");
    run(activity, QStringLiteral("real-window-activity"));
    ASSERT_TRUE(window);
    std::optional<QByteArray> title = x->title(*window);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->startsWith("Activity")) << title->toStdString() << ": titled by the page on screen";
    EXPECT_EQ(app->process().state(), QProcess::Running);
}

// A FUSE file system of the test's own that stops answering, mounted at ~/.ollama and at
// ~/.cache/x of the temporary home (in a mount namespace of the test's own), once silent
// altogether and once still answering for its figures (statfs) while every lookup,
// attribute read and listing waits: the System Data page and then the Cleanup page finish
// their passes (their pictures settle, kept with BREVANTO_KEEP_PICTURES=1: the Ollama
// location unreadable, the cache folder's note), Ctrl+Q ends the process within 3 seconds
// although both mounts still do not answer, and a new start opens the index.
class RealWindowOverStalledMounts : public RealWindow, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (!test::inOwnMountNamespace()) {
            caller = true;
            return;
        }
        RealWindow::SetUp();
    }
    bool caller = false;
};

INSTANTIATE_TEST_SUITE_P(Stalls, RealWindowOverStalledMounts, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AnsweringItsFigures" : "Silent";
                         });

TEST_P(RealWindowOverStalledMounts, PassesEndAndQuitEndsTheProcess) {
    if (caller)
        return;
    const bool answersStatfs = GetParam();
    // A home where homes are (a memory file system on /home, in this namespace only), so
    // that its folders are known for what they are.
    ASSERT_EQ(::mount("brevanto-test", "/home", "tmpfs", 0, "mode=0755"), 0) << std::strerror(errno);
    struct Unmount {
        ~Unmount() { ::umount2("/home", MNT_DETACH); }
    } unmount;
    const std::string home = "/home/tester";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    for (const char* folder :
         {"/.ollama", "/.cache", "/.cache/x", "/.cache/thumbnails", "/.cache/thumbnails/normal"})
        ASSERT_EQ(::mkdir((home + folder).c_str(), 0700), 0) << folder;
    {
        std::ofstream png(home + "/.cache/thumbnails/normal/a.png");
        png << std::string(20'000, 'p');
    }
    environment[QStringLiteral("HOME")] = QString::fromStdString(home);
    test::StallingMount models(BREVANTO_STALLING_FUSE, home + "/.ollama", "fuse.sshfs", true, answersStatfs);
    if (!models.mounted())
        GTEST_SKIP() << "no FUSE file system may be mounted here: " << models.failure();
    test::StallingMount cache(BREVANTO_STALLING_FUSE, home + "/.cache/x", "fuse.stallfs", true,
                              answersStatfs);
    ASSERT_TRUE(cache.mounted()) << cache.failure();
    ::mkdir(tree.path("index").c_str(), 0700);
    const QStringList arguments{
        QStringLiteral("-BrevantoIndexPath"),      QString::fromStdString(tree.path("index/index.sqlite")),
        QStringLiteral("-BrevantoOpenPage"),       QStringLiteral("system-data"),
        QStringLiteral("-BrevantoSkipOnboarding"), QStringLiteral("true")};

    // The page's spinner turns while its pass runs: a settled picture is one of a pass
    // that ended.
    run(arguments, QStringLiteral("real-window-stalled-system-data"));
    ASSERT_TRUE(window);
    // For the picture: "All locations", its AI models group opened and Ollama chosen,
    // where they lie in the window of this size.
    if (x->click(*window, 447, 119) && x->click(*window, 261, 469) && x->click(*window, 380, 495))
        test::Pictures::save(x->settled(*window), QStringLiteral("real-window-stalled-locations"));
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+4")));
    test::Pictures::save(x->settled(*window), QStringLiteral("real-window-stalled-cleanup"));
    EXPECT_EQ(app->process().state(), QProcess::Running);

    QElapsedTimer quitting;
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    quitting.start();
    ASSERT_TRUE(app->process().waitForFinished(waitLimit)) << "the process did not end";
    EXPECT_LT(quitting.elapsed(), 3'000) << "from Ctrl+Q to the process's end";
    EXPECT_EQ(app->process().exitCode(), 0) << errorOutput();
    EXPECT_EQ(test::threadsWaitingOnFuse(), 0);

    // Both mounts still do not answer; the next start is the index's only instance.
    QImage next = run(arguments, QStringLiteral("real-window-stalled-again"));
    EXPECT_LT(reddishPixels(next), 200) << "the index opened: no error banner";
    EXPECT_EQ(app->process().readAllStandardOutput(), QByteArray());
    ASSERT_TRUE(window);
    ASSERT_TRUE(x->press(*window, QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app->process().waitForFinished(waitLimit));
}

} // namespace
} // namespace brevanto
