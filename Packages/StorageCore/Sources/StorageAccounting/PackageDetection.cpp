#include "StorageAccounting/PackageDetection.h"

#include <array>

namespace brevanto::PackageDetection {

namespace {
constexpr std::array<std::string_view, 41> stored = {
    "app",           "appex",         "bundle",       "framework",   "plugin",       "kext",
    "xpc",           "qlgenerator",   "mdimporter",   "prefpane",    "saver",        "systemextension",
    "dext",          "photoslibrary", "musiclibrary", "tvlibrary",   "photolibrary", "fcpbundle",
    "logicx",        "band",          "xcodeproj",    "xcworkspace", "playground",   "xcarchive",
    "xcassets",      "docarchive",    "pages",        "numbers",     "key",          "rtfd",
    "sparsebundle",  "pkg",           "mpkg",         "lproj",       "nib",          "storyboardc",
    "imovielibrary", "aplibrary",     "theater",      "lrlibrary",   "lrdata"};

constexpr size_t longest = [] {
    size_t n = 0;
    for (std::string_view e : stored)
        n = e.size() > n ? e.size() : n;
    return n;
}();

constexpr std::string_view kelvinSign = "\xE2\x84\xAA";
} // namespace

const std::unordered_set<std::string_view>& extensions() {
    static const std::unordered_set<std::string_view> set(stored.begin(), stored.end());
    return set;
}

bool isPackage(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return false;
    std::string_view extension = name.substr(dot + 1);

    // Lower-casing the decoded text can only produce one of the (ASCII) extensions from
    // ASCII letters and from the Kelvin sign, whose lower case is "k"; every other
    // character, and every invalid sequence's replacement character, rules a match out.
    // So the folding works on the bytes, in a stack buffer: no allocation per name.
    char folded[longest];
    size_t length = 0;
    for (size_t i = 0; i < extension.size();) {
        if (length == longest)
            return false;
        unsigned char b = static_cast<unsigned char>(extension[i]);
        if (b < 0x80) {
            folded[length++] = static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
            ++i;
        } else if (extension.substr(i, kelvinSign.size()) == kelvinSign) {
            folded[length++] = 'k';
            i += kelvinSign.size();
        } else {
            return false;
        }
    }
    return extensions().contains(std::string_view(folded, length));
}

} // namespace brevanto::PackageDetection
