/*
 * Writes and reads an enumeration case that carries values, as an object with a member named after
 * the case.
 */
#include "StorageDomain/Json.h"

#include <algorithm>

namespace brevanto::json {

Json taggedCase(std::string_view caseName, Json payload) {
    Json j = Json::object();
    j[std::string(caseName)] = std::move(payload);
    return j;
}

std::pair<std::string, const Json*> readTaggedCase(const Json& j, std::span<const std::string_view> caseNames) {
    if (!j.is_object())
        throw JsonReadFailure("expected an object");
    const Json* payload = nullptr;
    std::string name;
    int found = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(caseNames.begin(), caseNames.end(), it.key()) == caseNames.end())
            continue;
        // Unknown members are skipped, but the loop runs on so that a second known case is
        // noticed.
        ++found;
        name = it.key();
        payload = &it.value();
    }
    // Must come before `payload` is used, which is still null when no case matched.
    if (found != 1)
        throw JsonReadFailure("Invalid number of keys found, expected one.");
    if (!payload->is_object())
        throw JsonReadFailure("member \"" + name + "\": expected an object");
    // The pointer leads into `j`, so it is valid only as long as that document lives unchanged.
    return {name, payload};
}

} // namespace brevanto::json
