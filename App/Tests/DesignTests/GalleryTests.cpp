// Every component side by side in both appearances, saved for a person to look at, with
// the check that each keeps the room it asks for (nothing drawn clipped).

#include "Design/Banner.h"
#include "Design/ByteRange.h"
#include "Design/CapacityBar.h"
#include "Design/Card.h"
#include "Design/DiskRing.h"
#include "Design/Duration.h"
#include "Design/EmptyState.h"
#include "Design/IconTile.h"
#include "Design/Metric.h"
#include "Design/Pill.h"
#include "Design/RowButton.h"
#include "Design/ScanToolbarButton.h"
#include "Design/SectionLabel.h"
#include "Design/SizeBar.h"
#include "Design/SkeletonRow.h"
#include "Design/SortMenu.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "TestSupport/AppModelFixture.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// The new line is put into `column` before it is returned, so the column's layout owns it and the
// caller has nothing to delete. Widgets added to it later become children of the window, because
// `left` and `right` already hang in the window's layout by the time this is called.
QHBoxLayout* row(QVBoxLayout* column, int spacing = 12) {
    auto* line = new QHBoxLayout();
    line->setSpacing(spacing);
    column->addLayout(line);
    return line;
}

TEST(Gallery, EveryComponentInBothAppearances) {
    // A pass builds the whole window anew. Some colours, such as the one put in the palette below,
    // are read once while building, so switching the appearance of a finished window would not
    // show everything correctly.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Declared ahead of the window, so it is destroyed after it: the widgets are built, drawn
        // and torn down under one appearance, and only then do the default settings come back.
        test::DesktopScope desktop;
        dark ? desktop.dark() : desktop.light();
        // This has to follow the choice of appearance. `dark()` and `light()` replace all the
        // values with a set that names only the colour scheme, whereas `reduceMotion` copies the
        // current values and changes one of them. In the other order the motion setting would be
        // lost.
        desktop.reduceMotion(true); // the picture shows the settled state

        test::AppModelFixture fixture;
        // The model is declared before the window, so it outlives the toolbar button that is
        // handed a reference to it further down.
        auto model = fixture.make();
        model->setIndex(std::make_shared<test::FakeStorageIndex>());
        model->setSelection(ScanTarget::folder(RawPath("/home/tester")));

        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        // The palette stores the plain colour that `color()` gives at this moment, so it must be
        // read after the desktop scope has set the appearance.
        palette.setColor(QPalette::Window, Theme::canvas.color());
        window.setPalette(palette);
        auto* columns = new QHBoxLayout(&window);
        columns->setContentsMargins(16, 16, 16, 16);
        columns->setSpacing(16);
        auto* left = new QVBoxLayout();
        auto* right = new QVBoxLayout();
        left->setSpacing(12);
        right->setSpacing(12);
        // Both columns have a stretch of 1 and so share the width evenly. They are attached to the
        // window's layout here, before they are filled, which gives the widgets their parent as
        // they are added.
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);

        // Pills and tiles.
        auto* pills = row(left, 6);
        pills->addWidget(new Pill("Safe to clean", std::string("checkmark.circle"), Pill::Tone::safe));
        pills->addWidget(new Pill("Low space", std::string("exclamationmark.triangle"), Pill::Tone::caution));
        pills->addWidget(new Pill("Protected", std::string("lock"), Pill::Tone::neutral));
        pills->addWidget(new Pill("Review first", std::nullopt, Pill::Tone::accent));
        pills->addWidget(new Pill("Full", std::nullopt, Pill::Tone::danger));
        pills->addStretch(1);
        auto* tiles = row(left);
        tiles->addWidget(new IconTile("folder.fill", Theme::series[2], 52));
        tiles->addWidget(new IconTile("trash", Theme::series[7], 36));
        tiles->addWidget(new IconTile("arrow.down.circle", Theme::series[0], 28));
        tiles->addWidget(new SymbolImage("internaldrive", 40, TextColor::role(Theme::accent)));
        tiles->addStretch(1);

        // Buttons: enabled, disabled, hovered.
        auto* buttons = row(left, 8);
        auto* review = new StyledButton("Review 3 Items…", PrimaryButtonStyle{false, Theme::accent});
        auto* add = new StyledButton("Add to Cleanup", "plus.circle", PrimaryButtonStyle{false, Theme::ink});
        auto* reveal = new StyledButton("Reveal", "folder", SecondaryButtonStyle{});
        auto* off = new StyledButton("Disabled", PrimaryButtonStyle{});
        auto* offSecondary = new StyledButton("Disabled", SecondaryButtonStyle{});
        off->setEnabled(false);
        offSecondary->setEnabled(false);
        for (auto* button : {review, add, reveal, off, offSecondary})
            buttons->addWidget(button);
        buttons->addStretch(1);
        // Added to the column itself and not to a row, so no neighbour or stretch takes width from
        // it.
        left->addWidget(new StyledButton("Add 12 Items to Cleanup", PrimaryButtonStyle{true, Theme::ink}));

        // Rows.
        auto* rows = new Card(6, false);
        // The rows are remembered because two of them are put in a special state later: the one at
        // index 2, "Trash", is disabled, and the one at index 0, "Downloads", is sent a hover
        // event once the window is up.
        std::vector<RowButton*> rowButtons;
        for (auto [symbol, title, size] :
             {std::tuple{"arrow.down.circle", "Downloads", "4.20 GB"},
              std::tuple{"tray.full", "Caches & logs", "1.31 GB"}, std::tuple{"trash", "Trash", "860 MB"}}) {
            auto* entry = new RowButton();
            entry->content()->setContentsMargins(8, 6, 8, 6);
            entry->content()->setSpacing(8);
            entry->addWidget(new SymbolImage(symbol, 18, TextColor::secondary()));
            entry->addWidget(new WrappedText(title, Typography::font(TextStyle::callout)), 1);
            entry->addWidget(
                new WrappedText(size, Typography::font(TextStyle::callout, true), TextColor::secondary()));
            rows->addWidget(entry);
            rowButtons.push_back(entry);
        }
        rowButtons[2]->setEnabled(false);
        left->addWidget(rows);

        // A card of figures.
        auto* figures = new Card(16, false);
        figures->addWidget(new SectionLabel("Largest folders", QStringLiteral("12.4 GB")));
        figures->addWidget(new StatRow("Logical size", "11.92 GB"));
        figures->addWidget(new StatRow("Could be freed",
                                       QString::fromStdString(ByteFormatting::range(
                                           2'000'000'000, 3'100'000'000, ByteUnitStyle::decimal)),
                                       Theme::safe));
        // A long value without a single space to break at, in a column of about half the window.
        // It is the hard case for the search for elided lines at the end of the test.
        figures->addWidget(
            new StatRow("Where", "/home/tester/Projects/brevanto/build/a/rather/long/path/name"));
        figures->addWidget(new SizeBar(0.62, Theme::series[0], 6));
        // A share close to nothing: on a bar 500 pixels wide, 0.001 comes to half a pixel. The
        // picture shows what the bar makes of it next to the ordinary 0.62 above.
        figures->addWidget(new SizeBar(0.001, Theme::series[1], 6));
        // 95 of 100 is 0.95 and lies above the 0.9 passed as the last argument; the second bar's
        // 40 of 100 is 0.40 and lies below it. The picture so has a bar on either side of that
        // value.
        auto* capacity = new CapacityBar(95, 100, 0.9);
        capacity->setFixedHeight(6);
        figures->addWidget(capacity);
        auto* capacityOk = new CapacityBar(40, 100, 0.9);
        capacityOk->setFixedHeight(6);
        figures->addWidget(capacityOk);
        left->addWidget(figures);

        auto* metrics = row(left, 24);
        metrics->addWidget(new Metric("Files", "1,204,332"));
        metrics->addWidget(new Metric("Folders", "88,210"));
        metrics->addWidget(new Metric("Not read", "12", QStringLiteral("3 folders")));
        // 3723.5 seconds are 1 hour, 2 minutes and 3.5 seconds, so several units are involved. The
        // locale is named so that the text does not follow the machine's own.
        metrics->addWidget(new Metric("Duration", Duration::shortDescription(3723.5, "en_US")));
        metrics->addStretch(1);
        left->addStretch(1);

        // Right column: rings, toolbar controls, banners, empty state, skeletons.
        auto* rings = row(right);
        // The first ring has neither a used nor a total figure, the state before anything is
        // known. The others step through 40, 88 and 97 of 100, and the last is also larger and
        // thicker.
        rings->addWidget(new DiskRing(std::nullopt, std::nullopt, 72, 8));
        rings->addWidget(new DiskRing(40, 100, 72, 8));
        rings->addWidget(new DiskRing(88, 100, 72, 8));
        rings->addWidget(new DiskRing(97, 100, 96, 10));
        rings->addStretch(1);

        enum class Key { name, size };
        Key key = Key::size;
        bool ascending = false;
        auto* tools = row(right, 8);
        tools->addWidget(new ScanToolbarButton(*model));
        // The menu is given its state as pairs of functions: the first of a pair reads the local
        // variable, the second writes it. The captures are by reference, so a choice made in the
        // menu would land in `key` or `ascending`.
        tools->addWidget(new SortMenu<Key>(
            {Key::name, Key::size},
            [](const Key& k) { return k == Key::name ? QStringLiteral("Name") : QStringLiteral("Size"); },
            {[&] { return key; }, [&](Key k) { key = k; }},
            {[&] { return ascending; }, [&](bool a) { ascending = a; }}));
        tools->addStretch(1);

        // The three banners differ in their parts as well as in kind: this one has a titled
        // action, the warning has no action, and the error has a callback without a title.
        auto* info = new Banner(Banner::Kind::info,
                                "The scan on screen was made before the cleanup. Scan again to see "
                                "the change.",
                                QStringLiteral("Scan Again"), [] {});
        auto* warning = new Banner(Banner::Kind::warning, "Only 3.2 GB are free on the startup disk.");
        auto* error =
            new Banner(Banner::Kind::error,
                       "The local index could not be opened (disk I/O error). Reset it in Settings to "
                       "continue.",
                       std::nullopt, [] {});
        for (auto* banner : {info, warning, error})
            right->addWidget(banner);

        auto* actions = new StyledButton("Scan Home", "arrow.clockwise", PrimaryButtonStyle{});
        auto* empty =
            new EmptyState("chart.bar.doc.horizontal", "Not scanned yet",
                           "Scan your home folder to see what takes up its space. Nothing is changed while "
                           "Brevanto scans.",
                           actions);
        auto* emptyCard = new Card(0, false);
        emptyCard->addWidget(empty);
        right->addWidget(emptyCard);
        right->addWidget(new SkeletonRow());
        right->addWidget(new SkeletonRow());
        right->addStretch(1);

        window.resize(1180, 760);
        window.show();
        // The checks below need a shown window. Until then the children are not visible, and the
        // size loop, which skips invisible widgets, would pass without having looked at one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Hovering is simulated, so the picture does not depend on where a pointer is. `sendEvent`
        // delivers at once and does not take ownership, so one event on the stack serves both
        // widgets and its effect is in place before the grab.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(rowButtons[0], &enter);
        QApplication::sendEvent(reveal, &enter);
        // The picture is taken before the sizes are checked, so a failing check still leaves one
        // to look at. The two names keep the second pass from overwriting the first.
        QImage picture = test::Pictures::grab(window, dark ? QStringLiteral("gallery-dark")
                                                           : QStringLiteral("gallery-light"));
        EXPECT_FALSE(picture.isNull());

        // Nothing got less room than it asked for, nor any text cut short.
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            // Only widgets with a fixed horizontal policy promise to be exactly as wide as their
            // hint; the layout may squeeze or stretch the others. Hidden ones may not have been
            // laid out.
            if (!widget->isVisible() || widget->sizePolicy().horizontalPolicy() != QSizePolicy::Fixed)
                continue;
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->metaObject()->className();
            EXPECT_GE(widget->height(), widget->sizeHint().height()) << widget->metaObject()->className();
        }
        // U+2026 is the ellipsis that marks an elided line. The check cannot tell it from one in
        // the original text, so a sample shown in a `WrappedText` must not contain the character
        // itself.
        for (auto* wrapped : window.findChildren<WrappedText*>())
            for (const WrappedText::Line& line : wrapped->lines())
                EXPECT_FALSE(line.text.contains(QChar(0x2026))) << wrapped->text().toStdString();
    }
}

} // namespace
} // namespace brevanto
