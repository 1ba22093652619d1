// The cleanup sheet and the Cleanup settings tab as a person sees them, light and dark,
// at the sheet's least and first sizes: the review (with a refused path, a long name and
// one that is not UTF-8), safe mode, a running job and a finished one's receipt. Saved
// for looking at (BREVANTO_KEEP_PICTURES=1).

#include "Cleanup/CleanupSettings.h"
#include "DesignTests/Pictures.h"
#include "HeldJob.h"
#include "SheetFixture.h"

namespace brevanto::test {
namespace {

struct Look {
    const char* name;
    bool dark;
    QSize size;
};
constexpr Look looks[] = {
    {"light-first", false, CleanupSheet::firstSize},
    {"dark-first", true, CleanupSheet::firstSize},
    {"light-least", false, CleanupSheet::leastSize},
    {"dark-least", true, CleanupSheet::leastSize},
};

void grabEach(SheetFixture& world, const QString& stage) {
    for (const Look& look : looks) {
        if (look.dark)
            world.scope.desktop.dark();
        else
            world.scope.desktop.light();
        world.sheet->resize(look.size);
        world.sheet->show();
        QTest::qWait(20);
        QImage image = Pictures::grab(*world.sheet, QStringLiteral("cleanup-") + stage + QLatin1Char('-') +
                                                        QString::fromLatin1(look.name));
        EXPECT_EQ(image.size() / image.devicePixelRatio(), look.size);
    }
    world.scope.desktop.light();
}

std::vector<std::string> someFiles(SheetFixture& world) {
    return {world.file("Downloads/installer-2024.iso", std::string(40'000, 'i')),
            world.file("Downloads/report \xff\xfe draft.pdf", std::string(9'000, 'r')),
            world.file("Projects/a folder with a rather long name that goes on and on/build output of last "
                       "week's experiment.tar.gz",
                       std::string(120'000, 'b')),
            world.file("Videos/holiday 50% edit.mov", std::string(300'000, 'v'))};
}

TEST(CleanupPictures, TheReviewSafeModeAndTheRunningJob) {
    SheetFixture world;
    HeldJob held;
    world.seams.runJob = held.runner();
    held.hold();
    world.makeSheet();
    std::vector<std::string> files = someFiles(world);
    world.tree.makeDirectory("home/.ssh");
    files.push_back(world.homePath(".ssh"));
    world.reviewed(files);
    world.model->toggle(world.model->session()->plan.items[1]);
    grabEach(world, QStringLiteral("review"));

    world.model->setEnabled(false);
    grabEach(world, QStringLiteral("safe-mode"));
    world.model->setEnabled(true);

    world.sheet->moveButton()->click();
    ASSERT_TRUE(eventually([&] { return held.started() == 1; }));
    held.progress()(2, 4);
    ASSERT_TRUE(eventually([&] { return world.model->session()->stage.done == 2; }));
    grabEach(world, QStringLiteral("running"));
    held.release();
    ASSERT_TRUE(eventually([&] { return world.model->session()->receipt.has_value(); }));
}

TEST(CleanupPictures, TheReceipt) {
    SheetFixture world;
    world.makeSheet();
    std::vector<std::string> files = someFiles(world);
    ASSERT_TRUE(world.finishedWith(files));
    // One put back, one gone from the Trash by hand: both show on the receipt.
    const CleanupReceipt& receipt = *world.model->session()->receipt;
    const Uuid job = receipt.id;
    auto idOf = [&receipt](std::string_view name) {
        for (const CleanupReceipt::Entry& entry : receipt.entries)
            if (entry.item.location.name() == name)
                return std::vector<std::int64_t>{entry.item.id};
        return std::vector<std::int64_t>{};
    };
    const std::vector<std::int64_t> installer = idOf("installer-2024.iso");
    const std::vector<std::int64_t> holiday = idOf("holiday 50% edit.mov");
    ASSERT_TRUE(settle(world.model->restore(job, installer)));
    fprintf(stderr, "DEBUG %s %zu\n", world.model->historyMessage()->toStdString().c_str(), installer.size());
    for (auto& e : world.model->session()->receipt->entries)
        fprintf(stderr, "DEBUG session %s %d %zu\n", std::string(e.item.location.name()).c_str(),
                e.isInTrash(), e.restores.size());
    for (auto& e : world.model->receipts().front().entries)
        fprintf(stderr, "DEBUG receipts %s %d %zu\n", std::string(e.item.location.name()).c_str(),
                e.isInTrash(), e.restores.size());
    ASSERT_EQ(::unlink((world.trashFolder() + "/files/holiday 50% edit.mov").c_str()), 0);
    ASSERT_TRUE(settle(world.model->restore(job, holiday)));
    fprintf(stderr, "DEBUG view %s %s\n",
            world.sheet->receiptView()->summary().restoreAllButton()->text().toStdString().c_str(),
            world.sheet->receiptView()->rows().label(1).details().front().text.toStdString().c_str());
    grabEach(world, QStringLiteral("receipt"));
}

TEST(CleanupPictures, TheSettingsTab) {
    SheetFixture world;
    CleanupSettings pane(world.make());
    for (bool dark : {false, true}) {
        if (dark)
            world.scope.desktop.dark();
        pane.resize(600, 440);
        pane.show();
        QTest::qWait(20);
        Pictures::grab(pane, dark ? QStringLiteral("cleanup-settings-dark")
                                  : QStringLiteral("cleanup-settings-light"));
    }
}

} // namespace
} // namespace brevanto::test
