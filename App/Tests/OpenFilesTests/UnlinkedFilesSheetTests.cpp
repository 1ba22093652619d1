// The sheet of deleted files still in use, offscreen: a real process holding a deleted
// file and a memory-only one, as lsof lists them, and as /proc shows them where lsof did
// not finish; the tool's failures as the sheet words
// them; one inspection at a time off the GUI thread; results of a closed sheet dropped;
// the rows' texts; and its keys.

#include "Design/EmptyState.h"
#include "Design/SheetPresentation.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "HeldRunner.h"
#include "OpenFiles/UnlinkedFilesModel.h"
#include "OpenFiles/UnlinkedFilesSheet.h"
#include "Scanner/MemoryFileSystems.h"
#include "Scanner/MountTable.h"
#include "Scanner/ProcessDescriptors.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/ViewTestScope.h"

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace brevanto {
namespace {

using test::HeldRunner;
using test::lsofFields;
using test::lsofOutput;

constexpr int waitLimit = 30'000;

struct UnlinkedFilesSheetTest : ::testing::Test {
    test::ViewTestScope scope;
    test::AppModelFixture fixture;
    std::unique_ptr<AppModel> model = fixture.make();

    /// A sheet over `runner`, shown, with its first inspection finished.
    std::unique_ptr<UnlinkedFilesSheet> shown(std::shared_ptr<const SystemCommandRunning> runner) {
        auto sheet = std::make_unique<UnlinkedFilesSheet>(*model, std::move(runner));
        sheet->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->report().has_value(); }, waitLimit));
        return sheet;
    }
    /// Whether `tree` lies on a memory-only file system, whose deleted files are left out.
    static bool inMemory(const test::TempTree& tree) {
        const MountTable mounts = MountTable::current(FirmlinkMap::empty());
        const MountEntry* mount = mounts.mount(RawPath(tree.root()));
        return mount && isMemoryOnlyFileSystem(mount->filesystemType);
    }
    /// Starts the helper that holds a deleted 10 MB file of `tree` on descriptor 3 and a
    /// memfd, and waits until it does.
    static void startHolder(QProcess& holder, const test::TempTree& tree) {
        holder.start(QStringLiteral(BREVANTO_OPEN_FILE_HOLDER), {QString::fromStdString(tree.root())});
        ASSERT_TRUE(holder.waitForStarted(waitLimit));
        ASSERT_TRUE(QTest::qWaitFor([&] { return holder.canReadLine(); }, waitLimit))
            << holder.readAllStandardError().toStdString();
        ASSERT_EQ(holder.readLine().trimmed(), "ready");
    }
    /// The rows of the process `pid` among `rows`.
    static QStringList rowsOfProcess(const QStringList& rows, const QString& pid) {
        QStringList held;
        for (const QString& row : rows)
            if (row.contains(QStringLiteral("PID ") + pid + QStringLiteral(" ")))
                held << row;
        return held;
    }
    /// The rows of the holder `pid` of `tree` as /proc shows them: its descriptor, and the
    /// file it only maps, whose size is read through its map_files link (which takes
    /// CAP_SYS_ADMIN).
    static QStringList holderRows(const QString& pid, const test::TempTree& tree) {
        const QString root = QString::fromStdString(tree.root());
        const QString mappedSize = ::geteuid() == 0 ? QStringLiteral("5.00 MB") : QStringLiteral("Unknown");
        return {QStringLiteral("open-file-holde | PID %1 \u00B7 Descriptor 3 \u00B7 Logical size | "
                               "10.0 MB | %2/held.bin (deleted)")
                    .arg(pid, root),
                QStringLiteral("open-file-holde | PID %1 \u00B7 Mapped into memory \u00B7 Logical size | "
                               "%3 | %2/mapped.bin (deleted)")
                    .arg(pid, root, mappedSize)};
    }
    /// The texts of the rows on screen, one "title | detail | size | name" each.
    static QStringList rows(const UnlinkedFilesSheet& sheet) {
        QStringList texts;
        const UnlinkedFilesModel& files = *sheet.files();
        for (int row = 0; row < files.rowCount(); ++row) {
            QModelIndex index = files.index(row);
            texts << QStringList{index.data(UnlinkedFilesModel::TitleRole).toString(),
                                 index.data(UnlinkedFilesModel::DetailRole).toString(),
                                 index.data(UnlinkedFilesModel::SizeRole).toString(),
                                 index.data(UnlinkedFilesModel::NameRole).toString()}
                         .join(QStringLiteral(" | "));
        }
        return texts;
    }
};

// A process of this user holds a deleted 10 MB file on descriptor 3 and a memory-only
// file: the sheet lists the first as lsof does, and leaves out the second.
TEST_F(UnlinkedFilesSheetTest, ListsTheDeletedFileAProcessHolds) {
    if (::access("/usr/bin/lsof", X_OK) != 0)
        GTEST_SKIP() << "lsof is not installed";
    test::TempTree tree;
    if (inMemory(tree))
        GTEST_SKIP() << "the temporary folder holds no disk space here";
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(startHolder(holder, tree));
    const QString pid = QString::number(holder.processId());

    auto sheet = shown(UnlinkedFileInspector::standardRunner());
    // lsof alone: the file the holder only maps is not among its rows.
    EXPECT_EQ(rowsOfProcess(rows(*sheet), pid), holderRows(pid, tree).mid(0, 1));
    EXPECT_EQ(sheet->body(), sheet->reportPage());
    EXPECT_EQ(sheet->list()->isVisibleTo(sheet.get()), true);

    // lsof's own listing of that process: the size column of descriptor 3, and the
    // memfd that the sheet leaves out.
    QProcess lsof;
    lsof.start(QStringLiteral("/usr/bin/lsof"),
               {QStringLiteral("-nP"), QStringLiteral("-a"), QStringLiteral("-u"),
                QString::number(::getuid()), QStringLiteral("+L1")});
    ASSERT_TRUE(lsof.waitForFinished(waitLimit));
    QStringList listed;
    for (const QString& line : QString::fromUtf8(lsof.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.simplified().section(QLatin1Char(' '), 1, 1) == pid)
            listed << line.simplified();
    ASSERT_EQ(listed.size(), 2) << listed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(listed.filter(QStringLiteral(" 3u REG ")).value(0).contains(QStringLiteral(" 10000000 ")))
        << listed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(listed.filter(QStringLiteral("memfd:brevanto-held")).size() == 1);
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(waitLimit));
}

// lsof that did not finish (a file system it asked stopped answering, and it waited out its
// time-out in the kernel): the sheet still lists the deleted file /proc shows, under lsof's
// problem, and leaves out the memory-only one.
TEST_F(UnlinkedFilesSheetTest, ListsWhatProcShowsWhenLsofDidNotFinish) {
    test::TempTree tree;
    if (inMemory(tree))
        GTEST_SKIP() << "the temporary folder holds no disk space here";
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(startHolder(holder, tree));
    const QString pid = QString::number(holder.processId());

    SystemCommandOutput timedOut;
    timedOut.timedOut = true;
    UnlinkedFilesSheet sheet(*model, std::make_shared<HeldRunner>(timedOut), nullptr,
                             std::make_shared<LinuxProcessDescriptors>());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.report().has_value() && !sheet.loading(); }, waitLimit));
    EXPECT_EQ(rowsOfProcess(rows(sheet), pid), holderRows(pid, tree));
    EXPECT_TRUE(sheet.problemText()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.problemText()->text(),
              QStringLiteral("lsof did not finish in time: a file system may have stopped answering. Only "
                             "lsof's own listing is missing: the files listed were read from /proc."));
    EXPECT_TRUE(sheet.list()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.unfinishedState()->isVisibleTo(&sheet));
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(waitLimit));
}

// The /proc rows show as soon as they are read, while lsof is still asked: every way the
// process holds a deleted file has its row (the descriptor, and the file it only maps,
// which lsof does not list), a spinner beside the problem says lsof is still asked, and
// "Inspect Again" waits for it. lsof's end takes the spinner away.
TEST_F(UnlinkedFilesSheetTest, ShowsWhatProcShowsWhileLsofIsStillAsked) {
    test::TempTree tree;
    if (inMemory(tree))
        GTEST_SKIP() << "the temporary folder holds no disk space here";
    QProcess holder;
    ASSERT_NO_FATAL_FAILURE(startHolder(holder, tree));
    const QString pid = QString::number(holder.processId());

    auto runner = std::make_shared<HeldRunner>(lsofOutput({}, 1));
    runner->hold();
    UnlinkedFilesSheet sheet(*model, runner, nullptr, std::make_shared<LinuxProcessDescriptors>());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.report().has_value(); }, waitLimit));
    EXPECT_TRUE(sheet.loading());
    EXPECT_EQ(sheet.body(), sheet.reportPage());
    EXPECT_EQ(rowsOfProcess(rows(sheet), pid), holderRows(pid, tree));
    EXPECT_EQ(sheet.problemText()->text(),
              QStringLiteral("Still waiting for lsof; the files listed so far were read from /proc."));
    EXPECT_TRUE(sheet.waitingIndicator()->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.inspectAgainButton()->isEnabled());
    sheet.resize(UnlinkedFilesSheet::idealSize);
    for (bool dark : {false, true}) {
        dark ? scope.desktop.dark() : scope.desktop.light();
        QCoreApplication::processEvents();
        test::Pictures::save(sheet.grab().toImage(),
                             QStringLiteral("open-files-waiting-%1").arg(dark ? "dark" : "light"));
    }

    runner->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.loading(); }, waitLimit));
    EXPECT_FALSE(sheet.waitingIndicator()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.inspectAgainButton()->isEnabled());
    EXPECT_EQ(runner->runs, 1);
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(waitLimit));
}

// An lsof that still waits in the kernel from an earlier inspection: "Inspect Again" runs
// no other, lists what /proc shows and says that lsof's listing is the part missing.
TEST_F(UnlinkedFilesSheetTest, InspectAgainStartsNoLsofBesideOneStillWaiting) {
    auto runner = std::make_shared<HeldRunner>(lsofOutput({}, 1));
    auto processes = std::make_shared<LinuxProcessDescriptors>();
    UnlinkedFilesSheet sheet(*model, runner, nullptr, processes);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.loading(); }, waitLimit));
    EXPECT_EQ(runner->runs, 1);

    runner->stillWaiting = true;
    for (int again = 0; again < 2; ++again) {
        sheet.inspectAgainButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.loading(); }, waitLimit));
    }
    EXPECT_EQ(runner->runs, 1);
    EXPECT_EQ(
        sheet.problemText()->text(),
        QStringLiteral("lsof was not run again: an earlier lsof still waits for a file system that does "
                       "not answer. Only lsof's own listing is missing: the files listed were read from "
                       "/proc."));
    EXPECT_TRUE(sheet.report()->finished);
}

// What the tool's failures give: the report's problem above "No visible matches", and
// the rows found when lsof ends with a non-zero status.
TEST_F(UnlinkedFilesSheetTest, TheToolsFailuresAreWordedAboveTheList) {
    const std::string statusOne =
        "lsof returned status 1. No matches or incomplete access are possible; absence is not verified.";
    struct Case {
        const char* label;
        HeldRunner::Answer answer;
        std::string problem;
        int rows;
        // lsof ran to its end: an empty list is "No visible matches", else it says nothing.
        bool finished;
    };
    SystemCommandOutput timedOut;
    timedOut.timedOut = true;
    SystemCommandOutput cut;
    cut.truncated = true;
    const std::vector<Case> cases{
        {"status 1, nothing listed", lsofOutput({}, 1), statusOne, 0, true},
        {"status 1 with a file", lsofOutput(lsofFields({"p812|cvim", "f27|tREG|k0|s4096|n/home/a/x.swp"}), 1),
         statusOne, 1, true},
        {"not started", std::unexpected(SystemCommandError{ENOENT, "posix_spawn"}),
         "Open-file inspection failed: No such file or directory", 0, false},
        {"timed out", timedOut, "Open-file inspection timed out.", 0, false},
        {"too much output", cut, "Open-file output exceeded its limit.", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto sheet = shown(std::make_shared<HeldRunner>(c.answer));
        ASSERT_TRUE(sheet->report());
        EXPECT_TRUE(sheet->problemText()->isVisibleTo(sheet.get()));
        EXPECT_EQ(sheet->problemText()->text().toStdString(), c.problem);
        EXPECT_EQ(sheet->files()->rowCount(), c.rows);
        EXPECT_EQ(sheet->emptyState()->isVisibleTo(sheet.get()), c.rows == 0 && c.finished);
        EXPECT_EQ(sheet->unfinishedState()->isVisibleTo(sheet.get()), c.rows == 0 && !c.finished);
        EXPECT_EQ(sheet->list()->isVisibleTo(sheet.get()), c.rows > 0);
        EXPECT_EQ(sheet->emptyState()->titleText()->text(), QStringLiteral("No visible matches"));
        EXPECT_EQ(sheet->unfinishedState()->titleText()->text(),
                  QStringLiteral("The inspection did not finish"));
        EXPECT_TRUE(sheet->captionText()->isVisibleTo(sheet.get()));
    }
}

// An inspection that did not finish, in both appearances at the sheet's least size and at
// its ideal one: the problem, the empty state's title and message and both buttons are
// all on the sheet (the pictures are kept with BREVANTO_KEEP_PICTURES=1).
TEST_F(UnlinkedFilesSheetTest, AnInspectionThatDidNotFinishIsSaidSo) {
    SystemCommandOutput timedOut;
    timedOut.timedOut = true;
    auto sheet = shown(std::make_shared<HeldRunner>(timedOut));
    // Switched while the sheet is open.
    for (bool dark : {false, true}) {
        dark ? scope.desktop.dark() : scope.desktop.light();
        QCoreApplication::processEvents();
        for (QSize size : {UnlinkedFilesSheet::leastSize, UnlinkedFilesSheet::idealSize}) {
            sheet->resize(size);
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("open-files-unfinished-%1-%2")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(size.width());
            test::Pictures::save(sheet->grab().toImage(), name);
            const QRect inside = sheet->rect();
            for (QWidget* part :
                 std::initializer_list<QWidget*>{sheet->problemText(), sheet->unfinishedState()->titleText(),
                                                 sheet->unfinishedState()->messageText(),
                                                 sheet->inspectAgainButton(), sheet->doneButton()}) {
                const QRect placed(part->mapTo(sheet.get(), QPoint(0, 0)), part->size());
                EXPECT_TRUE(inside.contains(placed))
                    << name.toStdString() << ": " << part->metaObject()->className();
                EXPECT_TRUE(part->isVisibleTo(sheet.get())) << name.toStdString();
            }
        }
    }
}

// The rows: one per descriptor in the report's order, "Process <pid>" without a
// command, "Unknown" without a size, no path line without a name; the size follows the
// unit style.
TEST_F(UnlinkedFilesSheetTest, RowsPerDescriptor) {
    auto runner = std::make_shared<HeldRunner>(lsofOutput(lsofFields({
        "p812|cvim",
        "f27|tREG|k0|s2048|n/home/a/x.swp",
        "f28|tREG|k0|s2048|n/home/a/x.swp",
        "p901",
        "f4|tREG|k0|s1500000000",
        "f5|tREG|k0|n/home/a/unsized",
    })));
    auto sheet = shown(runner);
    EXPECT_FALSE(sheet->problemText()->isVisibleTo(sheet.get()));
    const QString dot = QStringLiteral(" \u00B7 ");
    EXPECT_EQ(rows(*sheet), (QStringList{
                                QStringLiteral("Process 901 | PID 901") + dot + "Descriptor 4" + dot +
                                    "Logical size | 1.50 GB | ",
                                QStringLiteral("vim | PID 812") + dot + "Descriptor 27" + dot +
                                    "Logical size | 2.05 KB | /home/a/x.swp",
                                QStringLiteral("vim | PID 812") + dot + "Descriptor 28" + dot +
                                    "Logical size | 2.05 KB | /home/a/x.swp",
                                QStringLiteral("Process 901 | PID 901") + dot + "Descriptor 5" + dot +
                                    "Logical size | Unknown | /home/a/unsized",
                            }));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 500, 0);
    QAbstractItemDelegate* rowDrawer = sheet->list()->itemDelegate();
    EXPECT_LT(rowDrawer->sizeHint(option, sheet->files()->index(0)).height(),
              rowDrawer->sizeHint(option, sheet->files()->index(1)).height())
        << "a row without a path has two lines";

    model->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(sheet->files()->index(0).data(UnlinkedFilesModel::SizeRole).toString(),
              QString::fromStdString(ByteFormatting::string(1'500'000'000, ByteUnitStyle::binary)));
    test::Pictures::grab(*sheet, QStringLiteral("open-files-rows"));
    scope.desktop.dark();
    QCoreApplication::processEvents();
    test::Pictures::grab(*sheet, QStringLiteral("open-files-rows-dark"));
}

// lsof runs on the pool: while it runs the GUI thread turns, the progress shows,
// "Inspect Again" is disabled and a second inspection is not started; the report then
// replaces the progress, and "Inspect Again" runs it anew.
TEST_F(UnlinkedFilesSheetTest, OneInspectionAtATimeOffTheGuiThread) {
    auto runner = std::make_shared<HeldRunner>(lsofOutput(lsofFields({"p812|cvim", "f3|tREG|k0|s10|n/a"})));
    runner->hold();
    UnlinkedFilesSheet sheet(*model, runner);
    EXPECT_NE(sheet.body(), sheet.progress()) << "nothing before it is shown";
    EXPECT_NE(sheet.body(), sheet.reportPage());
    EXPECT_FALSE(sheet.report());
    sheet.show();
    EXPECT_TRUE(sheet.loading());
    EXPECT_EQ(sheet.body(), sheet.progress());
    EXPECT_FALSE(sheet.inspectAgainButton()->isEnabled());

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5 && runner->runs == 1; }, waitLimit));
    sheet.inspectAgainButton()->click();
    sheet.inspect();
    EXPECT_TRUE(sheet.loading());
    runner->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.loading(); }, waitLimit));
    EXPECT_EQ(runner->runs, 1);
    EXPECT_EQ(sheet.body(), sheet.reportPage());
    EXPECT_EQ(sheet.files()->rowCount(), 1);
    EXPECT_TRUE(sheet.inspectAgainButton()->isEnabled());

    sheet.inspectAgainButton()->click();
    EXPECT_TRUE(sheet.loading());
    EXPECT_EQ(sheet.body(), sheet.progress()) << "an earlier report is not shown meanwhile";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.loading(); }, waitLimit));
    EXPECT_EQ(runner->runs, 2);
    EXPECT_EQ(sheet.files()->rowCount(), 1);
}

// A sheet closed while lsof runs: its result goes nowhere, and the sheet shown again
// starts from nothing and inspects anew; a sheet deleted meanwhile is not reached.
TEST_F(UnlinkedFilesSheetTest, AResultForAClosedSheetIsDropped) {
    auto runner = std::make_shared<HeldRunner>(lsofOutput(lsofFields({"p812|cvim", "f3|tREG|k0|s10|n/a"})));
    runner->hold();
    QWidget page;
    SheetPresentation presentation(
        &page, [&](QWidget* presenter) { return new UnlinkedFilesSheet(*model, runner, presenter); });
    page.show();
    presentation.setPresented(true);
    auto* sheet = qobject_cast<UnlinkedFilesSheet*>(presentation.dialog());
    ASSERT_TRUE(sheet);
    QPointer<UnlinkedFilesSheet> guard(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runner->runs == 1; }, waitLimit));
    sheet->doneButton()->click();
    EXPECT_FALSE(presentation.isPresented());
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, waitLimit)) << "deleted once closed";
    runner->release();
    // The pool's answer arrives and finds nobody.
    fixture.work->pool().waitForDone(waitLimit);
    QCoreApplication::processEvents();

    runner->hold();
    UnlinkedFilesSheet kept(*model, runner);
    kept.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return runner->runs == 2; }, waitLimit));
    kept.hide();
    EXPECT_FALSE(kept.loading());
    runner->release();
    fixture.work->pool().waitForDone(waitLimit);
    QCoreApplication::processEvents();
    EXPECT_FALSE(kept.report()) << "the result of the closed showing is dropped";
    kept.show();
    EXPECT_TRUE(kept.loading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.report().has_value(); }, waitLimit));
    EXPECT_EQ(runner->runs, 3);
}

// Return is "Done", whichever control has the keyboard, Escape closes too; both clear
// the page's flag. Copying in the list takes the selected row's path.
TEST_F(UnlinkedFilesSheetTest, KeysAndCopying) {
    auto runner =
        std::make_shared<HeldRunner>(lsofOutput(lsofFields({"p812|cvim", "f3|tREG|k0|s10|n/home/a/x.swp"})));
    QWidget page;
    SheetPresentation presentation(
        &page, [&](QWidget* presenter) { return new UnlinkedFilesSheet(*model, runner, presenter); });
    page.show();
    std::vector<bool> flags;
    QObject::connect(&presentation, &SheetPresentation::presentedChanged,
                     [&](bool shown) { flags.push_back(shown); });

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        presentation.setPresented(true);
        auto* sheet = qobject_cast<UnlinkedFilesSheet*>(presentation.dialog());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Deleted files still in use"));
        EXPECT_GE(sheet->width(), UnlinkedFilesSheet::leastSize.width());
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->report().has_value(); }, waitLimit));
        if (key == Qt::Key_Return) {
            sheet->list()->setCurrentIndex(sheet->files()->index(0));
            sheet->list()->setFocus();
            QTest::keySequence(sheet->list(), QKeySequence::Copy);
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/home/a/x.swp"));
            sheet->inspectAgainButton()->setFocus();
            QTest::keyClick(sheet->inspectAgainButton(), key);
        } else {
            QTest::keyClick(sheet, key);
        }
        EXPECT_FALSE(presentation.isPresented());
    }
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(runner->runs, 2) << "Return pressed \"Done\", not \"Inspect Again\"";
}

} // namespace
} // namespace brevanto
