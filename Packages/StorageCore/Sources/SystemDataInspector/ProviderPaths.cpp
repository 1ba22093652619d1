#include "SystemDataInspector/ProviderPaths.h"

namespace brevanto::ProviderPaths {

RawPath resolved(const RawPath& home, std::string_view folder) {
    if (folder.starts_with('/'))
        return RawPath(folder);
    RawPath path = home;
    const RawPath relative(folder); // the components are views into it
    for (std::string_view component : relative.components())
        path = path.appending(component);
    return path;
}

} // namespace brevanto::ProviderPaths
