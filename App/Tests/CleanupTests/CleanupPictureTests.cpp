// The cleanup sheet and the Cleanup settings tab as a person sees them, light and dark,
// at the sheet's least and first sizes: the review (with a refused path, a long name and
// one that is not UTF-8), safe mode, a running job and a finished one's receipt. Saved
// for looking at (BREVANTO_KEEP_PICTURES=1).

#include "Cleanup/CleanupSettings.h"
#include "Design/StyledButton.h"
#include "DesignTests/Pictures.h"
#include "HeldJob.h"
#include "SheetFixture.h"

#include <QAbstractScrollArea>
#include <algorithm>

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
    ASSERT_EQ(::unlink((world.trashFolder() + "/files/holiday 50% edit.mov").c_str()), 0);
    ASSERT_TRUE(settle(world.model->restore(job, holiday)));
    grabEach(world, QStringLiteral("receipt"));
}

/// The focusable widgets the Tab key reaches in `root`, in order, from its first.
std::vector<QWidget*> tabChain(QWidget& root) {
    std::vector<QWidget*> chain;
    QWidget* at = &root;
    for (int step = 0; step < 500; ++step) {
        at = at->nextInFocusChain();
        if (at == &root)
            break;
        if (root.isAncestorOf(at) && at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus))
            chain.push_back(at);
    }
    return chain;
}

/// Every button of the sheet's footer and of the receipt's summary is on screen inside
/// the sheet, and the Tab key reaches it.
void expectEveryButtonShownAndReached(CleanupSheet& sheet) {
    const std::vector<QWidget*> chain = tabChain(sheet);
    const QRect inside(QPoint(0, 0), sheet.size());
    for (StyledButton* button : sheet.findChildren<StyledButton*>()) {
        if (!button->isVisible())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        const QRect at(button->mapTo(&sheet, QPoint(0, 0)), button->size());
        // Within a scrolling area it is enough that it can be scrolled to.
        bool scrolls = false;
        for (QWidget* up = button->parentWidget(); up && up != &sheet; up = up->parentWidget())
            scrolls = scrolls || qobject_cast<QAbstractScrollArea*>(up) != nullptr;
        if (!scrolls) {
            EXPECT_TRUE(inside.contains(at)) << at.y() << "+" << at.height() << " in " << inside.height();
        }
        EXPECT_NE(std::find(chain.begin(), chain.end(), button), chain.end()) << "not reached by Tab";
    }
}

// The sheet in a 900 × 600 window takes the room below the window's menus and toolbar
// (the window's content starts 54 pixels down): a review and a receipt of 200 items,
// light and dark, every button on screen and reached by the keyboard.
TEST(CleanupPictures, TheSheetOfA900By600WindowWithTwoHundredItems) {
    SheetFixture world;
    world.makeSheet();
    std::vector<std::string> files;
    for (int i = 0; i < 200; ++i)
        files.push_back(
            world.file("Downloads/batch/file-" + std::to_string(i) + ".bin", std::string(100, 'b')));
    world.tree.makeDirectory("home/Videos");
    const QSize fitted(CleanupSheet::firstSize.width(), 600 - 54 - 2);
    std::vector<std::string> reviewed = files;
    reviewed.push_back(world.homePath("Videos"));
    world.reviewed(reviewed);
    for (bool dark : {false, true}) {
        if (dark)
            world.scope.desktop.dark();
        world.sheet->resize(fitted);
        world.sheet->show();
        QTest::qWait(20);
        Pictures::grab(*world.sheet, dark ? QStringLiteral("cleanup-900x600-review-dark")
                                          : QStringLiteral("cleanup-900x600-review-light"));
        expectEveryButtonShownAndReached(*world.sheet);
    }
    // Moved to with Tab, each footer button shows its ring in the dark appearance.
    world.sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(world.sheet.get()));
    world.sheet->setAttribute(Qt::WA_KeyboardFocusChange);
    for (StyledButton* button : {world.sheet->cancelButton(), world.sheet->moveButton()}) {
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        Pictures::grab(*world.sheet, QStringLiteral("cleanup-900x600-review-dark-focus-") +
                                         (button == world.sheet->cancelButton() ? QStringLiteral("cancel")
                                                                                : QStringLiteral("move")));
    }
    world.scope.desktop.light();
    world.sheet->moveButton()->click();
    ASSERT_TRUE(eventually([&] { return world.model->session()->receipt.has_value(); }));
    ASSERT_EQ(world.model->session()->receipt->movedCount(), 200);
    for (bool dark : {false, true}) {
        if (dark)
            world.scope.desktop.dark();
        else
            world.scope.desktop.light();
        world.sheet->resize(fitted);
        QTest::qWait(20);
        Pictures::grab(*world.sheet, dark ? QStringLiteral("cleanup-900x600-receipt-dark")
                                          : QStringLiteral("cleanup-900x600-receipt-light"));
        expectEveryButtonShownAndReached(*world.sheet);
        ReceiptView& receipt = *world.sheet->receiptView();
        EXPECT_LE(receipt.summaryArea().height(), receipt.height() / 3);
    }
    world.scope.desktop.light();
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
