// The symbol table: every name the application uses draws, in the colour it is given,
// and the names other modules hand to the views are in it.

#include "Design/Icons.h"
#include "Design/Theme.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "StorageDomain/SystemDataModels.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

/// Every symbol name the pages and the core name, each once.
constexpr std::string_view usedNames[] = {
    "app",
    "app.badge",
    "app.dashed",
    "applescript",
    "archivebox",
    "arrow.clockwise",
    "arrow.down.circle",
    "arrow.down.doc",
    "arrow.right",
    "arrow.right.circle",
    "arrow.triangle.2.circlepath",
    "arrow.turn.left.up",
    "arrow.turn.up.right",
    "arrow.up.arrow.down",
    "arrow.uturn.backward.circle",
    "arrow.uturn.left.circle",
    "bag",
    "battery.75percent",
    "bolt.circle",
    "calendar",
    "calendar.badge.clock",
    "camera.on.rectangle",
    "chart.bar.doc.horizontal",
    "chart.bar.xaxis",
    "chart.line.uptrend.xyaxis",
    "chart.pie",
    "chart.xyaxis.line",
    "checklist",
    "checkmark.circle",
    "checkmark.circle.fill",
    "checkmark.seal",
    "checkmark.square.fill",
    "chevron.compact.right",
    "chevron.left",
    "chevron.left.forwardslash.chevron.right",
    "chevron.right",
    "circle",
    "circle.circle",
    "circle.dashed",
    "circle.fill",
    "circle.grid.3x3",
    "clock",
    "clock.arrow.circlepath",
    "cpu",
    "doc",
    "doc.badge.clock",
    "doc.badge.ellipsis",
    "doc.fill",
    "doc.magnifyingglass",
    "doc.on.doc",
    "doc.text",
    "doc.text.magnifyingglass",
    "ellipsis.circle",
    "envelope",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "externaldrive",
    "externaldrive.connected.to.line.below",
    "eye",
    "film",
    "folder",
    "folder.badge.gearshape",
    "folder.fill",
    "gearshape",
    "gearshape.2",
    "hammer",
    "hand.raised",
    "house",
    "icloud",
    "icloud.slash",
    "info.circle",
    "info.circle.fill",
    "internaldrive",
    "iphone",
    "line.3.horizontal.decrease.circle",
    "line.3.horizontal.decrease.circle.fill",
    "list.bullet",
    "list.bullet.rectangle",
    "list.bullet.rectangle.portrait",
    "lock",
    "lock.circle",
    "lock.fill",
    "lock.open",
    "lock.shield",
    "macwindow",
    "magnifyingglass",
    "magnifyingglass.circle",
    "memorychip",
    "minus.circle",
    "minus.square.fill",
    "network",
    "opticaldiscdrive",
    "pause.circle",
    "person.crop.square",
    "photo",
    "plus.circle",
    "point.3.connected.trianglepath.dotted",
    "questionmark.circle",
    "questionmark.square",
    "questionmark.square.dashed",
    "rectangle.grid.2x2",
    "rectangle.split.3x1",
    "ruler",
    "scope",
    "server.rack",
    "shippingbox",
    "sidebar.right",
    "slider.horizontal.3",
    "sparkle.magnifyingglass",
    "sparkles",
    "speedometer",
    "square",
    "square.3.layers.3d",
    "square.and.pencil",
    "square.dashed",
    "square.grid.2x2",
    "square.grid.3x3.square",
    "square.on.square",
    "square.split.2x1",
    "square.stack.3d.up",
    "stop.circle",
    "stop.fill",
    "tablecells",
    "terminal",
    "thermometer.medium",
    "trash",
    "trash.slash",
    "tray",
    "tray.and.arrow.down",
    "tray.full",
    "waveform",
    "waveform.path.ecg",
    "wifi.slash",
    "wrench.and.screwdriver",
    "xmark",
    "xmark.circle.fill",
    "xmark.octagon",
    "xmark.octagon.fill",
};

// The list above is kept by hand, so a name newly used by a page is covered only once it is added
// there. `EXPECT` lets the loop go on, and one run reports all the missing names.
TEST(Icons, EveryUsedNameIsInTheTable) {
    for (std::string_view name : usedNames)
        EXPECT_NE(Icons::find(name), nullptr) << name;
}

TEST(Icons, TheSystemDataCategoriesSymbolsAreInTheTable) {
    // The categories come from the enum's own name table, so one added to that table is checked
    // here without a change to this test.
    for (const auto& [category, raw] : EnumNames<SystemDataCategory>::values)
        EXPECT_NE(Icons::find(symbol(category)), nullptr) << raw << " " << symbol(category);
}

TEST(Icons, FillNamesTakeTheFillWeightAndNoOtherDoes) {
    for (const Icons::Entry& entry : Icons::table()) {
        bool fillName = entry.symbol.ends_with(".fill");
        // Comparing two truth values makes the rule hold both ways: "lock.fill" without the fill
        // weight fails, and so does "lock" with it. The suffix has to end the name; ".fill" in the
        // middle does not count.
        EXPECT_EQ(entry.weight == Icons::Weight::fill, fillName) << entry.symbol;
        // An entry can be well formed and still point at a drawing that was not built into the
        // executable, which the lookup by name would not notice.
        EXPECT_TRUE(QFile::exists(Icons::resourcePath(entry))) << entry.symbol;
    }
}

// Symbols are drawn twice: alone on a transparent image, whose pixels are measured, and on a
// labelled sheet that is saved for a person to look at.
TEST(Icons, EveryKeyDrawsInItsTint) {
    test::DesktopScope desktop;
    const QColor tint(0x2D, 0x3A, 0x8C);
    const int columns = 6;
    const int cell = 140;
    const auto table = Icons::table();
    // Rounds up so that a last, partly filled row gets its place: 13 entries in 6 columns give (13
    // + 5) / 6 = 3 rows, where plain division would give 2.
    int rows = static_cast<int>((table.size() + columns - 1) / columns);
    QImage sheet(columns * cell, rows * 48, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    for (size_t i = 0; i < table.size(); ++i) {
        const Icons::Entry& entry = table[i];
        QImage image = Icons::pixmap(entry.symbol, 24, tint, 2.0).toImage();
        int covered = 0;
        bool tinted = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor color = image.pixelColor(x, y);
                // Only fully opaque pixels are compared. On a smoothed edge the stored colour is
                // scaled by its alpha and rounded, so it does not come back exactly: red 45 at
                // alpha 64 is stored as 11 and read back as 44.
                if (color.alpha() == 255) {
                    ++covered;
                    tinted = tinted && color.rgb() == tint.rgb();
                }
            }
        // `tinted` starts out true and stays so if no pixel is opaque, so the tint check alone
        // would accept an empty image. This count rules that out.
        EXPECT_GT(covered, 20) << entry.symbol;
        EXPECT_TRUE(tinted) << entry.symbol;

        // Entries fill the sheet row by row. Entry 8 is in column 8 % 6 = 2 and row 8 / 6 = 1, so
        // its cell starts at x = 280, y = 48.
        int x = static_cast<int>(i % columns) * cell, y = static_cast<int>(i / columns) * 48;
        Icons::paint(painter, QRectF(x + 4, y + 4, 24, 24), entry.symbol, tint);
        // The length is passed along because a `string_view` need not end in a null character.
        painter.drawText(QPointF(x + 4, y + 42), QString::fromUtf8(entry.symbol.data(), entry.symbol.size()));
    }
    // Painting is finished before the sheet is read for saving.
    painter.end();
    test::Pictures::save(sheet, QStringLiteral("icons"));
}

TEST(Icons, ATurnedSymbolStillDraws) {
    // A disclosure's chevron is turned a quarter when open; a half turn and a slight one
    // besides.
    for (double degrees : {90.0, 180.0, 30.0}) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The three steps turn the drawing about (24, 24), the middle of both the image and the
        // symbol's square. Turned about the origin instead, a half turn would take the square from
        // 12..36 to -36..-12, wholly outside the image.
        painter.translate(24, 24);
        painter.rotate(degrees);
        painter.translate(-24, -24);
        Icons::paint(painter, QRectF(12, 12, 24, 24), "chevron.right", Qt::black);
        painter.end();
        int covered = 0;
        // Half covered is enough here, unlike in the tint test: at 30 degrees the edges of a thin
        // stroke fall between pixels, and few may be fully opaque.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        EXPECT_GT(covered, 20) << degrees;
    }
}

// An empty pixmap passes as well as a transparent one, since the loops then have no pixel to
// visit. What must not happen is that a substitute is drawn.
TEST(Icons, AnUnknownNamePaintsNothing) {
    QImage image = Icons::pixmap("no.such.symbol", 16, Qt::black).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(image.pixelColor(x, y).alpha(), 0);
}

/// The colour of the fully covered pixels of `image`, which a tinted symbol draws in one
/// colour; invalid when none is covered.
QColor coveredColour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor color = image.pixelColor(x, y); color.alpha() == 255)
                return color;
    return {};
}

TEST(Icons, AnIconForQtsControlsTakesTheColourOfTheAppearanceWhenDrawn) {
    test::DesktopScope desktop;
    desktop.dark();
    // The icon is given a colour role, not a finished colour, and the same object is used across
    // the switch below. It therefore has to look the colour up when it is asked for a pixmap.
    QIcon icon = Icons::icon("circle.fill", 16, TextColor::role(Theme::accent));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(16, 16)) << "never larger than it was made";
    EXPECT_EQ(icon.actualSize(QSize(12, 12)), QSize(12, 12));
    EXPECT_EQ(coveredColour(icon.pixmap(16).toImage()).rgb(), Theme::accent.resolve(true).rgb());
    desktop.light();
    // Size and mode are the same as in the request made in the dark appearance, so a pixmap kept
    // from that one and handed out again would fail here.
    EXPECT_EQ(coveredColour(icon.pixmap(16).toImage()).rgb(), Theme::accent.resolve(false).rgb())
        << "the same icon, drawn after the switch";
    // At two device pixels per pixel it is drawn as sharp; disabled, it is faint.
    QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
    // A pixmap's size counts device pixels: 16 at a ratio of 2 makes 32.
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    int strongest = 0;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            strongest = std::max(strongest, disabled.pixelColor(x, y).alpha());
    EXPECT_GT(strongest, 0);
    // The strongest pixel may reach 35 % of full alpha, with 1 allowed for rounding: 255 * 0.35 +
    // 1 = 90.25, so 90 passes and 91 does not. The check before it makes sure that something was
    // drawn at all.
    EXPECT_LE(strongest, 255 * 0.35 + 1);
    // An unknown name gives a null icon, which a caller can test for, and not one that silently
    // draws nothing.
    EXPECT_TRUE(Icons::icon("no.such.symbol", 16, TextColor::primary()).isNull());
}

} // namespace
} // namespace brevanto
