#pragma once
// Texts in U.S. English, Qt's and ICU's, whatever the machine's locale is, so that tests
// can name them.

#include <QLocale>
#include <unicode/locid.h>

namespace brevanto::test {

/// Makes texts in U.S. English for the life of the test.
class EnglishTexts {
public:
    EnglishTexts()
        : icu_(icu::Locale::getDefault())
        , qt_(QLocale()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~EnglishTexts() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu_, status);
        QLocale::setDefault(qt_);
    }
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

private:
    icu::Locale icu_;
    QLocale qt_;
};

} // namespace brevanto::test
