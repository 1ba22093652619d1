#pragma once
// Local dates in one time zone for the life of a test, whatever the machine's zone is:
// the process's (TZ, which Qt and the C library read) and ICU's default, which ICU reads
// once and keeps. Tests that write fixed instants as local dates name the date they get.

#include "TestSupport/TimeZoneScope.h"

#include <memory>
#include <unicode/timezone.h>

namespace brevanto::test {

class FixedTimeZone {
public:
    /// `zone` is an Olson name both know ("UTC", "Pacific/Auckland").
    explicit FixedTimeZone(const char* zone = "UTC")
        : process_(zone)
        , previous_(icu::TimeZone::createDefault()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    }
    ~FixedTimeZone() { icu::TimeZone::adoptDefault(previous_.release()); }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
    TimeZoneScope process_;
    std::unique_ptr<icu::TimeZone> previous_;
};

} // namespace brevanto::test
