#pragma once
// A text the user reads that names a facility of one platform: the wording for macOS
// and, where it differs, the wording Linux shows, kept side by side so the choice is
// visible where the text is written.

#include <string_view>

namespace brevanto {

struct PlatformText {
    std::string_view darwinText;
    /// Empty when the macOS wording stands on Linux too.
    std::string_view linuxText = {};

    /// The wording of the platform this program runs on.
    constexpr std::string_view shown() const {
#ifdef __linux__
        if (!linuxText.empty())
            return linuxText;
#endif
        return darwinText;
    }
};

} // namespace brevanto
