#pragma once
// Property lists for the tests in both forms: an XML document around a body, and the
// binary form of the same list, written by libplist itself.

#include <cstdint>
#include <plist/plist.h>
#include <string>
#include <string_view>

namespace brevanto::test {

inline std::string xmlPropertyList(std::string_view body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)" +
           std::string(body) + "</plist>";
}

inline std::string binaryPropertyList(const std::string& xmlText) {
    plist_t root = nullptr;
    plist_from_xml(xmlText.data(), static_cast<uint32_t>(xmlText.size()), &root);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return out;
}

} // namespace brevanto::test
