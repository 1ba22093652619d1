#pragma once
// Sets (or, with no value, unsets) one environment variable of the test process for a
// scope, and puts back what was there.

#include <cstdlib>
#include <optional>
#include <string>

namespace brevanto::test {

class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const std::optional<std::string>& value)
        : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvironmentScope() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace brevanto::test
