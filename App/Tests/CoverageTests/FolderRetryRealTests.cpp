// The panel's retry of a real folder: the scanner measures it on its own thread, from a
// job on the application's pool, and the panel reads what `du` reads.

#include "Coverage/InvestigationActions.h"
#include "CoverageFixture.h"
#include "Design/WrappedText.h"
#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/ListingProgress.h"
#include "TestSupport/TempTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <mutex>

namespace brevanto {
namespace {

// Runs the panel's retry against real folders and compares the figure it shows with the one `du`
// prints. The retry starts with `startRetry` and ends when `retry()` is empty; waiting for that
// runs the event loop, so the answer can reach the panel. Thread names are read from `/proc`,
// where a thread that has just ended yields an empty line.
QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

/// The bytes `du -sB1` counts under `path`.
std::optional<int64_t> duBytes(const std::string& path) {
    QProcess du;
    du.start(QStringLiteral("du"), {QStringLiteral("-sB1"), QString::fromStdString(path)});
    // Covers a `du` that is not installed, takes over 30 seconds or reports an error. The caller
    // then stops instead of comparing with a wrong number.
    if (!du.waitForFinished(30'000) || du.exitCode() != 0)
        return std::nullopt;
    QString out = QString::fromUtf8(du.readAllStandardOutput());
    bool ok = false;
    // The output is the byte count, a tab and the path, so only the part before the first tab is a
    // number.
    int64_t bytes = out.section(QChar('\t'), 0, 0).toLongLong(&ok);
    return ok ? std::optional<int64_t>(bytes) : std::nullopt;
}

using RealRetryTest = test::CoverageTest;

TEST_F(RealRetryTest, AReadableFolderIsMeasuredOnTheRetryThread) {
    test::TempTree tree;
    std::string folder = tree.makeDirectory("locked");
    tree.writeFile("locked/a.bin", std::string(100'000, 'a'));
    tree.writeFile("locked/deeper/b.bin", std::string(300'000, 'b'));
    tree.makeDirectory("locked/deeper/empty");
    std::optional<int64_t> expected = duBytes(folder);
    ASSERT_TRUE(expected);

    // Seen from the thread that makes the retry's reader: its own name and the names of
    // every thread of the process.
    std::mutex mutex;
    QString ownName;
    QStringList threadNames;
    // The factory is called on the retry's thread while the test waits on its own, hence the lock
    // around the names.
    auto reader = [&]() -> std::shared_ptr<const DirectoryReading> {
        std::lock_guard lock(mutex);
        // `thread-self` is resolved for the calling thread, so this has to be read inside the
        // factory to name the right one.
        ownName = firstLine(QStringLiteral("/proc/thread-self/comm"));
        for (const QString& task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            threadNames << firstLine(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        return std::make_shared<BulkDirectoryReader>(ListingProgress::reportingCalls());
    };

    allowScans();
    // The gap says access was denied although the folder can be read, so the retry succeeds and
    // measures all of it.
    showGaps({test::issue(CoverageIssueKind::permissionDenied, folder, EACCES)});
    InvestigationActions view(*model, folderRetryOnPool(model->work(), reader));
    view.startRetry(model->overview().gaps()[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.retry(); }, 30'000));

    // The expected text formats the bytes from `du` the way the panel does, so both are rounded
    // alike.
    EXPECT_EQ(view.rows()[0].status->text(),
              QStringLiteral("Retry measured ") +
                  QString::fromStdString(ByteFormatting::string(*expected, ByteUnitStyle::decimal)));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ownName, "brv-retry");
    EXPECT_TRUE(threadNames.contains("brv-retry"));
}

TEST_F(RealRetryTest, AFolderThatIsStillMissingStaysUnavailable) {
    test::TempTree tree;
    allowScans();
    // The path is never created. The panel here uses its default retry job, and finding no folder
    // leaves the size unknown.
    showGaps({test::issue(CoverageIssueKind::ioError, tree.path("missing"), ENOENT)});
    InvestigationActions view(*model);
    view.startRetry(model->overview().gaps()[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.retry(); }, 30'000));
    EXPECT_EQ(view.rows()[0].status->text(), "Still unavailable \u00B7 size unknown");
}

} // namespace
} // namespace brevanto
