// The XDG base folder of the user's data, resolved with realpath.

#include "CleanupEngine/UserDataFolder.h"
#include "StorageIndex/XdgFolders.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

RawPath userDataFolder(const RawPath& home) {
    return canonicalPath(
        XdgFolders::forHome(canonicalPath(home), XdgFolders::processEnvironment(), std::nullopt).dataHome);
}

RawPath canonicalPath(const RawPath& path) {
    if (!path.isAbsolute())
        return path;
    std::vector<std::string_view> components = path.components();
    // The missing tail, innermost first, while the part above it does not resolve.
    for (size_t kept = components.size() + 1; kept-- > 0;) {
        RawPath head("/");
        for (size_t i = 0; i < kept; ++i)
            head = head.appending(components[i]);
        auto text = head.cString();
        if (!text)
            return path;
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(*text, nullptr), &std::free);
        if (!resolved)
            continue;
        RawPath result(resolved.get());
        for (size_t i = kept; i < components.size(); ++i)
            result = result.appending(components[i]);
        return result;
    }
    return path;
}

} // namespace brevanto
