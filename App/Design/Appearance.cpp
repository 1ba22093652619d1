#include "Design/Appearance.h"

#include "Design/CheckIndicator.h"
#include "Design/PortalDesktopSettings.h"
#include "Design/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace brevanto {

Appearance& Appearance::shared(std::unique_ptr<DesktopSettings> initial) {
    // Lives as long as the process: colours are resolved until the last paint.
    static Appearance* appearance =
        new Appearance(initial ? std::move(initial) : std::make_unique<PortalDesktopSettings>());
    return *appearance;
}

Appearance::Appearance(std::unique_ptr<DesktopSettings> settings) {
    // The desktop style's own boxes and circles are faint on a dark card. Before the
    // filter: a new style may bring its palette.
    CheckIndicator::applyToApplication();
    if (qApp)
        qApp->installEventFilter(this);
    setDesktopSettings(std::move(settings));
}

bool Appearance::paletteIsDark(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() <
           palette.color(QPalette::Active, QPalette::WindowText).lightnessF();
}

bool Appearance::isDark(std::optional<std::uint32_t> colorScheme, const QPalette& palette) {
    if (colorScheme == 1u)
        return true;
    if (colorScheme == 2u)
        return false;
    return paletteIsDark(palette);
}

bool Appearance::reducesMotion(const DesktopSettings::Values& values) {
    return values.enableAnimations == false || values.animationDurationFactor == 0.0;
}

void Appearance::setDesktopSettings(std::unique_ptr<DesktopSettings> settings) {
    settings_ = std::move(settings);
    connect(settings_.get(), &DesktopSettings::valuesChanged, this, &Appearance::reread);
    reread();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event) {
    // The palette's change is told to the application, the theme's to each window.
    bool palette = event->type() == QEvent::ApplicationPaletteChange && watched == qApp;
    bool theme = event->type() == QEvent::ThemeChange && watched->isWindowType();
    if ((palette || theme) && !applyingPalette_)
        reread();
    return false;
}

void Appearance::reread() {
    DesktopSettings::Values values = settings_->values();
    std::optional<std::uint32_t> scheme = values.colorScheme;
    if (scheme != 1u && scheme != 2u)
        scheme.reset();

    // The desktop's palette decides when the desktop states no scheme: give it back
    // when one made of the roles stood in for it.
    QPalette desktopPalette = replacedPalette_ ? *replacedPalette_ : QApplication::palette();
    bool dark = isDark(scheme, desktopPalette);
    bool contradicts = scheme && paletteIsDark(desktopPalette) != dark;

    applyingPalette_ = true;
    if (contradicts) {
        if (!replacedPalette_)
            replacedPalette_ = desktopPalette;
        QPalette made = Theme::palette(dark);
        if (QApplication::palette() != made)
            QApplication::setPalette(made);
    } else if (replacedPalette_) {
        QApplication::setPalette(*replacedPalette_);
        replacedPalette_.reset();
    }
    applyingPalette_ = false;

    bool reduce = reducesMotion(values);
    if (dark == dark_ && reduce == reduceMotion_)
        return;
    dark_ = dark;
    reduceMotion_ = reduce;
    emit changed();
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

} // namespace brevanto
