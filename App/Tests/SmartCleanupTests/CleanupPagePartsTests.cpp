// The Cleanup page's parts over a detection in a temporary home: the tick box, the rule
// rows with their limit of finding rows, the finding rows' texts and reveal, the items
// the user added, and the summary card's figures and button.

#include "CleanupPageFixture.h"
#include "Design/ColorContrast.h"
#include "Design/DateFormatting.h"
#include "Design/ElidedLine.h"
#include "Design/PlainButton.h"
#include "Design/RowButton.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Explorer/FreedesktopServices.h"
#include "TestSupport/PrivateSessionBus.h"
#include "TestSupport/RecordingFileManager.h"

#include <QAccessible>
#include <QAction>
#include <QSignalSpy>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {
namespace {

using test::CleanupPageFixture;

// Makes expected texts with the formatter itself, so a test checks which number and unit style a
// row shows, not the formatter's wording. The default is decimal; tests that switch the
// application to binary pass that style here.
QString bytes(std::int64_t count, ByteUnitStyle style = ByteUnitStyle::decimal) {
    return QString::fromStdString(ByteFormatting::string(count, style));
}

// Asks the value interface first and falls back to the element's value text, so it works for a
// widget that offers either one. A widget with no accessible element gives an empty string, which
// fails a comparison instead of crashing.
QString accessibleValue(QWidget& widget) {
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&widget);
    return element && element->valueInterface() ? element->valueInterface()->currentValue().toString()
           : element                            ? element->text(QAccessible::Value)
                                                : QString();
}

// MARK: Check box

TEST(CleanupCheckBox, EachStateHasItsSymbolAndValueAndAClickOnlyReports) {
    test::ViewTestScope scope;
    // The three values of the optional are the three states: true is ticked, false is unticked and
    // no value is mixed.
    struct Case {
        std::optional<bool> state;
        Qt::CheckState symbol;
        const char* value;
    } cases[] = {
        {true, Qt::Checked, "On"},
        {false, Qt::Unchecked, "Off"},
        {std::nullopt, Qt::PartiallyChecked, "Mixed"},
    };
    for (const Case& c : cases) {
        CheckBox box(c.state);
        box.resize(box.sizeHint());
        // Counts the signal apart from the state, so that a click which reports and a click which
        // changes the box can be told apart below.
        int clicks = 0;
        QObject::connect(&box, &QAbstractButton::clicked, [&] { ++clicks; });
        EXPECT_EQ(CheckBox::checkState(c.state), c.symbol);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&box);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->role(), QAccessible::CheckBox);
        EXPECT_EQ(element->text(QAccessible::Value), QString::fromLatin1(c.value));
        // Only the box without a value may announce itself as mixed; true and false must both
        // leave the flag off.
        EXPECT_EQ(element->state().checkStateMixed, !c.state.has_value());
        QTest::mouseClick(&box, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        // The click leaves the state as it was: a box made with true still holds true, where a
        // button that toggled itself would now hold false. The owner must set the new state after
        // it has changed its selection.
        EXPECT_EQ(box.state(), c.state) << "the owner decides";
    }
}

// The page's box as drawn on a card of the page, measured as the shared box is: the
// strongest contrast its pixels make against the card and, ticked or mixed, those of its
// middle (where the mark is) against the accent fill. An unticked box that reads less is
// taken for a blank on a dark card, and a faint mark for a box that cannot be used.
TEST(CleanupCheckBox, EachStateReadsAgainstTheCardInBothAppearances) {
    test::ViewTestScope scope;
    // Returns the highest contrast of any pixel in the area against one colour. It starts at 1,
    // the ratio of a colour with itself, so an area painted wholly in that colour gives 1.
    auto strongest = [](const QImage& image, const QRect& area, const QColor& against) {
        double best = 1;
        // The bounds are inclusive because QRect's bottom() and right() name the last pixel
        // inside: a rectangle 16 high from 0 has bottom() 15.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                best = std::max(best, colorContrast(image.pixelColor(x, y), against));
        return best;
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The appearance is set before the box is made and before any theme colour is read, so the
        // box, the card colour and the accent all belong to the same one.
        dark ? scope.desktop.dark() : scope.desktop.light();
        for (std::optional<bool> state :
             {std::optional<bool>(false), std::optional<bool>(true), std::optional<bool>()}) {
            SCOPED_TRACE(CheckBox::valueText(state).toStdString());
            CheckBox box(state);
            box.resize(box.sizeHint());
            QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
            // The card's colour goes down first, so the soft edges of the box blend with what lies
            // behind them on the page. Pixels the box leaves alone keep a contrast of 1 and cannot
            // help it pass.
            image.fill(Theme::card.color());
            // Only what the box paints itself, over the card's colour.
            box.render(&image, QPoint(), QRegion(), {});
            test::Pictures::save(image, QStringLiteral("cleanup-box-") +
                                            CheckBox::valueText(state).toLower() +
                                            (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
            EXPECT_GE(strongest(image, image.rect(), Theme::card.color()), 4.5) << "the box on the card";
            // Ticked and mixed both come out as true here, since no value falls back to true. The
            // unticked box is left out: it has no mark to measure.
            if (state.value_or(true)) {
                // The middle half each way: in a 16 by 16 image, pixels 4 to 11. Measuring the
                // whole image would let the border or the card-coloured corners supply the
                // contrast, and a missing mark could pass.
                const QRect middle(image.width() / 4, image.height() / 4, image.width() / 2,
                                   image.height() / 2);
                EXPECT_GE(strongest(image, middle, Theme::accent.color()), 4.5) << "the mark on the fill";
            }
        }
    }
}

// MARK: Rule rows

TEST(CleanupRuleRows, TwoHundredRowsAtMostAndTheRuleBoxTicksAllOfThem) {
    // The fixture is declared before the section and the card, so it is destroyed after them; both
    // work on its model until they go.
    CleanupPageFixture page;
    // One file more than the 200 rows a rule shows, the smallest number that separates what is
    // listed from what is selected.
    page.pipFiles(201);
    SmartCleanupModel& smart = page.makeSmart();
    ASSERT_TRUE(page.detected());
    GroupSection safe(smart, *page.app, CleanupRule::Group::safeToClear, page.desktop);
    // The card and the section share only the model, so its count shows that a tick made in a row
    // reached the selection.
    SummaryCard card(smart, *page.app);
    RuleRow* pip = CleanupPageFixture::row(safe, "pip-cache");
    ASSERT_NE(pip, nullptr);
    EXPECT_TRUE(pip->subtitleText().endsWith(QStringLiteral(" \u00B7 201 items")))
        << pip->subtitleText().toStdString();
    EXPECT_TRUE(pip->findingRows().empty()) << "no finding row while collapsed";
    EXPECT_EQ(pip->checkBox().state(), std::optional<bool>(true)) << "a preselected rule";
    EXPECT_EQ(card.countText(), QStringLiteral("201 items"));

    // The chevron's turn is read straight after this click, with no wait, because the scope keeps
    // the desktop still.
    QTest::mouseClick(&pip->disclosure(), Qt::LeftButton);
    ASSERT_TRUE(pip->isExpanded());
    EXPECT_EQ(pip->chevronTurn(), 1.0);
    EXPECT_TRUE(pip->disclosure().accessibleName().endsWith(QStringLiteral(", collapse")));
    // These pointers are used again after several ticks, so a change of selection has to update
    // the rows in place. They are not touched once the row is folded, which empties the list.
    std::vector<FindingRow*> rows = pip->findingRows();
    ASSERT_EQ(rows.size(), 200u);
    // 201 findings less 200 rows leaves 1.
    EXPECT_EQ(pip->moreText(), QStringLiteral("and 1 more (included when the rule is ticked)"));

    // Unticking one finding makes the rule mixed; its box then ticks all 201 again.
    QTest::mouseClick(&rows[7]->checkBox(), Qt::LeftButton);
    // The selection is looked up by the finding's path, not by its row. Row 7 stands for any
    // listed one.
    EXPECT_FALSE(smart.selected().contains(rows[7]->finding().path));
    // 200 of the 201 are ticked, so the rule is neither on nor off.
    EXPECT_EQ(pip->checkBox().state(), std::nullopt);
    EXPECT_EQ(accessibleValue(pip->checkBox()), QStringLiteral("Mixed"));
    EXPECT_EQ(card.countText(), QStringLiteral("200 items"));
    // The rule box goes from mixed to all, from all to none, and from none to all. The card
    // follows with 201, 0 and 201.
    QTest::mouseClick(&pip->checkBox(), Qt::LeftButton);
    EXPECT_EQ(pip->checkBox().state(), std::optional<bool>(true));
    EXPECT_EQ(rows[7]->checkBox().state(), std::optional<bool>(true));
    EXPECT_TRUE(pip->isExpanded()) << "ticking does not fold the row";
    QTest::mouseClick(&pip->checkBox(), Qt::LeftButton);
    EXPECT_EQ(pip->checkBox().state(), std::optional<bool>(false));
    EXPECT_EQ(card.countText(), QStringLiteral("0 items"));
    QTest::mouseClick(&pip->checkBox(), Qt::LeftButton);
    // The last finding has no row of its own, so only this count can show that it was ticked with
    // the rest.
    EXPECT_EQ(card.countText(), QStringLiteral("201 items")) << "the findings past the rows too";

    QTest::mouseClick(&pip->disclosure(), Qt::LeftButton);
    EXPECT_FALSE(pip->isExpanded());
    EXPECT_TRUE(pip->findingRows().empty());
    EXPECT_EQ(pip->chevronTurn(), 0.0);
}

TEST(CleanupRuleRows, OneFindingIsOneItemAndExactlyTwoHundredHaveNoMoreLine) {
    // 1 is where the plural ends and 200 is the last count that fits in the rows. Each gets its
    // own fixture, and so its own home, so the files of one round are not counted in the next.
    for (int count : {1, 200}) {
        CleanupPageFixture page;
        page.pipFiles(count);
        SmartCleanupModel& smart = page.makeSmart();
        ASSERT_TRUE(page.detected());
        GroupSection safe(smart, *page.app, CleanupRule::Group::safeToClear, page.desktop);
        RuleRow* pip = CleanupPageFixture::row(safe, "pip-cache");
        ASSERT_NE(pip, nullptr);
        EXPECT_TRUE(pip->subtitleText().endsWith(count == 1 ? QStringLiteral(" \u00B7 1 item")
                                                            : QStringLiteral(" \u00B7 200 items")));
        pip->setExpanded(true);
        EXPECT_EQ(pip->findingRows().size(), static_cast<size_t>(count));
        // With 200 findings nothing is left over, and the line is absent rather than reading "and
        // 0 more".
        EXPECT_EQ(pip->moreText(), std::nullopt);
        EXPECT_TRUE(pip->warningToolTip().isEmpty());
    }
}

TEST(CleanupRuleRows, APartialRuleShowsItsNotesAndLowerBoundsAndAnOpenRowStaysOpen) {
    // The home holds one partial rule and one complete one, so the lower bound can be seen to mark
    // the first and leave the second alone.
    CleanupPageFixture page;
    page.partialProject();
    page.pipFiles(1);
    SmartCleanupModel& smart = page.makeSmart();
    ASSERT_TRUE(page.detected());
    GroupSection look(smart, *page.app, CleanupRule::Group::worthALook, page.desktop);
    GroupSection safe(smart, *page.app, CleanupRule::Group::safeToClear, page.desktop);
    SummaryCard card(smart, *page.app);
    RuleRow* modules = CleanupPageFixture::row(look, "node-modules");
    ASSERT_NE(modules, nullptr);
    const CleanupRuleResult& result = modules->result();
    // Everything below depends on the search having stopped short, so the test ends here if the
    // folder chain no longer goes deeper than the search.
    ASSERT_TRUE(result.isPartial);
    ASSERT_FALSE(result.notes.empty());
    QStringList notes;
    for (const std::string& note : result.notes)
        notes << QString::fromStdString(note);
    // The notes keep the order of the result, one to a line.
    EXPECT_EQ(modules->warningToolTip(), notes.join(QLatin1Char('\n')));
    EXPECT_TRUE(modules->sizeText().startsWith(QStringLiteral("\u2265 ")));
    // One partial rule is enough to make the total of its whole group a lower bound.
    EXPECT_TRUE(look.totalText().startsWith(QStringLiteral("\u2265 ")));
    EXPECT_TRUE(look.statusText().isEmpty());
    // The fallback of true makes a mixed rule fail as well; only a definite false, with nothing
    // ticked, passes.
    EXPECT_FALSE(smart.ruleSelection(result).value_or(true)) << "never ticked for you";
    // Nothing of the partial rule is ticked, yet the selection may weigh more than shown.
    EXPECT_TRUE(card.selectedText().startsWith(QStringLiteral("\u2265 ")));
    EXPECT_TRUE(card.toTrash().value().startsWith(QStringLiteral("\u2265 ")));

    // A group of complete rules shows no prefix.
    RuleRow* pip = CleanupPageFixture::row(safe, "pip-cache");
    ASSERT_NE(pip, nullptr);
    EXPECT_FALSE(pip->sizeText().startsWith(QStringLiteral("\u2265")));

    // The same rule found again keeps its row open.
    pip->setExpanded(true);
    // The section stays alive through a second detection. The row must be the same object
    // afterwards, since the row carries its open state and a new one would start folded.
    ASSERT_TRUE(page.detected());
    EXPECT_EQ(CleanupPageFixture::row(safe, "pip-cache"), pip);
    EXPECT_TRUE(pip->isExpanded());
    EXPECT_EQ(pip->findingRows().size(), 1u);
}

TEST(CleanupGroups, LookingWhileDetectingThenNothingFound) {
    CleanupPageFixture page;
    SmartCleanupModel& smart = page.makeSmart();
    // Nothing was put in the home, and the first detection must be over before the group may say
    // that it found nothing.
    ASSERT_TRUE(page.detected());
    GroupSection look(smart, *page.app, CleanupRule::Group::worthALook, page.desktop);
    EXPECT_TRUE(look.rows().empty());
    EXPECT_EQ(look.statusText(), QStringLiteral("Nothing found."));
    EXPECT_TRUE(look.totalText().isEmpty());
    QFuture<void> again = smart.detect();
    // Read before the event loop runs again, so the model must count as detecting from the moment
    // of the call, not from when the work begins.
    EXPECT_EQ(look.statusText(), QStringLiteral("Looking\u2026"));
    ASSERT_TRUE(test::settle(again));
    EXPECT_EQ(look.statusText(), QStringLiteral("Nothing found."));
}

// A rule that found nothing because it could not look (here the pip cache is a link to
// elsewhere, which is never followed) has no row to carry its note: the group says it
// below its list, once.
TEST(CleanupGroups, WhatARuleThatFoundNothingCouldNotLookAtIsSaid) {
    CleanupPageFixture page;
    // The target is a real folder, so the cache path is a working link and not a dangling one; the
    // rule must refuse it because it is a link.
    ASSERT_EQ(::mkdir(page.homePath("elsewhere").c_str(), 0700), 0);
    ::mkdir(page.homePath(".cache").c_str(), 0700); // it may be there already
    ASSERT_EQ(::symlink(page.homePath("elsewhere").c_str(), page.homePath(".cache/pip").c_str()), 0);
    SmartCleanupModel& smart = page.makeSmart();
    ASSERT_TRUE(page.detected());
    GroupSection safe(smart, *page.app, CleanupRule::Group::safeToClear, page.desktop);
    EXPECT_EQ(CleanupPageFixture::row(safe, "pip-cache"), nullptr);
    // The rule still has a result, although no row shows it, and the group takes the note from
    // there.
    const CleanupRuleResult* pip = page.result("pip-cache");
    ASSERT_NE(pip, nullptr);
    ASSERT_FALSE(pip->notes.empty());
    EXPECT_TRUE(safe.unlistedText().contains(QString::fromStdString(pip->notes.front())))
        << safe.unlistedText().toStdString();
    EXPECT_EQ(safe.unlistedText().count(QString::fromStdString(pip->notes.front())), 1);
}

// MARK: Finding rows

TEST(CleanupFindingRows, SizesNamesDatesAndTheRevealOfTheRawBytes) {
    CleanupPageFixture page;
    // No detection is needed: the rows are built straight from findings made by hand, whose paths
    // need not exist.
    SmartCleanupModel& smart = page.makeSmart();
    const Date changed = Date::fromSecondsSince1970(Date::now().secondsSince1970 - 3 * 86'400);
    // A missing size reads "Unknown", a size not marked complete gets the lower-bound sign, and a
    // complete one stands alone. The first case also has no date, which must give an empty text.
    struct Case {
        const char* what;
        CleanupFinding finding;
        QString size;
    } cases[] = {
        {"no size, measured or not",
         CleanupFinding(RawPath("/h/a"), "r", NodeKind::file, std::nullopt, false, std::nullopt), "Unknown"},
        {"an incomplete size",
         CleanupFinding(RawPath("/h/b"), "r", NodeKind::directory, 4'096, false, changed),
         QStringLiteral("\u2265 ") + bytes(4'096)},
        {"a complete size", CleanupFinding(RawPath("/h/c"), "r", NodeKind::symlink, 4'096, true, changed),
         bytes(4'096)},
    };
    for (const Case& c : cases) {
        FindingRow row(smart, *page.app, c.finding, page.desktop);
        EXPECT_EQ(row.sizeText(), c.size) << c.what;
        EXPECT_EQ(row.dateText(), c.finding.modificationTime
                                      ? DateFormatting::relative(*c.finding.modificationTime, Date::now())
                                      : QString())
            << c.what;
    }
    FindingRow measured(smart, *page.app, cases[1].finding, page.desktop);
    // The row is already built when the unit changes, so it has to rewrite its own text; the
    // lower-bound sign must survive that.
    page.app->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(measured.sizeText(), QStringLiteral("\u2265 ") + bytes(4'096, ByteUnitStyle::binary));

    // 0xFF never occurs in valid UTF-8 and 0x01 is a control character, so this name cannot be
    // shown as it is. The full stop also ends the second escape: a hex digit there would be read
    // as part of it.
    const RawPath odd("/h/caf\xFF\x01.log");
    FindingRow row(smart, *page.app, CleanupFinding(odd, "r", NodeKind::file, 1, true, std::nullopt),
                   page.desktop);
    EXPECT_EQ(row.nameText(), QStringLiteral("caf\\xFF\\x01.log"));
    EXPECT_EQ(row.pathText(), QStringLiteral("/h/caf\\xFF\\x01.log"));
    EXPECT_EQ(row.checkBox().accessibleName(), QStringLiteral("Select caf\\xFF\\x01.log"));
    EXPECT_EQ(row.revealAction().text(), QStringLiteral("Show in File Manager"));
    EXPECT_TRUE(row.actions().contains(&row.revealAction()));
    row.revealAction().trigger();
    ASSERT_EQ(page.desktop->reveals.size(), 1u);
    ASSERT_EQ(page.desktop->reveals[0].size(), 1);
    // The escaped name is for reading only. The address handed over must turn back into exactly
    // the original bytes, or the file manager would look for another file.
    EXPECT_EQ(rawPathOfFileURL(page.desktop->reveals[0][0]), odd);
}

TEST(CleanupFindingRows, TheRevealReachesTheFileManagerAsTheRawBytes) {
    test::ViewTestScope scope;
    test::TempTree tree;
    // Declared after the tree and so destroyed before it: the bus goes while its folder is still
    // there.
    test::PrivateSessionBus bus(tree);
    if (!bus.installed())
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection managerBus = bus.connect(QStringLiteral("brv-file-manager"));
    test::RecordingFileManager manager;
    // The object is registered before the service name, so a caller that sees the name finds the
    // object behind it.
    ASSERT_TRUE(managerBus.registerVirtualObject(FreedesktopServices::fileManagerPath, &manager));
    ASSERT_TRUE(managerBus.registerService(FreedesktopServices::fileManagerService));
    // Declared before the services object because the callback holds it by reference. It collects
    // what would be opened by the other way, and must stay empty when the file manager takes the
    // call.
    std::vector<QUrl> opened;
    auto desktop = std::make_shared<FreedesktopServices>(bus.connect(QStringLiteral("brv-caller")),
                                                         [&](const QUrl& url) { opened.push_back(url); });

    CleanupPageFixture page;
    SmartCleanupModel& smart = page.makeSmart();
    FindingRow row(smart, *page.app,
                   CleanupFinding(RawPath("/h/caf\xFF.log"), "r", NodeKind::file, 1, true, std::nullopt),
                   desktop);
    row.revealAction().trigger();
    // The call crosses a real bus between two connections of this process, so the event loop has
    // to run before it arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.empty(); }, 10'000));
    // The byte 0xFF travels as %FF. Going through text first would have put the encoding of a
    // replacement character in its place.
    EXPECT_EQ(manager.shown[0], QStringList{QStringLiteral("file:///h/caf%FF.log")});
    EXPECT_TRUE(opened.empty());
}

// MARK: Items added by the user

TEST(CleanupStaged, RowsFollowTheListAndShareTheirTickWithAFinding) {
    CleanupPageFixture page;
    const std::string wheel = page.pipFiles(1)[0];
    SmartCleanupModel& smart = page.makeSmart();
    ASSERT_TRUE(page.detected());
    StagedSection staged(smart, *page.app);
    EXPECT_TRUE(staged.rows().empty());
    // The section was made over an empty list, so these rows come from the model's change. The
    // second path is the wheel that the detection found; the third has neither a size nor a
    // readable name.
    smart.stage(
        {{RawPath("/data/a.iso"), 100}, {RawPath(wheel), 10}, {RawPath("/data/c\xFF"), std::nullopt}});
    ASSERT_EQ(staged.rows().size(), 3u);
    EXPECT_EQ(staged.rows()[0].size->text(), bytes(100));
    EXPECT_EQ(staged.rows()[2].size->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(staged.rows()[2].name->text(), QStringLiteral("c\\xFF"));
    EXPECT_EQ(staged.rows()[2].remove->accessibleName(), QStringLiteral("Remove c\\xFF from the list"));
    EXPECT_EQ(staged.rows()[2].remove->toolTip(),
              QStringLiteral("Remove from the list (nothing on disk changes)"));
    for (const StagedSection::Row& row : staged.rows())
        EXPECT_EQ(row.box->state(), std::optional<bool>(true));

    // The staged wheel is also the pip rule's finding: one tick for both.
    GroupSection safe(smart, *page.app, CleanupRule::Group::safeToClear, page.desktop);
    RuleRow* pip = CleanupPageFixture::row(safe, "pip-cache");
    ASSERT_NE(pip, nullptr);
    pip->setExpanded(true);
    FindingRow* finding = pip->findingRows().at(0);
    // The tick is tried in both directions, from the staged row to the finding and back, because
    // the selection is kept by path and both rows must follow it.
    QTest::mouseClick(staged.rows()[1].box, Qt::LeftButton);
    EXPECT_EQ(finding->checkBox().state(), std::optional<bool>(false));
    QTest::mouseClick(&finding->checkBox(), Qt::LeftButton);
    EXPECT_EQ(staged.rows()[1].box->state(), std::optional<bool>(true));

    // Removing the middle one keeps the others in order, and unticks the finding too.
    QTest::mouseClick(staged.rows()[1].remove, Qt::LeftButton);
    // The rows are waited for, so the section need not drop them within the click. They are read
    // anew from the section after this, never kept from before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return staged.rows().size() == 2; }, 10'000));
    EXPECT_EQ(staged.rows()[0].path, RawPath("/data/a.iso"));
    EXPECT_EQ(staged.rows()[1].path, RawPath("/data/c\xFF"));
    EXPECT_EQ(finding->checkBox().state(), std::optional<bool>(false));
    EXPECT_TRUE(smart.selected().contains(RawPath("/data/a.iso")));
    EXPECT_TRUE(test::exists(wheel)) << "nothing on disk changes";

    page.app->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(staged.rows()[0].size->text(), bytes(100, ByteUnitStyle::binary));
}

// MARK: Summary card

TEST(CleanupSummaryCard, TheFiguresAndWhenTheButtonReviews) {
    CleanupPageFixture page;
    page.pipFiles(2, std::string(50'000, 'x'));
    SmartCleanupModel& smart = page.makeSmart(/*safeMode=*/true);
    // Made before the detection, so the card is seen first with nothing selected and must then
    // update itself.
    SummaryCard card(smart, *page.app);
    EXPECT_EQ(card.selectedText(), bytes(0));
    EXPECT_EQ(card.countText(), QStringLiteral("0 items"));
    EXPECT_FALSE(card.reviewButton().isEnabled());
    ASSERT_TRUE(page.detected());
    SmartCleanupModel::Size size = smart.selectedBytes();
    ASSERT_GT(size.first, 0);
    // The second part says that the bytes are only a lower bound. It must be false here, or the
    // plain figure expected below would lack its sign.
    ASSERT_FALSE(size.second);
    EXPECT_EQ(card.selectedText(), bytes(size.first));
    EXPECT_EQ(card.toTrash().value(), bytes(size.first));
    EXPECT_EQ(card.countText(), QStringLiteral("2 items"));
    EXPECT_TRUE(card.reviewButton().isEnabled()) << "reviewing is allowed in safe mode";

    ASSERT_TRUE(smart.freeBytes());
    EXPECT_EQ(card.freeNow().value(), bytes(*smart.freeBytes()));
    // An independent reading in single bytes of what is available where the home lies. Without the
    // tool's output the comparison is left out.
    auto df = test::toolOutput(QStringLiteral("df"), {QStringLiteral("-B1"), QStringLiteral("--output=avail"),
                                                      QString::fromStdString(page.home)});
    if (df) {
        const QStringList lines = df->trimmed().split(QLatin1Char('\n'));
        // A heading and one line for the one path asked about.
        ASSERT_EQ(lines.size(), 2);
        // Other work on this shared file system (parallel tests, builds) moves the figure
        // between the two readings; a wrong unit or field would be off by far more.
        EXPECT_NEAR(lines[1].trimmed().toDouble(), static_cast<double>(*smart.freeBytes()),
                    256.0 * 1024 * 1024);
    }

    page.app->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(card.selectedText(), bytes(size.first, ByteUnitStyle::binary));
    EXPECT_EQ(card.toTrash().value(), bytes(size.first, ByteUnitStyle::binary));
    EXPECT_EQ(card.freeNow().value(), bytes(*smart.freeBytes(), ByteUnitStyle::binary));

    // One staged item without a size: a lower bound, in both places.
    smart.stage({{RawPath("/data/unmeasured"), std::nullopt}});
    EXPECT_TRUE(card.selectedText().startsWith(QStringLiteral("\u2265 ")));
    EXPECT_TRUE(card.toTrash().value().startsWith(QStringLiteral("\u2265 ")));
    EXPECT_EQ(card.countText(), QStringLiteral("3 items"));

    // The button opens the review, and stays off while the plan is made and the sheet is open.
    QSignalSpy planning(&smart.cleanup(), &CleanupModelInterface::isPlanningChanged);
    std::vector<bool> enabledWhilePlanning;
    // Only the start of planning is recorded; the signal at its end is passed over. Qt calls slots
    // in the order they were connected, so this one runs after any that the card connected when it
    // was made.
    QObject::connect(&smart.cleanup(), &CleanupModelInterface::isPlanningChanged, [&] {
        if (smart.cleanup().isPlanning())
            enabledWhilePlanning.push_back(card.reviewButton().isEnabled());
    });
    QTest::mouseClick(&card.reviewButton(), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return smart.cleanup().session().has_value(); }));
    // The braces hold one element, not a length: planning began exactly once, and the button was
    // off by then.
    EXPECT_EQ(enabledWhilePlanning, std::vector<bool>{false});
    // Two files from the cache and the staged item without a size make three; a missing size does
    // not keep an item out of the plan.
    EXPECT_EQ(smart.cleanup().session()->plan.title, "Clean up 3 items");
    // Planning is over by now, so it is the open session that holds the button off until it is
    // dismissed.
    EXPECT_FALSE(card.reviewButton().isEnabled());
    smart.cleanup().dismiss();
    EXPECT_TRUE(card.reviewButton().isEnabled());
}

} // namespace
} // namespace brevanto
