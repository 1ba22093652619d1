// The appearance service: dark or light from the desktop's scheme or its palette, the
// roles' palette for a desktop whose palette contradicts its scheme, reduced motion, and
// the portal's settings as they arrive over the bus.

#include "Design/Appearance.h"
#include "Design/Card.h"
#include "Design/PortalDesktopSettings.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"

#include <QApplication>
#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// The first two rows set the scheme against the palette: 1 gives dark on the light palette and 2
// gives light on the dark one. With 0, no scheme at all or the unknown number 7, the palette
// decides, so each of these is tried with both palettes.
TEST(AppearanceRules, TheSchemeDecidesElseThePalette) {
    QPalette light = Theme::palette(false);
    QPalette dark = Theme::palette(true);
    struct Case {
        std::optional<std::uint32_t> scheme;
        const QPalette& palette;
        bool dark;
    };
    const Case cases[] = {
        {1u, light, true}, {2u, dark, false},          {0u, light, false},
        {0u, dark, true},  {std::nullopt, dark, true}, {std::nullopt, light, false},
        {7u, dark, true},  {7u, light, false},
    };
    // A failing case prints its scheme number, with 99 standing for no scheme, since an empty
    // optional has no number to show.
    for (const Case& c : cases)
        EXPECT_EQ(Appearance::isDark(c.scheme, c.palette), c.dark) << c.scheme.value_or(99);
}

TEST(AppearanceRules, ReducedMotionFromEitherDesktop) {
    struct Case {
        DesktopSettings::Values values;
        bool reduce;
    };
    // Either source is enough by itself. Unset values mean full motion, a factor of 0.5 shortens
    // animations without counting as reduced, and a factor of 0 wins even where the other
    // desktop's switch says animations are on.
    const Case cases[] = {
        {{}, false},
        {{.enableAnimations = false}, true},
        {{.enableAnimations = true}, false},
        {{.animationDurationFactor = 0.0}, true},
        {{.animationDurationFactor = 0.5}, false},
        {{.enableAnimations = true, .animationDurationFactor = 0.0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Appearance::reducesMotion(c.values), c.reduce);
}

TEST(AppearanceService, ADarkDesktopWithALightPaletteGetsThePaletteOfTheDarkRoles) {
    test::DesktopScope desktop;
    // The window colour is kept before a scheme is set, because the service replaces the
    // application's palette and the later checks need the colour it must return to.
    QColor desktopWindow = QApplication::palette().color(QPalette::Window);
    // The test rests on a light palette to begin with. If it were dark, a dark scheme would
    // contradict nothing and no palette would have to be replaced.
    ASSERT_FALSE(Appearance::paletteIsDark(QApplication::palette()));
    QSignalSpy changed(&Appearance::shared(), &Appearance::changed);

    desktop.dark();
    EXPECT_TRUE(Appearance::shared().isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::canvas.resolve(true));
    EXPECT_TRUE(Appearance::paletteIsDark(QApplication::palette()));
    EXPECT_EQ(changed.count(), 1);

    // The desktop stops stating a scheme: its own palette comes back and decides.
    desktop.set({});
    EXPECT_FALSE(Appearance::shared().isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktopWindow);
    // Dropping the scheme turns the appearance from dark back to light, which is a second change.
    // The light scheme set next leaves the appearance as it is, so the count must stay at 2.
    EXPECT_EQ(changed.count(), 2);

    // A light scheme agrees with the light palette: nothing is replaced.
    desktop.light();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktopWindow);
    EXPECT_EQ(changed.count(), 2);
}

TEST(AppearanceService, ADarkPaletteWithoutASchemeIsDarkAndIsReadAgainWhenItChanges) {
    test::DesktopScope desktop;
    QPalette original = QApplication::palette();
    // No scheme is set in this test, so the application's palette alone decides. The service has
    // to notice the new palette by itself, as nothing else tells it to look again.
    QApplication::setPalette(Theme::palette(true));
    EXPECT_TRUE(Appearance::shared().isDark());
    // The application palette is shared by the whole process, so the original goes back here. That
    // also gives the second half of the check, from dark to light.
    QApplication::setPalette(original);
    EXPECT_FALSE(Appearance::shared().isDark());
}

TEST(AppearanceService, ACardIsDrawnInTheAppearanceOnScreenAndFollowsAChange) {
    test::DesktopScope desktop;
    desktop.light();
    Card card(16, false);
    card.resize(200, 100);
    QImage light = test::Pictures::grab(card, QStringLiteral("card-light"));
    // In a card of 200 by 100 the point (100, 50) is the middle of the fill, and (100, 0) lies on
    // the top edge, where the hairline runs.
    EXPECT_EQ(test::pixel(light, 100, 50), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(test::pixel(light, 100, 0), Theme::hairline.resolve(false));

    desktop.dark();
    // The same card object is grabbed again without being rebuilt, so a colour resolved once in
    // its constructor would fail here.
    QImage dark = test::Pictures::grab(card, QStringLiteral("card-dark"));
    EXPECT_EQ(test::pixel(dark, 100, 50), QColor(0x26, 0x26, 0x2B));
    EXPECT_EQ(test::pixel(dark, 100, 0), Theme::hairline.resolve(true));
}

TEST(PortalSettings, ValuesAsThePortalSendsThem) {
    // No connection was registered under this name, so Qt gives a disconnected one. Nothing can
    // arrive from a real bus, and the values come in through `take` alone.
    PortalDesktopSettings settings(QDBusConnection(QStringLiteral("brevanto-no-bus")));
    QSignalSpy changed(&settings, &DesktopSettings::valuesChanged);
    EXPECT_EQ(settings.values(), DesktopSettings::Values{});

    // `Read` answers a variant inside a variant.
    settings.take(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u))))));
    // Both variant layers must be opened to reach the number. Later calls pass the value bare, so
    // `take` has to accept the two forms alike.
    EXPECT_EQ(settings.values().colorScheme, 1u);
    settings.take(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                  QVariant(false));
    EXPECT_EQ(settings.values().enableAnimations, false);
    // KDE's portal passes its configuration values as text.
    settings.take(QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"),
                  QVariant(QStringLiteral("0")));
    EXPECT_EQ(settings.values().animationDurationFactor, 0.0);
    // Three settings were taken and each differed from the unset value before it, which makes one
    // signal apiece.
    EXPECT_EQ(changed.count(), 3);

    // A repeated value and settings of no interest change nothing.
    settings.take(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(1u));
    // This key shares its namespace with `color-scheme` and also carries a number, so matching by
    // namespace alone would wrongly change the scheme.
    settings.take(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), QVariant(3u));
    EXPECT_EQ(changed.count(), 3);
    // A value of the wrong type is no value.
    settings.take(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                  QVariant(QStringLiteral("maybe")));
    // The earlier `false` is cleared, not kept: an unreadable value leaves the setting unset, as
    // if the desktop had never stated it.
    EXPECT_EQ(settings.values().enableAnimations, std::nullopt);
}

TEST(TypographyScale, StylesFollowTheDesktopFont) {
    QFont original = QApplication::font();
    QFont desktop = original;
    // A desktop font of 26 pixels gives a scale of 2, so the scale is 1 at 13 pixels. The
    // callout's 24 and the large title's 52 are therefore 12 and 26 at that size.
    Typography::setPixels(desktop, 26);
    QApplication::setFont(desktop);
    EXPECT_DOUBLE_EQ(Typography::scale(), 2.0);
    EXPECT_NEAR(Typography::pixels(Typography::font(TextStyle::callout)), 24, 0.01);
    EXPECT_NEAR(Typography::pixels(Typography::font(TextStyle::largeTitle)), 52, 0.01);
    EXPECT_EQ(Typography::font(TextStyle::headline).weight(), QFont::Bold);
    // The application font is shared by the process and must be restored, or later tests would
    // measure their texts at double size.
    QApplication::setFont(original);
    EXPECT_TRUE(Typography::hasEqualDigits(Typography::font(TextStyle::title3, QFont::DemiBold, true)));
}

} // namespace
} // namespace brevanto
