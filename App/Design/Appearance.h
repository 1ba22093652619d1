#pragma once
// The one answer to "is the window drawn dark?" and "may it animate?", which every
// colour role and every animation of the components asks when it paints or moves.
//
// Dark: the desktop portal's colour scheme when it states one (1 dark, 2 light), else
// the palette's own lightness (a window colour darker than its text). A desktop that
// states a scheme its Qt palette contradicts (a dark desktop with a light palette, as Qt
// gets on desktops it has no theme plugin for) gets a palette made of the roles of that
// scheme, so that the standard widgets agree with the painted ones.
// Reduce motion: GNOME's `enable-animations` off, or KDE's animation factor 0.
//
// Re-read whenever the palette, the desktop theme or a portal setting changes; every
// widget is repainted when the answer changes.

#include "Design/DesktopSettings.h"

#include <QObject>
#include <QPalette>
#include <memory>
#include <optional>

namespace brevanto {

class Appearance final : public QObject {
    Q_OBJECT

public:
    /// The application's service, made on first use (GUI thread, once the QApplication
    /// exists) over `initial`, or over the desktop portal when none is given then.
    static Appearance& shared(std::unique_ptr<DesktopSettings> initial = nullptr);

    /// Whether a scheme and a palette ask for the dark values.
    static bool isDark(std::optional<std::uint32_t> colorScheme, const QPalette& palette);
    /// Whether the desktop's settings ask for no animation.
    static bool reducesMotion(const DesktopSettings::Values& values);
    /// Whether the palette itself is a dark one: its window darker than its text.
    static bool paletteIsDark(const QPalette& palette);

    bool isDark() const { return dark_; }
    bool reduceMotion() const { return reduceMotion_; }

    /// Reads from `settings` from now on (tests give a fake one).
    void setDesktopSettings(std::unique_ptr<DesktopSettings> settings);
    DesktopSettings& desktopSettings() const { return *settings_; }

signals:
    /// `isDark` or `reduceMotion` changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Appearance(std::unique_ptr<DesktopSettings> settings);
    void reread();

    std::unique_ptr<DesktopSettings> settings_;
    bool dark_ = false;
    bool reduceMotion_ = false;
    /// The desktop's palette while one made of the roles stands in for it.
    std::optional<QPalette> replacedPalette_;
    bool applyingPalette_ = false;
};

} // namespace brevanto
