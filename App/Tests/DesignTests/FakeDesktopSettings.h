#pragma once
// Desktop settings a test sets by hand, and a scope that puts the shared appearance
// service on them and back to the light, animated default afterwards.

#include "Design/Appearance.h"
#include "Design/DesktopSettings.h"

#include <memory>

namespace brevanto::test {

class FakeDesktopSettings final : public DesktopSettings {
public:
    Values values() const override { return values_; }
    void set(Values values) {
        values_ = values;
        emit valuesChanged();
    }

private:
    Values values_;
};

/// Installs fake settings for the scope of a test.
class DesktopScope {
public:
    explicit DesktopScope(DesktopSettings::Values values = {}) {
        auto settings = std::make_unique<FakeDesktopSettings>();
        settings_ = settings.get();
        settings->set(values);
        Appearance::shared().setDesktopSettings(std::move(settings));
    }
    ~DesktopScope() { Appearance::shared().setDesktopSettings(std::make_unique<FakeDesktopSettings>()); }
    DesktopScope(const DesktopScope&) = delete;
    DesktopScope& operator=(const DesktopScope&) = delete;

    void set(DesktopSettings::Values values) { settings_->set(values); }
    void dark() { set({.colorScheme = 1u}); }
    void light() { set({.colorScheme = 2u}); }
    void reduceMotion(bool reduce) {
        DesktopSettings::Values values = settings_->values();
        values.enableAnimations = !reduce;
        set(values);
    }

private:
    FakeDesktopSettings* settings_;
};

} // namespace brevanto::test
