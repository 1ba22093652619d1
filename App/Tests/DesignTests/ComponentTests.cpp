// The components on screen (offscreen): their texts, states, accessibility and the
// pixels where an opacity or a colour must show.

#include "Design/ActionFeedback.h"
#include "Design/Banner.h"
#include "Design/Card.h"
#include "Design/CheckIndicator.h"
#include "Design/ColorContrast.h"
#include "Design/ElidedLine.h"
#include "Design/EmptyState.h"
#include "Design/IconTile.h"
#include "Design/PlainButton.h"
#include "Design/RowButton.h"
#include "Design/ScanToolbarButton.h"
#include "Design/SectionLabel.h"
#include "Design/SegmentButton.h"
#include "Design/SortMenu.h"
#include "Design/StackedBar.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "TestSupport/AppModelFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace brevanto {
namespace {

/// A white surface to put a component on, so that its translucency can be measured.
struct Surface {
    // Components added through the layout become children of this widget and are deleted with it,
    // which is why the tests create them with `new` and never delete them.
    QWidget widget;
    QVBoxLayout* layout;

    // The white ground is opaque and known, so a component drawn at opacity 0.4 must give its own
    // colour blended at 0.4 over white. The margin of 10 on each side leaves a component 20 pixels
    // less than the surface's width.
    Surface() {
        widget.setAutoFillBackground(true);
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, Qt::white);
        widget.setPalette(palette);
        layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(10, 10, 10, 10);
    }
    QImage grab(const QString& name) { return test::Pictures::grab(widget, name); }
};

// Hover is started by sending the event straight to the widget, without moving a pointer.
// `sendEvent` returns after delivery, so the hover state can be checked on the next line. No leave
// event follows, so the widget stays hovered until something else ends it.
void enter(QWidget* widget) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(widget, &event);
}

// Qt keeps the interface and owns it, so callers must not delete it. They use the result without a
// null check, which holds for the existing widgets passed here.
QAccessibleInterface* accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

TEST(Buttons, DisabledPrimaryAndSecondaryButtonsAreTranslucent) {
    test::DesktopScope desktop;
    desktop.dark();
    Surface surface;
    auto* primary = new StyledButton(QStringLiteral("Review"), PrimaryButtonStyle{false, Theme::accent});
    auto* secondary = new StyledButton(QStringLiteral("Reveal"), SecondaryButtonStyle{false});
    // The first field of the style asks for full width. This button stays enabled, so it also
    // shows that the translucency below comes from being disabled and not from the style.
    auto* inked = new StyledButton(QStringLiteral("Add to Cleanup"), "plus.circle",
                                   PrimaryButtonStyle{true, Theme::ink});
    for (auto* button : {primary, secondary, inked})
        surface.layout->addWidget(button);
    primary->setEnabled(false);
    secondary->setEnabled(false);
    surface.widget.resize(300, 140);
    surface.widget.show();
    QImage picture = surface.grab(QStringLiteral("buttons-disabled-dark"));

    // Samples 3 pixels in from the left edge at half height, where the button shows its fill and
    // not its title or icon.
    auto inside = [&](QWidget* button) {
        QPoint point = button->mapTo(&surface.widget, QPoint(3, button->height() / 2));
        return test::pixel(picture, point.x(), point.y());
    };
    EXPECT_TRUE(test::near(inside(primary), test::blend(Theme::accent.resolve(true), 0.4, Qt::white)))
        << inside(primary).name().toStdString();
    EXPECT_TRUE(test::near(inside(secondary), test::blend(Theme::card.resolve(true), 0.45, Qt::white)))
        << inside(secondary).name().toStdString();
    EXPECT_TRUE(test::near(inside(inked), Theme::ink.resolve(true)));
    // The surface is 300 wide and its layout takes 10 on each side, so the button must be 280. The
    // plain primary button gets the same 280 of room but keeps to the width of its title.
    EXPECT_EQ(inked->width(), surface.widget.width() - 20); // full width
    EXPECT_LT(primary->width(), 150);

    // Pressing a disabled button changes nothing.
    QTest::mousePress(primary, Qt::LeftButton, {}, QPoint(5, 5));
    // A press that got through would show the pressed opacity in place of the 0.4 for a disabled
    // button.
    EXPECT_EQ(primary->opacity(), 0.4);
    QTest::mouseRelease(primary, Qt::LeftButton, {}, QPoint(5, 5));
    // An enabled primary button dims while pressed.
    inked->setDown(true);
    EXPECT_EQ(inked->opacity(), 0.8);
}

TEST(Buttons, TheKeyboardFocusRingStandsOutOfEveryButtonInBothAppearances) {
    // Where the ring goes, it differs from the button without it by at least the 3:1 a
    // control's outline needs: on a primary button, whose fill is the accent, as well.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::DesktopScope desktop;
        dark ? desktop.dark() : desktop.light();
        Surface surface;
        auto* primary = new StyledButton(QStringLiteral("Move 5,000 Items to Trash"), PrimaryButtonStyle{});
        auto* secondary = new StyledButton(QStringLiteral("Cancel"), SecondaryButtonStyle{});
        surface.layout->addWidget(primary);
        surface.layout->addWidget(secondary);
        surface.widget.resize(300, 120);
        surface.widget.show();
        surface.widget.activateWindow();
        // Keyboard focus goes to a widget in the active window, so without this wait `hasFocus`
        // below could fail for a reason that has nothing to do with the ring.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&surface.widget));
        const QString appearance = dark ? QStringLiteral("-dark") : QString();
        for (StyledButton* button : {primary, secondary}) {
            SCOPED_TRACE(button->text().toStdString());
            // Focus is parked on the surface so that neither button has it in the plain picture.
            // The attribute tells Qt whether focus last moved by keyboard; clearing it here and
            // setting it below makes the ring the difference between the two pictures.
            surface.widget.setFocus();
            surface.widget.setAttribute(Qt::WA_KeyboardFocusChange, false);
            const QImage plain = surface.grab(QStringLiteral("buttons-unfocused") + appearance);
            button->setFocus(Qt::TabFocusReason);
            surface.widget.setAttribute(Qt::WA_KeyboardFocusChange, true);
            ASSERT_TRUE(button->hasFocus());
            const QImage focused = surface.grab(
                QStringLiteral("buttons-focused-") +
                (button == primary ? QStringLiteral("primary") : QStringLiteral("secondary")) + appearance);
            // Along the middle of the top edge, the most the ring changes a pixel.
            double most = 0;
            // The six top rows are compared pixel by pixel with the plain picture, as the ring may
            // sit on the edge or a little inside it. One row reaching 3:1 is enough, so the
            // largest value is kept.
            for (int y = 0; y < 6; ++y) {
                const QPoint at = button->mapTo(&surface.widget, QPoint(button->width() / 2, y));
                most = std::max(most, colorContrast(test::pixel(focused, at.x(), at.y()),
                                                    test::pixel(plain, at.x(), at.y())));
            }
            EXPECT_GE(most, 3.0);
        }
    }
}

TEST(Buttons, HoverOutlinesAndPressShrinksUnlessMotionIsReduced) {
    test::DesktopScope desktop;
    // With reduced motion a press may change colours but not size, so the last number of the look,
    // the scale, stays at 1 in the first three states.
    desktop.reduceMotion(true);
    StyledButton button(QStringLiteral("Scan"), SecondaryButtonStyle{});
    button.show();
    enter(&button);
    // The target is read, not the value on screen, so the checks need not wait for an animation to
    // run. Hovering gives 0.45 and 0.14; the press then takes the second figure to 0 and leaves
    // the first.
    EXPECT_EQ(button.feedback().target(), (ActionFeedback::Look{0.45, 0.14, 1}));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.feedback().target(), (ActionFeedback::Look{0.45, 0, 1}));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));

    // The same button is used on, so the setting must be read at each press and not just once at
    // construction. The scale now aims at 0.98.
    desktop.reduceMotion(false);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.feedback().target().scale, 0.98);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // The button never received a leave event, so it still counts as hovered. Being disabled must
    // override that and clear the whole look.
    button.setEnabled(false);
    EXPECT_EQ(button.feedback().target(), (ActionFeedback::Look{0, 0, 1}));
}

TEST(Rows, TheRowTintFollowsHoverAndPressAndADisabledRowHasNone) {
    test::DesktopScope desktop;
    desktop.light();
    desktop.reduceMotion(true); // every change applies at once
    Surface surface;
    auto* row = new RowButton();
    auto* label = new QLabel(QStringLiteral("Downloads"));
    row->addWidget(label, 1);
    row->setFixedHeight(30);
    surface.layout->addWidget(row);
    surface.widget.resize(260, 50);
    surface.widget.show();
    // This point lies 4 pixels from the right edge and halfway down the 30 pixel row, clear of the
    // label's short text, so the tint can be measured there by itself.
    QPoint blank = row->mapTo(&surface.widget, QPoint(row->width() - 4, 15));
    QColor accent = Theme::accent.resolve(false);

    QImage rest = surface.grab(QStringLiteral("row-rest"));
    EXPECT_EQ(test::pixel(rest, blank.x(), blank.y()), QColor(Qt::white));

    enter(row);
    QImage hovered = surface.grab(QStringLiteral("row-hovered"));
    EXPECT_TRUE(test::near(test::pixel(hovered, blank.x(), blank.y()), test::blend(accent, 0.08, Qt::white)));

    // Pressed: the stronger tint, and the whole row at 0.8.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(row->width() - 4, 15));
    EXPECT_TRUE(row->isDown());
    QImage pressed = surface.grab(QStringLiteral("row-pressed"));
    // The two effects multiply: a tint of 0.16 drawn in a row at 0.8 leaves 0.16 × 0.8 = 0.128 of
    // the accent over white.
    EXPECT_TRUE(
        test::near(test::pixel(pressed, blank.x(), blank.y()), test::blend(accent, 0.16 * 0.8, Qt::white)))
        << test::pixel(pressed, blank.x(), blank.y()).name().toStdString();
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(row->width() - 4, 15));

    // The label lets the click through to the row, which takes it over its whole frame.
    int clicks = 0;
    // The counter is connected after the press and release above, so that click is not part of the
    // expected two.
    QObject::connect(row, &QAbstractButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface.widget));
    // The clicks go to the window, not to the row, so that Qt looks up the widget under the point.
    // Sent to the row directly, they would arrive even if the label swallowed the mouse. The first
    // lands on the label and the second on the blank part.
    QTest::mouseClick(surface.widget.windowHandle(), Qt::LeftButton, {},
                      label->mapTo(&surface.widget, QPoint(3, 3)));
    QTest::mouseClick(surface.widget.windowHandle(), Qt::LeftButton, {}, blank);
    EXPECT_EQ(clicks, 2);

    row->setEnabled(false);
    enter(row);
    QImage disabled = surface.grab(QStringLiteral("row-disabled"));
    EXPECT_EQ(test::pixel(disabled, blank.x(), blank.y()), QColor(Qt::white));
    // The picture alone can't show the fading, since an untinted row at half opacity over white is
    // still white here. The target is checked as well: no tint, and 0.5.
    EXPECT_EQ(row->target(), (RowButtonStyle::Look{0, 0.5}));
}

// The menu below offers the name and the size but not the date, which serves as a current key
// without an entry of its own.
enum class Key { name, size, date };

// The date leaves the switch and returns at the end, so each path returns a title. There is no
// default branch, which lets a compiler warn about a key added later without a case.
QString keyTitle(const Key& key) {
    switch (key) {
    case Key::name:
        return QStringLiteral("Name");
    case Key::size:
        return QStringLiteral("Size");
    case Key::date:
        break;
    }
    return QStringLiteral("Date");
}

TEST(SortMenus, TheTooltipAndTheMenuReadAndWriteTheBindings) {
    Key key = Key::size;
    bool ascending = false;
    // The writes are counted because a value written twice looks the same as one written once.
    int keyWrites = 0, directionWrites = 0;
    // Each binding is a pair of functions, one to read and one to write. The menu reads its state
    // from the variables here, so the test can also change them from outside.
    SortMenu<Key> menu(
        {Key::name, Key::size}, keyTitle, {[&] { return key; }, [&](Key value) { key = value, ++keyWrites; }},
        {[&] { return ascending; }, [&](bool value) { ascending = value, ++directionWrites; }});
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Sort By: Size, descending"));
    EXPECT_EQ(menu.text(), QStringLiteral("Sort By"));
    EXPECT_EQ(menu.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(accessible(&menu)->text(QAccessible::Name), QStringLiteral("Sort By"));
    EXPECT_EQ(accessible(&menu)->text(QAccessible::Value), QStringLiteral("Size, descending"));

    menu.rebuildMenu();
    QList<QAction*> actions = menu.sortMenu()->actions();
    // The six entries are a titled separator, the two keys, a second separator and the two
    // directions. That puts the keys at 1 and 2 and the directions at 4 and 5, the positions used
    // in the rest of the test.
    ASSERT_EQ(actions.size(), 6);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Sort By"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Name"));
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Ascending"));
    EXPECT_FALSE(actions[4]->isChecked());
    EXPECT_TRUE(actions[5]->isChecked());

    // Choosing a key must leave the direction alone, and the tooltip must follow without a call to
    // `refresh`, since the menu made the change itself.
    actions[1]->trigger();
    EXPECT_EQ(key, Key::name);
    EXPECT_FALSE(ascending);
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Sort By: Name, descending"));
    menu.rebuildMenu();
    // The actions are fetched again after each rebuild and not kept from the earlier list, so the
    // entry triggered belongs to the current menu.
    menu.sortMenu()->actions()[4]->trigger();
    EXPECT_TRUE(ascending);
    EXPECT_EQ(key, Key::name);
    // Choosing what is current writes it again.
    menu.rebuildMenu();
    menu.sortMenu()->actions()[4]->trigger();
    // Both triggers of Ascending were written, though the second changed nothing. The key was
    // chosen once, so its count stays at 1.
    EXPECT_EQ(directionWrites, 2);
    EXPECT_EQ(keyWrites, 1);

    // A current key the menu does not offer is still named.
    key = Key::date;
    // The key was changed behind the menu's back, so the menu has to be told to read its bindings
    // again.
    menu.refresh();
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Sort By: Date, ascending"));
    EXPECT_EQ(accessible(&menu)->text(QAccessible::Value), QStringLiteral("Date, ascending"));
    menu.rebuildMenu();
    // With the date current neither key entry may be ticked, as falling back to the first one
    // would claim a sort order that is not in use.
    EXPECT_FALSE(menu.sortMenu()->actions()[1]->isChecked());
    EXPECT_FALSE(menu.sortMenu()->actions()[2]->isChecked());
}

TEST(Banners, AnUntitledActionReadsDismissAndALongTextStopsAtFourLines) {
    int ran = 0;
    Banner error(Banner::Kind::error, QStringLiteral("The local index could not be opened."), std::nullopt,
                 [&] { ++ran; });
    // An action without a title still gets a button, and `Dismiss` stands in for the title. The
    // notice further down has no action, so it must have no button at all.
    ASSERT_NE(error.actionButton(), nullptr);
    EXPECT_EQ(error.actionButton()->text(), QStringLiteral("Dismiss"));
    error.actionButton()->click();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(error.layout()->contentsMargins(), QMargins(24, 16, 24, 8));

    Banner titled(Banner::Kind::warning, QStringLiteral("Low space"), QStringLiteral("Review"), [] {});
    EXPECT_EQ(titled.actionButton()->text(), QStringLiteral("Review"));
    EXPECT_EQ(titled.layout()->contentsMargins(), QMargins(12, 8, 12, 8));

    QString longText;
    // Sixty repeats of 32 characters make 1,920, far more than four lines can hold at a width of
    // 420.
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("Some folders could not be read. ");
    Banner notice(Banner::Kind::info, longText);
    EXPECT_EQ(notice.actionButton(), nullptr);
    // The height is asked for at the width the banner will get. With a height from another width,
    // the wrapped text and its frame would not match.
    notice.resize(420, notice.heightForWidth(420));
    notice.show();
    std::vector<WrappedText::Line> lines = notice.textView()->lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines.back().text.endsWith(QChar(0x2026)));
    // The cut is for the eye alone: a screen reader still gets the full text, not the four lines
    // that end in an ellipsis.
    EXPECT_EQ(accessible(&notice)->text(QAccessible::Name), longText);
    test::Pictures::grab(notice, QStringLiteral("banner-long"));
}

TEST(Labels, ATextGivenTheWidthItAsksForStaysOnOneLine) {
    // Two digit settings, four styles and five texts make 40 combinations. Figures, commas and
    // slashes are included because their widths depend on the font's digits and on where a line
    // may break.
    for (bool equalDigits : {false, true})
        for (TextStyle style : {TextStyle::caption, TextStyle::callout, TextStyle::body, TextStyle::headline})
            for (const char* words : {"1 result", "2,007 results", "Showing the first 1,000 of 2,007",
                                      "/tmp/w54/idx-tree/index.sqlite", "29 Dec 2026, 06:22"}) {
                WrappedText text(QString::fromUtf8(words), Typography::font(style, equalDigits));
                SCOPED_TRACE(words);
                // The hint is in whole pixels while text widths are fractions. Were it rounded
                // down, a text of 80.4 would get 80 and push its last word onto a second line.
                text.resize(text.sizeHint());
                EXPECT_EQ(text.lines().size(), 1u);
                EXPECT_EQ(text.heightForWidth(text.sizeHint().width()), text.minimumSizeHint().height());
            }
}

TEST(Labels, AWordLongerThanALineBreaksAndAMegabyteOfItWrapsAsFastAsText) {
    const QFont font = Typography::font(TextStyle::callout);
    // A path without spaces breaks where it must; no break mark is ever shown.
    const QString path =
        QStringLiteral("/home/ann/") + QString(300, QLatin1Char('x')) + QStringLiteral("/end");
    // A limit of 0 means as many lines as the text needs. The 300 repeated letters offer no
    // natural break, so at 200 pixels the text has to be split inside the word.
    const std::vector<WrappedText::Line> lines = WrappedText::wrap(path, font, 200, 0);
    ASSERT_GT(lines.size(), 2u);
    QString joined;
    for (const WrappedText::Line& line : lines) {
        // Half a pixel of tolerance covers the rounding of fractional glyph widths.
        EXPECT_LE(line.width, 200.5);
        // U+200B is the zero width space, an invisible character that permits a break. Left in a
        // line it would change the text, so it must be absent here, and the joined lines must
        // equal the path character for character.
        EXPECT_FALSE(line.text.contains(QChar(0x200B)));
        joined += line.text;
    }
    EXPECT_EQ(joined, path);

    // A megabyte in one word: at most the lines asked for are laid out, the last cut.
    const QString huge(1'000'000, QLatin1Char('N'));
    // With a limit of two lines the work has to stop after them. Laying out the whole million
    // characters to show two lines would stall the interface.
    const std::vector<WrappedText::Line> two = WrappedText::wrap(huge, font, 300, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two.back().text.endsWith(QChar(0x2026)));
    EXPECT_LE(two.back().width, 300.5);
    // Without a limit every character is on some line.
    qsizetype characters = 0;
    for (const WrappedText::Line& line : WrappedText::wrap(huge, font, 300, 0))
        characters += line.text.size();
    // The line lengths add up to exactly 1,000,000, so nothing is dropped at a break and nothing
    // is added, such as a break mark or an ellipsis.
    EXPECT_EQ(characters, huge.size());
}

TEST(Labels, AnEmptyStateKeepsItsTitleAndMessageTogetherInATallRoom) {
    EmptyState state("trash", QStringLiteral("Cleanup"),
                     QStringLiteral("This page is not part of this build yet."));
    // The tall rooms matter most: a layout that shared out the spare height would pull the title
    // and the message apart at 600 and 900.
    for (int height : {200, 600, 900}) {
        SCOPED_TRACE(height);
        state.resize(600, height);
        state.show();
        QApplication::processEvents();
        QRect title = state.titleText()->geometry();
        QRect message = state.messageText()->geometry();
        // `QRect::bottom` is the last row inside the rectangle, hence the extra 1. A title from
        // 100 to 119 and a message starting at 132 give 132 - 119 - 1 = 12.
        EXPECT_EQ(message.top() - title.bottom() - 1, 12);
        // The group sits in the middle of the room.
        int above = title.top(), below = height - message.bottom() - 1;
        // The space above the title also holds the icon tile and the gap of 12 under it. With both
        // taken off, what is left above the group must match the space below it, within 2 pixels
        // for rounding.
        EXPECT_NEAR(above - EmptyState::tileSize - 12, below, 2);
    }
}

TEST(Cards, ACardThatDoesNotFillIsAsTallAsItsWrappedTextNeeds) {
    Surface surface;
    // The first argument is the padding on each side and the second says that the card does not
    // fill the height it is offered.
    auto* card = new Card(16, false);
    auto* words =
        new WrappedText(QStringLiteral("Scan the folder to see what uses space. Scanning reads file "
                                       "names, sizes and dates only and nothing leaves the computer."),
                        QFont(), TextColor::secondary());
    card->addWidget(words);
    surface.layout->addWidget(card);
    // The stretch takes up the rest of the 600 pixels. Without it the card would be the sole item
    // in the layout, and its height would say little about what it asks for.
    surface.layout->addStretch(1);
    surface.widget.resize(260, 600);
    surface.widget.show();
    QApplication::processEvents();
    // The need is measured at the width the layout really gave, because the number of lines
    // depends on it.
    int needed = words->heightForWidth(words->width());
    ASSERT_GT(needed, 2 * QFontMetrics(QFont()).height()) << "it wraps onto three lines or more";
    EXPECT_GE(words->height(), needed);
    // The upper bound is the text, the padding of 16 above and below, and 1 pixel for rounding. A
    // text needing 60 allows a card of at most 93.
    EXPECT_LE(card->height(), needed + 2 * 16 + 1) << "and no taller: the rest of the page stays below it";
}

TEST(Labels, APathGivesUpTheMiddleOfItsFoldersBeforeItsName) {
    const QFont font = Typography::font(TextStyle::caption);
    const QFontMetricsF metrics(font);
    const QString path = QStringLiteral("/home/ann/Projects/a folder with a long name/build/report-2024.pdf");
    const double full = metrics.horizontalAdvance(path);
    const double name = metrics.horizontalAdvance(QStringLiteral("report-2024.pdf"));
    // The widths shrink step by step: the whole path, half of it, barely enough for the file name
    // behind a shortened folder, and half the name. In the last the name itself has to be cut, so
    // it can no longer be kept.
    struct Case {
        double width;
        bool keepsName;
    } cases[] = {{full, true},
                 {full / 2, true},
                 {name + metrics.horizontalAdvance(QStringLiteral("/h\u2026/")) + 1, true},
                 {name / 2, false}};
    for (const Case& c : cases) {
        const QString shown = ElidedLine::elidedPath(path, metrics, c.width);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width + 0.5);
        // The slash is part of the check, so the name must appear whole and as a path component of
        // its own.
        EXPECT_EQ(shown.endsWith(QStringLiteral("/report-2024.pdf")), c.keepsName);
        EXPECT_TRUE(shown.startsWith(QLatin1Char('/')));
        if (c.width >= full)
            EXPECT_EQ(shown, path);
        else
            EXPECT_TRUE(shown.contains(QChar(0x2026)));
    }
    // A line set so draws it the same way.
    ElidedLine line(path, font, TextColor::secondary());
    line.setElidesAsPath(true);
    // The cast drops the fraction, so the expected text below is computed from the line's real
    // width. Using `full / 2` there could allow one character more.
    line.resize(static_cast<int>(full / 2), 20);
    EXPECT_EQ(line.shownText(), ElidedLine::elidedPath(path, metrics, line.width()));
    EXPECT_TRUE(
        ElidedLine::elidedPath(QStringLiteral("no-slashes-at-all"), metrics, 20).contains(QChar(0x2026)));
}

TEST(CheckBoxes, TheBoxReadsAgainstTheCardInBothAppearances) {
    test::DesktopScope desktop;
    // The strongest contrast a state's box makes against the card it is drawn on, and its
    // mark against the accent fill when ticked.
    auto strongest = [](Qt::CheckState state, QColor against, std::optional<QColor> only = std::nullopt) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::card.color());
        {
            // The inner block ends the painter before the image is read, so the drawing is
            // finished by then.
            QPainter painter(&image);
            CheckIndicator::paint(painter, QRectF(12, 12, 24, 24), state);
        }
        // A contrast ratio can't be below 1, which is what two equal colours give, so a picture
        // with nothing drawn on it stays at 1 and fails.
        double best = 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (!only || test::near(c, *only, 40))
                    best = std::max(best, colorContrast(c, against));
            }
        return best;
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark)
            desktop.dark();
        else
            desktop.light();
        EXPECT_GE(strongest(Qt::Unchecked, Theme::card.color()), 4.5);
        EXPECT_GE(strongest(Qt::Checked, Theme::card.color()), 4.5);
        EXPECT_GE(strongest(Qt::Checked, Theme::accent.color(),
                            PrimaryButtonStyle::labelColor(Theme::accent).color()),
                  4.5)
            << "the mark on the fill";
        // The application's style draws the same indicators for Qt's own buttons.
        QCheckBox box(QStringLiteral("Allow"));
        QRadioButton radio(QStringLiteral("Home"));
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{&box, &radio})
            for (bool on : {false, true}) {
                SCOPED_TRACE(button->text().toStdString() + (on ? " on" : " off"));
                button->setChecked(on);
                button->resize(button->sizeHint());
                const QImage drawn = button->grab().toImage();
                // The measurement is limited to the indicator. The button's text is strong ink too
                // and would otherwise satisfy the check even with an invisible box.
                QRect indicator = test::indicatorArea(*button, *button);
                EXPECT_GE(test::strongestContrast(drawn, indicator, button->palette().window().color()), 4.5);
            }
    }
}

TEST(CheckBoxes, TheRadioCircleReadsAgainstTheCardInBothAppearances) {
    test::DesktopScope desktop;
    // Draws a circle of 24 pixels on a card of 48, leaving 12 on each side for its outline, and
    // returns the strongest contrast against the given colour.
    auto strongest = [](bool checked, QColor against) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::card.color());
        {
            QPainter painter(&image);
            CheckIndicator::paintRadio(painter, QRectF(12, 12, 24, 24), checked);
        }
        return test::strongestContrast(image, image.rect(), against);
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? desktop.dark() : desktop.light();
        EXPECT_GE(strongest(false, Theme::card.color()), 4.5);
        // The filled circle is a shape and not text, so 3:1 against the card is enough for it,
        // while the empty circle is held to 4.5.
        EXPECT_GE(strongest(true, Theme::card.color()), 3.0);
        EXPECT_GE(strongest(true, Theme::accent.color()), 4.5) << "the dot on the fill";
    }
}

TEST(Labels, ASectionLabelIsAnUpperCaseHeading) {
    SectionLabel label(QStringLiteral("Largest folders"));
    // The capitals are in the text itself and not just in the font, so assistive technologies read
    // the same words that are shown.
    EXPECT_EQ(label.shownTitle(), QStringLiteral("LARGEST FOLDERS"));
    EXPECT_FALSE(label.trailing());
    EXPECT_EQ(accessible(&label)->role(), QAccessible::Heading);
    EXPECT_EQ(accessible(&label)->text(QAccessible::Name), QStringLiteral("LARGEST FOLDERS"));
    label.setTrailing(QStringLiteral("12.4 GB"));
    // The trailing figure is joined to the heading's name after a comma, so it is announced with
    // the heading even though it is set later.
    EXPECT_EQ(accessible(&label)->text(QAccessible::Name), QStringLiteral("LARGEST FOLDERS, 12.4 GB"));
}

TEST(Labels, DecorationsAreHiddenFromAssistiveTechnologies) {
    IconTile tile("folder.fill", Theme::series[2], 52);
    EXPECT_EQ(tile.size(), QSize(52, 52));
    // For a tile of 52 the symbol is 0.45 of the side, 52 × 0.45 = 23.4, and the corner radius is
    // 0.28 of it, 14.56.
    EXPECT_DOUBLE_EQ(IconTile::symbolPointSize(52), 23.4);
    EXPECT_DOUBLE_EQ(IconTile::cornerRadius(52), 14.56);
    EXPECT_TRUE(accessible(&tile)->state().invisible);
}

// The identifiers, titles and colours stay fixed and just the byte counts vary, so two calls
// describe the same segments with new figures. The tests below depend on that to tell an update
// from a change of segments.
std::vector<StackSegment> segments(int64_t a, int64_t b, int64_t c) {
    return {{"a", "Video", a, Theme::series[4], false},
            {"b", "Audio", b, Theme::series[6], false},
            {"c", "Images", c, Theme::series[2], false}};
}

TEST(StackedBars, TheLegendPinsAndAChangeOfTheVisibleSegmentsClearsThePin) {
    test::DesktopScope desktop;
    // Opacities change at once with reduced motion, so they can be read right after a click
    // without waiting for an animation.
    desktop.reduceMotion(true);
    // The last argument turns the legend on. The legend's buttons are what a user clicks to pin a
    // segment.
    StackedBar bar(segments(500, 300, 200), 1000, ByteUnitStyle::decimal, 12, true);
    bar.resize(400, 80);
    bar.show();
    std::vector<QAbstractButton*> items = bar.legendItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->toolTip(), QStringLiteral("Keep this category highlighted"));
    items[1]->click();
    EXPECT_EQ(bar.state().pinned(), QStringLiteral("b"));
    // The items are fetched again after the click and after each change of segments, so the checks
    // do not depend on the earlier buttons still being in use.
    items = bar.legendItems();
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_EQ(items[1]->toolTip(), QStringLiteral("Clear highlight"));
    EXPECT_EQ(bar.opacityOf("a"), StackedBar::dimmedOpacity);
    EXPECT_EQ(bar.opacityOf("b"), 1.0);
    // The bar speaks through its legend.
    EXPECT_TRUE(accessible(bar.bar())->state().invisible);

    // New figures for the same segments keep the pin.
    bar.setSegments(segments(600, 300, 100), 1000);
    EXPECT_EQ(bar.state().pinned(), QStringLiteral("b"));
    EXPECT_TRUE(bar.legendItems()[1]->isChecked());
    // A segment dropping to 0 bytes changes the visible ones: the pin goes.
    bar.setSegments(segments(600, 0, 100), 1000);
    EXPECT_FALSE(bar.state().pinned());
    EXPECT_EQ(bar.legendItems().size(), 2u);
    EXPECT_EQ(bar.opacityOf("a"), 1.0);
}

TEST(StackedBars, WithoutALegendTheBarHasTooltipsButNoHighlight) {
    StackedBar bar(segments(500, 300, 200), 1000, ByteUnitStyle::decimal, 12, false);
    bar.show();
    // Both calls are made directly, as no legend item exists to click. They must have no effect,
    // since a highlight could not be cleared without a legend.
    bar.hover("a", true);
    bar.toggle("b");
    EXPECT_FALSE(bar.state().active());
    EXPECT_TRUE(bar.legendItems().empty());
    // The roles swap when the legend is absent: the bar must now be visible to assistive
    // technologies and list its segments itself.
    EXPECT_FALSE(accessible(bar.bar())->state().invisible);
    EXPECT_EQ(accessible(bar.bar())->text(QAccessible::Name),
              QStringLiteral("Video 500 bytes, Audio 300 bytes, Images 200 bytes"));

    // With a total of 0 there are no shares to work out. The bar must cope with that and offer
    // neither legend items nor a name.
    StackedBar empty(segments(0, 0, 0), 0, ByteUnitStyle::decimal, 12, true);
    EXPECT_TRUE(empty.legendItems().empty());
    EXPECT_EQ(accessible(empty.bar())->text(QAccessible::Name), QString());
}

TEST(StackedBars, ADimmedSegmentIsDrawnAtFortyPercent) {
    test::DesktopScope desktop;
    desktop.light();
    desktop.reduceMotion(true);
    Surface surface;
    auto* bar = new StackedBar(segments(500, 300, 200), 1000, ByteUnitStyle::decimal, 12, true);
    surface.layout->addWidget(bar);
    surface.widget.resize(420, 90);
    surface.widget.show();
    // Pinning c dims the other two, so one picture holds both a dimmed and a full segment.
    bar->toggle("c");
    QImage picture = surface.grab(QStringLiteral("stacked-pinned"));
    // Segment a has 500 of 1,000 bytes and takes the left half, so a quarter of the width falls in
    // its middle, well away from the borders between segments.
    QPoint a = bar->bar()->mapTo(&surface.widget, QPoint(bar->bar()->width() / 4, 6));
    EXPECT_TRUE(test::near(test::pixel(picture, a.x(), a.y()),
                           test::blend(Theme::series[4].resolve(false), 0.4, Qt::white)));
    // Segment c has the last fifth, about 80 of 400 pixels, so a point 20 from the right end is
    // inside it and clear of the rounded end.
    QPoint c = bar->bar()->mapTo(&surface.widget, QPoint(bar->bar()->width() - 20, 6));
    EXPECT_TRUE(test::near(test::pixel(picture, c.x(), c.y()), Theme::series[2].resolve(false)));
}

// One row of the table: the model's activity, whether a scan is shown and whether a folder is
// selected, followed by the text, tooltip and enabled state the button must then have.
struct ScanButtonCase {
    AppModel::Activity activity;
    bool session;
    bool target;
    QString text;
    QString toolTip;
    bool enabled;
};

TEST(ScanButtons, EachActivityWithAndWithoutAShownScan) {
    using enum AppModel::Activity;
    // While idle, the target alone decides whether the button is enabled, and a shown scan just
    // turns the tooltip into `Scan again`. While scanning the button stops the scan. Once
    // cancelling it keeps that text but is disabled.
    const ScanButtonCase cases[] = {
        {idle, false, false, "Scan", "Scan (Ctrl+R)", false},
        {idle, false, true, "Scan", "Scan (Ctrl+R)", true},
        {idle, true, true, "Scan", "Scan again (Ctrl+R)", true},
        {idle, true, false, "Scan", "Scan again (Ctrl+R)", false},
        {scanning, false, true, "Stop", "Stop scanning (Ctrl+.)", true},
        {scanning, true, true, "Stop", "Stop scanning (Ctrl+.)", true},
        {cancelling, false, true, "Stop", "Stop scanning (Ctrl+.)", false},
        {cancelling, true, true, "Stop", "Stop scanning (Ctrl+.)", false},
    };
    for (const ScanButtonCase& c : cases) {
        SCOPED_TRACE(c.toolTip.toStdString() + (c.session ? " shown" : "") + (c.target ? " target" : ""));
        test::AppModelFixture fixture;
        auto model = fixture.make();
        // The button is made before the model gets its index, selection, session and activity, so
        // it has to follow the model's changes. Reading the model once at construction would fail
        // most rows.
        ScanToolbarButton button(*model);
        model->setIndex(std::make_shared<test::FakeStorageIndex>());
        if (c.target)
            model->setSelection(ScanTarget::folder(RawPath("/home/tester/Projects")));
        if (c.session)
            model->setSession(ScanSession{});
        model->setActivity(c.activity);
        EXPECT_EQ(button.text(), c.text);
        EXPECT_EQ(button.toolTip(), c.toolTip);
        EXPECT_EQ(button.isEnabled(), c.enabled);
    }
}

TEST(ScanButtons, StopAsksTheScanToStop) {
    test::AppModelFixture fixture;
    auto model = fixture.make();
    ScanToolbarButton button(*model);
    // The activity is set by hand and no scan really runs. The model therefore stays at
    // cancelling, where a real scan would end and move it on, and that state can be checked at
    // leisure.
    model->setActivity(AppModel::Activity::scanning);
    button.click();
    EXPECT_EQ(model->activity(), AppModel::Activity::cancelling);
    EXPECT_EQ(button.text(), QStringLiteral("Stop"));
    // The button is disabled as soon as the stop is requested, so a second click can't ask again
    // while the scan winds down.
    EXPECT_FALSE(button.isEnabled());
}

TEST(SegmentButtons, TheChosenSegmentStandsOutAndEveryTitleReadsInBothAppearances) {
    test::DesktopScope desktop;
    // The same pair of buttons is kept through both appearances, so a colour fixed at construction
    // would fail in the dark pass.
    for (bool framed : {true, false}) {
        QWidget row;
        row.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(0);
        auto* chosen = new SegmentButton(QStringLiteral("Biggest files"), &row, framed);
        auto* other = new SegmentButton(QStringLiteral("In this folder"), &row, framed);
        layout->addWidget(chosen);
        layout->addWidget(other);
        chosen->setChecked(true);
        for (bool dark : {false, true}) {
            SCOPED_TRACE(std::string(framed ? "framed " : "on a frame ") + (dark ? "dark" : "light"));
            dark ? desktop.dark() : desktop.light();
            QPalette palette = Theme::palette(dark);
            // The segments sit on a card in use, so the row's window colour is set to the card's.
            // An unchosen segment that lets the ground through is then measured against the right
            // colour.
            palette.setColor(QPalette::Window, Theme::card.resolve(dark));
            row.setPalette(palette);
            row.resize(row.sizeHint());
            const QImage picture = row.grab().toImage();
            // Beside the title, on each segment's fill.
            auto fillOf = [&](QWidget* segment) {
                // The point is 6 pixels from the segment's left edge, past its border and before
                // its title.
                const QPoint at = segment->mapTo(&row, QPoint(6, segment->height() / 2));
                return test::pixel(picture, at.x(), at.y());
            };
            const QColor chosenFill = fillOf(chosen);
            const QColor otherFill = fillOf(other);
            EXPECT_TRUE(test::near(chosenFill, Theme::accent.resolve(dark), 8))
                << chosenFill.name().toStdString();
            // `lightness` runs from 0 to 255. A gap of over 60 makes the chosen segment stand out
            // by brightness as well, so it does not depend on telling hues apart.
            EXPECT_GT(std::abs(chosenFill.lightness() - otherFill.lightness()), 60)
                << chosenFill.name().toStdString() << " against " << otherFill.name().toStdString();
            // The darkest or lightest ink of each title against its own fill.
            auto titleContrast = [&](QWidget* segment, QColor fill) {
                const QRect box(segment->mapTo(&row, QPoint(0, 0)), segment->size());
                double best = 1;
                // The scan leaves out 8 pixels at the left and right, so that the side borders and
                // the neighbouring segment's contrasting fill are not taken for the title.
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left() + 8; x <= box.right() - 8; ++x)
                        best = std::max(best, colorContrast(picture.pixelColor(x, y), fill));
                return best;
            };
            EXPECT_GE(titleContrast(chosen, chosenFill), 4.5);
            EXPECT_GE(titleContrast(other, otherFill), 4.5);
        }
    }
}

} // namespace
} // namespace brevanto
