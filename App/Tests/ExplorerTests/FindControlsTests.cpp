// The find controls: the size criterion's units, numbers and refusals, the form's rows
// over the explorer's filter, and the dates that start at local midnight.

#include "Design/WrappedText.h"
#include "Explorer/FindControls.h"
#include "Explorer/SizeCriterion.h"
#include "ExplorerViewFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace brevanto::test {
namespace {

using Typed = SizeCriterion::Typed;

// A unit is an index into the style's table: 2 is MB or MiB, 3 is GB. Each case gives a bound and
// perhaps a pinned unit, then the unit expected and the number the field shows in it.
TEST(SizeCriterionRules, TheUnitInUseIsThePinnedOneElseTheLargestThatDividesTheBound) {
    struct Case {
        std::optional<int64_t> bytes;
        std::optional<int> pinned;
        ByteUnitStyle style;
        int unit;
        std::optional<int64_t> shown;
    };
    // Without a bound the unit is 2. 1,500,000,000 isn't a whole number of GB, so it shows as
    // 1,500 MB, while 3,000,000,000 becomes 3 GB unless MB is pinned. Zero divides by every unit
    // and so takes index 3. 1,048,576 is exactly 1 MiB but no whole number of KB, so in decimal
    // units it falls back to bytes. A pinned unit that is too big drops the remainder: 1,500 bytes
    // in GB shows 0.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ByteUnitStyle::decimal, 2, std::nullopt},
        {std::nullopt, std::nullopt, ByteUnitStyle::binary, 2, std::nullopt},
        {1'500'000'000, std::nullopt, ByteUnitStyle::decimal, 2, 1'500},
        {3'000'000'000, std::nullopt, ByteUnitStyle::decimal, 3, 3},
        {3'000'000'000, 2, ByteUnitStyle::decimal, 2, 3'000},
        {0, std::nullopt, ByteUnitStyle::decimal, 3, 0},
        {1'048'576, std::nullopt, ByteUnitStyle::binary, 2, 1},
        {1'048'576, std::nullopt, ByteUnitStyle::decimal, 0, 1'048'576},
        {1'500, 3, ByteUnitStyle::decimal, 3, 0},
    };
    for (const Case& c : cases) {
        int unit = SizeCriterion::unitInUse(c.bytes, c.pinned, c.style);
        // A case without a bound is labelled -1 in a failure message.
        EXPECT_EQ(unit, c.unit) << c.bytes.value_or(-1);
        EXPECT_EQ(SizeCriterion::shownNumber(c.bytes, unit, c.style), c.shown) << c.bytes.value_or(-1);
    }
    EXPECT_STREQ(SizeCriterion::units(ByteUnitStyle::decimal)[2].name, "MB");
    EXPECT_STREQ(SizeCriterion::units(ByteUnitStyle::binary)[2].name, "MiB");
}

// An update holds a refused flag and the bound to keep from then on. Each case starts from a bound
// of 7, so a refusal must give back 7 and an accepted number must replace it.
TEST(SizeCriterionRules, ATypedNumberIsStoredInTheUnitUnlessNegativeOrOverflowing) {
    const int64_t gb = 1'000'000'000;
    struct Case {
        Typed typed;
        int64_t factor;
        SizeCriterion::Update update;
    };
    // The products have to fit a signed 64-bit integer, whose maximum is
    // 9,223,372,036,854,775,807. 9,223,372,036 GB fits and 9,223,372,037 GB doesn't. An empty
    // field is no error: it removes the bound, whereas text that isn't a number is refused and
    // leaves it alone.
    const Case cases[] = {
        {{Typed::Kind::number, 1'500}, 1'000'000, {false, 1'500'000'000}},
        {{Typed::Kind::number, 1'024}, 1'024, {false, 1'048'576}},
        {{Typed::Kind::number, -1}, 1'000'000, {true, 7}},
        {{Typed::Kind::number, 9'223'372'037}, gb, {true, 7}},
        {{Typed::Kind::number, 9'223'372'036}, gb, {false, 9'223'372'036 * gb}},
        {{Typed::Kind::tooLarge}, 1, {true, 7}},
        {{Typed::Kind::empty}, gb, {false, std::nullopt}},
        {{Typed::Kind::notNumber}, gb, {true, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SizeCriterion::update(c.typed, c.factor, 7), c.update) << c.typed.value;
}

TEST(SizeCriterionRules, TheFieldReadsWholeNumbersOfTheLocale) {
    // Separators follow the locale: "1,500" in en_US and "1.500" in de_DE are both 1500, while
    // "1.5" in en_US is a fraction and no number here.
    EXPECT_EQ(SizeCriterion::parse(QStringLiteral("1,500"), "en_US"), (Typed{Typed::Kind::number, 1'500}));
    EXPECT_EQ(SizeCriterion::parse(QStringLiteral("1.500"), "de_DE"), (Typed{Typed::Kind::number, 1'500}));
    EXPECT_EQ(SizeCriterion::parse(QStringLiteral(" 42 "), "en_US"), (Typed{Typed::Kind::number, 42}));
    // A negative number still parses; turning it down is left to `update`.
    EXPECT_EQ(SizeCriterion::parse(QStringLiteral("-1"), "en_US"), (Typed{Typed::Kind::number, -1}));
    EXPECT_EQ(SizeCriterion::parse(QStringLiteral(""), "en_US").kind, Typed::Kind::empty);
    EXPECT_EQ(SizeCriterion::parse(QStringLiteral("12abc"), "en_US").kind, Typed::Kind::notNumber);
    EXPECT_EQ(SizeCriterion::parse(QStringLiteral("1.5"), "en_US").kind, Typed::Kind::notNumber);
    // Twenty digits exceed the 64-bit range. That gets a kind of its own, apart from text that
    // isn't a number.
    EXPECT_EQ(SizeCriterion::parse(QStringLiteral("99999999999999999999"), "en_US").kind,
              Typed::Kind::tooLarge);
    // Numbers are written with the locale's grouping, which `parse` reads back.
    EXPECT_EQ(SizeCriterion::format(1'500, "en_US"), QStringLiteral("1,500"));
}

class FindControlsTest : public FakeIndexViews {
protected:
    FindControlsTest() {
        openScan();
        button = std::make_unique<FindControls>(*app);
        button->show();
    }

    // Closes the popup before opening it, so that its fields start again from the stored filter
    // and no unit stays pinned. Tests take the popup and its criteria anew after each call instead
    // of keeping older pointers.
    FindControlsPopup& open() {
        button->setShown(false);
        button->setShown(true);
        settle();
        return *button->popup();
    }

    /// Puts `text` into the criterion's field in one edit, as a paste does (typed key
    /// by key, each prefix is a number of its own).
    void type(SizeCriterion& criterion, const QString& text) {
        // Setting the text from code doesn't emit `textEdited`, which Qt keeps for the user's own
        // edits, so the signal is sent by hand.
        criterion.field()->setText(text);
        emit criterion.field()->textEdited(text);
    }

    std::unique_ptr<FindControls> button;
};

TEST_F(FindControlsTest, SizesReopenInTheLargestExactUnitAndRefusalsKeepTheBound) {
    FindControlsPopup* popup = &open();
    SizeCriterion* least = popup->minimumCriterion();
    EXPECT_EQ(least->unitMenu()->currentText(), QStringLiteral("MB"));
    EXPECT_EQ(least->field()->placeholderText(), QStringLiteral("Any"));
    // With MB in use, 1500 is stored as 1,500,000,000 bytes. On reopening, that is still no whole
    // number of GB, so the field reads 1,500 MB.
    type(*least, QStringLiteral("1500"));
    EXPECT_EQ(explorer->findFilter().minimum, 1'500'000'000);
    popup = &open();
    EXPECT_EQ(popup->minimumCriterion()->field()->text(), QStringLiteral("1,500"));
    EXPECT_EQ(popup->minimumCriterion()->unitMenu()->currentText(), QStringLiteral("MB"));

    // 3000 MB is exactly 3 GB, yet the unit must not jump while the user is typing. Only the next
    // opening picks the larger unit and shows 3.
    type(*popup->minimumCriterion(), QStringLiteral("3000"));
    EXPECT_EQ(explorer->findFilter().minimum, 3'000'000'000);
    EXPECT_EQ(popup->minimumCriterion()->unitMenu()->currentText(),
              QStringLiteral("MB")); // pinned while open
    popup = &open();
    EXPECT_EQ(popup->minimumCriterion()->field()->text(), QStringLiteral("3"));
    EXPECT_EQ(popup->minimumCriterion()->unitMenu()->currentText(), QStringLiteral("GB"));

    // 5 MB switched to GB keeps its digits and takes the new unit's meaning.
    SizeCriterion* most = popup->maximumCriterion();
    type(*most, QStringLiteral("5"));
    EXPECT_EQ(explorer->findFilter().maximum, 5'000'000);
    // Choosing an index from code doesn't emit `activated`, so the test sends it, as a user's
    // choice would. The 5 in the field then means 5 GB, and the unit is pinned.
    most->unitMenu()->setCurrentIndex(3);
    emit most->unitMenu()->activated(3);
    EXPECT_EQ(explorer->findFilter().maximum, 5'000'000'000);
    EXPECT_EQ(most->pinnedUnit(), 3);

    // -1, 1.5 and 9,223,372,037 GB are refused; the bound stays; 9,223,372,036 GB is taken.
    for (const char* refused : {"-1", "1.5", "9223372037"}) {
        // Each refused text marks the field invalid and leaves the 5,000,000,000 set above in the
        // filter.
        type(*most, QString::fromLatin1(refused));
        EXPECT_TRUE(most->invalid()) << refused;
        EXPECT_FALSE(popup->findChildren<WrappedText*>().empty());
        EXPECT_EQ(explorer->findFilter().maximum, 5'000'000'000) << refused;
    }
    // A criterion may hold several texts, so the message is looked for by its wording and has to
    // be visible, not merely present.
    bool messageShown = false;
    for (WrappedText* text : most->findChildren<WrappedText*>())
        messageShown |= text->text() == SizeCriterion::invalidText && text->isVisible();
    EXPECT_TRUE(messageShown);
    // The largest whole number of GB that fits is accepted, and accepting it ends the invalid
    // state left by the refusals.
    type(*most, QStringLiteral("9223372036"));
    EXPECT_FALSE(most->invalid());
    EXPECT_EQ(explorer->findFilter().maximum, int64_t{9'223'372'036} * 1'000'000'000);

    // Clearing the field removes the bound and the message.
    type(*most, QStringLiteral("-1"));
    EXPECT_TRUE(most->invalid());
    type(*most, QString());
    EXPECT_FALSE(most->invalid());
    EXPECT_EQ(explorer->findFilter().maximum, std::nullopt);
}

// The same rule with factors of 1024: 1024 KiB is 1,048,576 bytes, which divides evenly by a MiB
// and so reopens as 1 MiB.
TEST_F(FindControlsTest, BinaryUnitsReopen1024KiBAs1MiB) {
    app->setUnitStyle(ByteUnitStyle::binary);
    FindControlsPopup* popup = &open();
    EXPECT_EQ(popup->minimumCriterion()->unitMenu()->currentText(), QStringLiteral("MiB"));
    // Index 1 is KiB. The signal is again sent by hand, since changing the index alone doesn't
    // count as the user's choice.
    popup->minimumCriterion()->unitMenu()->setCurrentIndex(1);
    emit popup->minimumCriterion()->unitMenu()->activated(1);
    type(*popup->minimumCriterion(), QStringLiteral("1024"));
    EXPECT_EQ(explorer->findFilter().minimum, 1'048'576);
    popup = &open();
    EXPECT_EQ(popup->minimumCriterion()->field()->text(), QStringLiteral("1"));
    EXPECT_EQ(popup->minimumCriterion()->unitMenu()->currentText(), QStringLiteral("MiB"));
}

TEST_F(FindControlsTest, TheSymbolResetAndRowsFollowTheFilter) {
    // With no filter set, the button carries the empty symbol and Reset has nothing to do, so it
    // is disabled.
    EXPECT_STREQ(button->shownSymbol(), FindControls::emptySymbol);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Filter this scan"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Search filters"));
    FindControlsPopup& popup = open();
    EXPECT_EQ(popup.width(), FindControlsPopup::popupWidth);
    EXPECT_FALSE(popup.resetButton()->isEnabled());
    EXPECT_TRUE(popup.doneButton()->isDefault());
    // "Search in" offers the whole scan and the trail's folders (only the root here).
    ASSERT_EQ(popup.scopeMenu()->count(), 2);
    EXPECT_EQ(popup.scopeMenu()->itemText(0), QStringLiteral("Entire Scan"));
    // Row 1 is the root folder, whose node ID is 1 as well. One criterion is enough to fill the
    // symbol and enable Reset.
    emit popup.scopeMenu()->activated(1);
    EXPECT_EQ(explorer->findFilter().folderID, 1);
    EXPECT_STREQ(button->shownSymbol(), FindControls::filledSymbol);
    EXPECT_TRUE(popup.resetButton()->isEnabled());

    // The search text is kept apart from the filter, which the check after Reset relies on.
    explorer->setSearchText(QStringLiteral("a"));
    emit popup.matchMenu()->activated(1);
    emit popup.kindMenu()->activated(2);
    // Real key presses go through the line edit's own handling, so no signal has to be sent by
    // hand here.
    QTest::keyClicks(popup.extensionField(), QStringLiteral("pdf"));
    FindFilter expected;
    expected.folderID = 1;
    expected.path = true;
    expected.kind = NodeKind::directory;
    expected.suffix = "pdf";
    // Comparing whole filters also shows that each control changed its own part only: the folder
    // chosen earlier is still there.
    EXPECT_EQ(explorer->findFilter(), expected);

    // Minimum above maximum warns; equal bounds do not.
    FindFilter bounds = explorer->findFilter();
    bounds.minimum = 10;
    bounds.maximum = 10;
    explorer->setFindFilter(bounds);
    // The warning counts as absent if either it or the row around it is hidden. Bounds of 10 and
    // 10 still leave room for a file of exactly that size.
    EXPECT_TRUE(popup.rangeWarning()->isHidden() || !popup.rangeWarning()->parentWidget()->isVisible());
    // 11 to 10 can match nothing, so the warning's row appears.
    bounds.minimum = 11;
    explorer->setFindFilter(bounds);
    EXPECT_TRUE(popup.rangeWarning()->parentWidget()->isVisible());

    // Reset empties the filter and the popup's fields but leaves the text being searched for.
    QTest::mouseClick(popup.resetButton(), Qt::LeftButton);
    EXPECT_EQ(explorer->findFilter(), FindFilter{});
    EXPECT_EQ(explorer->searchText(), QStringLiteral("a"));
    EXPECT_EQ(popup.extensionField()->text(), QString());
    EXPECT_STREQ(button->shownSymbol(), FindControls::emptySymbol);

    // Return is "Done".
    QTest::keyClick(popup.extensionField(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(button->shown());
}

TEST_F(FindControlsTest, AllFilesHasNoKindRowAndKeepsTheKindForTheOtherModes) {
    FindFilter kind;
    kind.kind = NodeKind::file;
    explorer->setFindFilter(kind);
    explorer->setMode(Mode::largestFiles);
    settle();
    // The row is missing in this mode, not just hidden, while the filter keeps its kind. Back in
    // the list mode, a newly opened popup has the row again, set to "File".
    EXPECT_EQ(open().kindMenu(), nullptr);
    EXPECT_EQ(explorer->findFilter().kind, NodeKind::file);
    explorer->setMode(Mode::list);
    settle();
    ASSERT_NE(open().kindMenu(), nullptr);
    EXPECT_EQ(button->popup()->kindMenu()->currentText(), QStringLiteral("File"));
}

TEST_F(FindControlsTest, DatesStartAtLocalMidnight) {
    FindControlsPopup& popup = open();
    // The date picker stays out of sight until its toggle is on.
    EXPECT_FALSE(popup.sinceDate()->isVisible());
    popup.sinceToggle()->click();
    ASSERT_TRUE(explorer->findFilter().since.has_value());
    // The stored value is in seconds since 1970, so the expected one is the start of today in the
    // local time zone, not in UTC.
    QDateTime midnight = QDate::currentDate().startOfDay();
    EXPECT_EQ(explorer->findFilter().since->secondsSince1970,
              static_cast<double>(midnight.toSecsSinceEpoch()));
    EXPECT_TRUE(popup.sinceDate()->isVisible());
    EXPECT_EQ(popup.sinceDate()->date(), QDate::currentDate());

    // Another day in the picker is that day's midnight.
    QDate earlier = QDate::currentDate().addDays(-40);
    // `QDateEdit` reports a date set from code as it does a picked one, so nothing is emitted by
    // hand.
    popup.sinceDate()->setDate(earlier);
    EXPECT_EQ(explorer->findFilter().since->secondsSince1970,
              static_cast<double>(earlier.startOfDay().toSecsSinceEpoch()));
    // `day` is the way back, from stored seconds to the calendar day they belong to.
    EXPECT_EQ(FindControls::day(*explorer->findFilter().since), earlier);

    // The end date begins at today as well; it doesn't take over the start date, which is 40 days
    // back by now.
    popup.untilToggle()->click();
    EXPECT_EQ(explorer->findFilter().until->secondsSince1970,
              static_cast<double>(midnight.toSecsSinceEpoch()));
    // Turning the toggle off removes the bound itself and hides its picker.
    popup.sinceToggle()->click();
    EXPECT_FALSE(explorer->findFilter().since.has_value());
    EXPECT_FALSE(popup.sinceDate()->isVisible());
}

} // namespace
} // namespace brevanto::test
