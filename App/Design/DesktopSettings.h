#pragma once
// What the desktop says about its appearance: the colour scheme and whether it wants
// animations. The application reads it from the desktop portal (PortalDesktopSettings);
// tests give a fake.

#include <QObject>
#include <cstdint>
#include <optional>

namespace brevanto {

class DesktopSettings : public QObject {
    Q_OBJECT

public:
    struct Values {
        /// The portal's `org.freedesktop.appearance` `color-scheme`: 0 no preference,
        /// 1 dark, 2 light; absent when it could not be read.
        std::optional<std::uint32_t> colorScheme{};
        /// GNOME's `org.gnome.desktop.interface` `enable-animations`.
        std::optional<bool> enableAnimations{};
        /// KDE's `kdeglobals` `KDE` `AnimationDurationFactor`; 0 turns animations off.
        std::optional<double> animationDurationFactor{};

        bool operator==(const Values&) const = default;
    };

    using QObject::QObject;

    /// The values known now; a value not (yet) read is absent.
    virtual Values values() const = 0;

signals:
    /// Some value was read or changed.
    void valuesChanged();
};

} // namespace brevanto
