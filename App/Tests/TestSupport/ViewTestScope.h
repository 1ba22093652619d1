#pragma once
// What a view test of a page sets for its length: numbers in US English, and the
// desktop's appearance light and still (reduced motion), so that texts and pictures do
// not depend on the machine. Widget tests only: it needs the Design library.

#include "DesignTests/FakeDesktopSettings.h"

#include <QLocale>

namespace brevanto::test {

class ViewTestScope {
public:
    ViewTestScope() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        desktop.light();
        desktop.reduceMotion(true);
    }
    ~ViewTestScope() { QLocale::setDefault(QLocale::c()); }
    ViewTestScope(const ViewTestScope&) = delete;
    ViewTestScope& operator=(const ViewTestScope&) = delete;

    DesktopScope desktop;
};

} // namespace brevanto::test
