/*
 * Turns a catalogue row's path pattern into an absolute path for one home folder, and exposes the
 * rule id of rows based on a cleanup rule.
 */
#include "StorageAccounting/SystemDataLocation.h"

#include <vector>

namespace brevanto {

std::optional<std::string> SystemDataLocation::cleanupRuleID() const {
    if (basis.kind != Basis::Kind::cleanupRule)
        return std::nullopt;
    return std::string(basis.ruleID);
}

RawPath SystemDataLocation::resolved(const RawPath& homeFolder) const {
    const RawPath pattern(path); // the pieces are views into it
    std::vector<std::string_view> pieces = pattern.components();
    std::size_t skip = 0;
    RawPath out;
    if (!pieces.empty() && pieces[0] == "~") {
        out = homeFolder;
        skip = 1;
    } else if (pieces.size() >= 2 && pieces[0] == "Users" && pieces[1] == "*") {
        out = homeFolder;
        skip = 2;
    } else {
        out = RawPath(dataRoot ? dataVolumeRoot : "/");
    }
    for (std::size_t i = skip; i < pieces.size(); ++i)
        out = out.appending(pieces[i]);
    return out;
}

} // namespace brevanto
