#pragma once
// Sets ICU's default locale for one test and puts the previous one back, so that
// texts with grouped counts do not depend on the environment the tests run in.

#include <unicode/locid.h>

namespace brevanto::test {

class IcuLocaleScope {
public:
    explicit IcuLocaleScope(const char* localeID)
        : previous_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(localeID), status);
    }
    ~IcuLocaleScope() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }
    IcuLocaleScope(const IcuLocaleScope&) = delete;
    IcuLocaleScope& operator=(const IcuLocaleScope&) = delete;

private:
    icu::Locale previous_;
};

} // namespace brevanto::test
