#include "SystemDataInspector/HomeTwin.h"

#include <cstdlib>
#include <memory>

namespace brevanto {

std::optional<RawPath> resolvedHomeTwin(const RawPath& home) {
    auto text = home.cString();
    if (!text || !home.isAbsolute())
        return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(*text, nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    RawPath twin{std::string(resolved.get())};
    // "/home/me/" and "/home/me" are one folder; only a different one is a twin.
    if (twin.isPrefix(home) && home.isPrefix(twin))
        return std::nullopt;
    return twin;
}

} // namespace brevanto
