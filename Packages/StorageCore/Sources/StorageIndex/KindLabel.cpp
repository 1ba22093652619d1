#include "StorageIndex/KindLabel.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace brevanto {

namespace {

std::string upperCased(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(text);
        for (auto& c : out)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    // Full Unicode case mapping in the root locale: the same on every machine, so
    // "ß" gives "SS" and a Turkish locale does not turn "i" into a dotted capital.
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    unicode.toUpper(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// A version a library or a rotated file carries after its real extension: digits alone
// ("13"), or digits then a separator ("0_X5", "0-STABLE", "2023-01-02"). Digits followed
// straight by a letter are an extension of their own ("7z", "3gp").
bool isVersionSuffix(std::string_view text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0)
        return false;
    if (digits == text.size())
        return true;
    char next = text[digits];
    return next == '_' || next == '-' || next == '+' || next == '~';
}

} // namespace

std::string fileKindLabel(std::string_view name) {
    std::string_view rest = name;
    for (;;) {
        size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
            return "File";
        std::string_view extension = rest.substr(dot + 1);
        if (!isVersionSuffix(extension))
            return upperCased(extension);
        rest = rest.substr(0, dot);
    }
}

std::string kindLabel(NodeKind kind, std::string_view name) {
    switch (kind) {
    case NodeKind::file:
        return fileKindLabel(name);
    case NodeKind::directory:
        return "Folder";
    case NodeKind::symlink:
        return "Link";
    case NodeKind::other:
        return "Other";
    }
    return "Other";
}

std::string indexedKind(const FileNode& node) {
    return kindLabel(node.kind, DisplayName::searchKey(node.name));
}

std::optional<std::string> kindLabelOfRawKind(int64_t rawKind, std::string_view name) {
    switch (rawKind) {
    case 1:
        return fileKindLabel(name);
    case 2:
        return std::string("Folder");
    case 3:
        return std::string("Link");
    case 4:
        return std::string("Other");
    default:
        return std::nullopt;
    }
}

} // namespace brevanto
