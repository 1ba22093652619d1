// The recorded figure: the field's text read in the user's locale, the byte count of a
// figure (exact, halves away from zero, none where no 64-bit count fits), and the sheet's
// Save, Clear and Cancel.

#include "Design/WrappedText.h"
#include "SheetFixture.h"
#include "SystemData/AppleFigure.h"
#include "SystemData/AppleFigureSheet.h"

#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <limits>

namespace brevanto {
namespace {

using AppleFigureSheetTest = test::SheetTest;

TEST(AppleFigure, BytesOfAFigure) {
    // A gigabyte is 1,000,000,000 bytes here, so 12.3456789015 is 12,345,678,901.5 bytes and
    // becomes ...902, and 0.0000000005 is half a byte and becomes 1. The largest signed 64-bit
    // count is 9,223,372,036,854,775,807; a double cannot tell it from the next power of two, so
    // that figure gives none. A tenth of a byte below zero gives none too, although it would round
    // to 0.
    struct Case {
        double gigabytes;
        std::optional<std::int64_t> bytes;
    };
    const Case cases[] = {
        {25, 25'000'000'000},
        {0, 0},
        {12.3456789015, 12'345'678'902}, // halfway: away from zero
        {12.3456789014, 12'345'678'901},
        {0.0000000005, 1},
        {0.0000000004, 0},
        {9'223'372'036.85, 9'223'372'036'850'000'000},
        {9'223'372'036.854775807, std::nullopt},
        {9'223'372'037, std::nullopt},
        {1e300, std::nullopt},
        {-1, std::nullopt},
        {-0.0000000001, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppleFigure::bytes(c.gigabytes), c.bytes) << c.gigabytes;
    EXPECT_EQ(AppleFigure::gigabytes(25'000'000'000), 25);
}

TEST(AppleFigure, TheFieldReadsTheLocale) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The same signs swap roles: in German the comma marks the decimals and the point groups
    // thousands, in English the reverse. Spaces around the number are ignored, and an empty field
    // is no figure rather than zero.
    EXPECT_EQ(AppleFigure::read(QStringLiteral("12,5"), german), 12.5);
    EXPECT_EQ(AppleFigure::read(QStringLiteral("1.234,5"), german), 1234.5);
    EXPECT_EQ(AppleFigure::read(QStringLiteral("12.5"), english), 12.5);
    EXPECT_EQ(AppleFigure::read(QStringLiteral(" 1,234.5 "), english), 1234.5);
    EXPECT_EQ(AppleFigure::read(QString(), english), std::nullopt);
    EXPECT_EQ(AppleFigure::read(QStringLiteral("twelve"), english), std::nullopt);
    EXPECT_EQ(AppleFigure::text(25, english), QStringLiteral("25"));
    EXPECT_EQ(AppleFigure::text(12.5, german), QStringLiteral("12,5"));
    // The text rounds to two decimals, and the next line shows that it does not pad with zeros. A
    // figure read back from its text may therefore differ from the one that was written.
    EXPECT_EQ(AppleFigure::text(1234.567, english), QStringLiteral("1,234.57"));
    EXPECT_EQ(AppleFigure::text(0.1, english), QStringLiteral("0.1"));
}

// Save stays disabled while the field holds no figure with a byte count; Return saves
// and closes, Escape cancels; Clear shows only with a recorded figure.
TEST_F(AppleFigureSheetTest, SaveFollowsTheField) {
    AppleFigureSheet sheet(*model, *systemData);
    sheet.show();
    EXPECT_EQ(sheet.field()->objectName(), QStringLiteral("systemData.appleFigure"));
    EXPECT_EQ(sheet.field()->text(), QString()) << "no recorded figure";
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_FALSE(sheet.clearButton()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.width(), AppleFigureSheet::sheetWidth);
    test::picture(sheet, QStringLiteral("apple-figure"));

    struct Case {
        const char* typed;
        std::optional<std::int64_t> bytes;
    };
    // Zero is a valid figure and enables Save, while an empty field does not. The last case has to
    // be a valid one, because the Return after the loop saves what it leaves in the field.
    const Case cases[] = {{"9223372037", std::nullopt},
                          {"-1", std::nullopt},
                          {"", std::nullopt},
                          {"abc", std::nullopt},
                          {"0", 0},
                          {"1,234.5", 1'234'500'000'000}};
    for (const Case& c : cases) {
        // keyClicks adds to what is already there, so the field is emptied before each case.
        sheet.field()->clear();
        QTest::keyClicks(sheet.field(), QString::fromLatin1(c.typed));
        EXPECT_EQ(sheet.bytes(), c.bytes) << c.typed;
        EXPECT_EQ(sheet.saveButton()->isEnabled(), c.bytes.has_value()) << c.typed;
    }
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible()) << "Return saves and closes";

    sheet.show();
    QTest::keyClicks(sheet.field(), QStringLiteral("3"));
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(AppleFigureSheetTest, AGermanFieldReadsItsDecimalComma) {
    // The default locale is process-wide and is taken up by QLocale objects made afterwards, so it
    // is set before the sheet is built.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AppleFigureSheet sheet(*model, *systemData);
    sheet.show();
    QTest::keyClicks(sheet.field(), QStringLiteral("12,5"));
    EXPECT_EQ(sheet.gigabytes(), 12.5);
    EXPECT_EQ(sheet.bytes(), 12'500'000'000);
    // This is the way back, from number to text, and the text has to use the same locale: a point
    // for thousands and a comma for decimals.
    sheet.setGigabytes(1234.5);
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("1.234,5"));
}

// A recorded figure fills the field; Save without an edit records it again (one more in
// the history); Clear removes the current figure, keeps the history and closes.
TEST_F(AppleFigureSheetTest, SaveAndClearRecordThroughThePageModel) {
    // The figure is recorded before the sheet exists, so that the sheet finds it and fills its
    // field.
    systemData->recordAppleSystemData(25'000'000'000);
    auto sheet = std::make_unique<AppleFigureSheet>(*model, *systemData);
    sheet->show();
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("25"));
    EXPECT_TRUE(sheet->clearButton()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    // The clock moves on by 60, so the second record of the same figure does not carry the same
    // time as the first.
    clock->advance(60);
    sheet->saveButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(systemData->appleObservation());
    EXPECT_EQ(systemData->appleObservation()->systemDataBytes, 25'000'000'000);
    EXPECT_EQ(systemData->appleObservations().size(), 2u);

    // Halfway between two bytes: away from zero.
    sheet = std::make_unique<AppleFigureSheet>(*model, *systemData);
    sheet->show();
    // The bytes saved come from the full number and not from a text rounded to two decimals, since
    // 12.35 would have given 12,350,000,000.
    sheet->setGigabytes(12.3456789015);
    sheet->saveButton()->click();
    EXPECT_EQ(systemData->appleObservation()->systemDataBytes, 12'345'678'902);

    sheet = std::make_unique<AppleFigureSheet>(*model, *systemData);
    sheet->show();
    // The field is changed before Cancel is pressed, so the check shows that an edit is dropped,
    // not just that nothing had been typed.
    QTest::keyClick(sheet->field(), Qt::Key_Backspace);
    sheet->cancelButton()->click();
    EXPECT_EQ(systemData->appleObservation()->systemDataBytes, 12'345'678'902) << "Cancel changes nothing";
    sheet->show();
    sheet->clearButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(systemData->appleObservation());
    // The three entries are the figure set at the start, its second record and the halfway figure.
    // Clear adds none and removes none.
    EXPECT_EQ(systemData->appleObservations().size(), 3u) << "the history stays";
    // The same sheet is shown again, so it has to read the recorded figure anew each time it
    // opens; otherwise the cleared figure would still be in the field.
    sheet->show();
    EXPECT_FALSE(sheet->clearButton()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->field()->text(), QString());
}

} // namespace
} // namespace brevanto
