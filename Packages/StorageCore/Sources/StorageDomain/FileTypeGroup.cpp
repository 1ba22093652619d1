/*
 * Sorts a file name into a broad kind by the text after its last dot. The lookup walks back to the
 * last dot that is a character of its own, lower-cases what follows and searches a map built once
 * from the space-separated lists below. A name with no usable extension, or with one not listed,
 * ends as `other` rather than as an error. A separate switch turns a kind into its display text.
 */
#include "StorageDomain/FileTypeGroup.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace brevanto {

namespace {

struct GroupList {
    FileTypeGroup group;
    std::string_view extensions; // split at single spaces
};

// Words must be lower case and without a dot, because the lookup key is lower-cased first. The
// literals of the code list join into one text, so the space after `so` is what keeps it apart
// from `wasm`.
constexpr GroupList extensionLists[] = {
    {FileTypeGroup::video, "mov mp4 m4v mkv avi webm wmv flv mpg mpeg 3gp mts m2ts prores braw r3d"},
    {FileTypeGroup::audio, "mp3 m4a aac wav aif aiff flac alac ogg opus caf mid midi logicx band"},
    {FileTypeGroup::image,
     "jpg jpeg png heic heif gif tif tiff bmp webp raw cr2 cr3 nef arw dng raf orf psd svg ico icns avif"},
    {FileTypeGroup::document,
     "pdf doc docx pages key keynote numbers xls xlsx ppt pptx txt rtf rtfd md csv epub odt ods odp"},
    {FileTypeGroup::archive, "zip rar 7z tar gz tgz bz2 xz zst lz4 sit sitx cpgz"},
    {FileTypeGroup::diskImage, "dmg iso img pkg mpkg sparseimage sparsebundle vmdk vdi qcow2 xip ipsw"},
    {FileTypeGroup::code,
     "swift m h c cc cpp hpp js mjs cjs ts tsx jsx py rb go rs java kt class jar o a dylib so "
     "wasm node map json yml yaml lock sqlite db pyc whl gguf safetensors bin pt onnx"},
};

// A code point that joins the character before it into one user-perceived character.
bool extendsPrevious(UChar32 c) {
    auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK;
}

bool joinsNext(UChar32 c) {
    return u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND;
}

// Whether the "." byte at `at` stands alone as a whole character, not as part of a
// cluster with a combining mark after it or a prepended mark before it.
bool isWholeDot(std::string_view name, std::size_t at) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    std::int32_t next = static_cast<std::int32_t>(at) + 1;
    if (next < length) {
        UChar32 c = 0;
        U8_NEXT(s, next, length, c);
        // ICU gives a negative code point for ill-formed UTF-8; such bytes join nothing, so the
        // dot still counts. A dot followed by U+0301 (combining acute) is rejected here.
        if (c >= 0 && extendsPrevious(c))
            return false;
    }
    std::int32_t previous = static_cast<std::int32_t>(at);
    if (previous > 0) {
        UChar32 c = 0;
        // Steps back from the dot to the start of the code point before it, never below index 0.
        U8_PREV(s, 0, previous, c);
        if (c >= 0 && joinsNext(c))
            return false;
    }
    return true;
}

std::string lowercased(std::string_view text) {
    bool ascii = true;
    // The bytes must be read as unsigned: where char is signed, a byte from 0x80 up would be
    // negative and pass as ASCII.
    for (unsigned char ch : text)
        ascii = ascii && ch < 0x80;
    if (ascii) {
        std::string out(text);
        for (auto& ch : out)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        return out;
    }
    auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // The root locale keeps the result the same whatever the user's language; under Turkish rules
    // "I" would not become "i".
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

} // namespace

std::string_view title(FileTypeGroup group) {
    switch (group) {
    case FileTypeGroup::video:
        return "Video";
    case FileTypeGroup::audio:
        return "Audio";
    case FileTypeGroup::image:
        return "Images";
    case FileTypeGroup::document:
        return "Documents";
    case FileTypeGroup::archive:
        return "Archives";
    case FileTypeGroup::diskImage:
        return "Disk images & installers";
    case FileTypeGroup::code:
        return "Code & developer";
    case FileTypeGroup::other:
        return "Other";
    }
    // Reached only by a value that is none of the enumerators.
    return "Other";
}

const std::unordered_map<std::string, FileTypeGroup, ExtensionHash, std::equal_to<>>&
fileTypeGroupByExtension() {
    static const auto table = [] {
        std::unordered_map<std::string, FileTypeGroup, ExtensionHash, std::equal_to<>> map;
        for (const auto& list : extensionLists) {
            std::string_view rest = list.extensions;
            while (!rest.empty()) {
                auto space = rest.find(' ');
                // For the last word `space` is npos, and substr then takes all that is left. A
                // word listed twice keeps its first group, since emplace does not replace.
                map.emplace(std::string(rest.substr(0, space)), list.group);
                rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
            }
        }
        return map;
    }();
    return table;
}

FileTypeGroup fileTypeGroupOf(std::string_view name) {
    std::size_t dot = name.size();
    while (dot > 0) {
        // Searching from `dot - 1` moves strictly left after each rejected dot, so the loop ends.
        // For "a.tar.gz" (8 bytes) it starts at 7 and finds the dot at 5, which leaves "gz".
        dot = name.rfind('.', dot - 1);
        if (dot == std::string_view::npos)
            return FileTypeGroup::other;
        if (isWholeDot(name, dot))
            break;
    }
    // Index 0 covers an empty name, for which the loop never runs, and a name such as ".zshrc"
    // whose only dot starts it.
    if (dot == 0 || dot >= name.size())
        return FileTypeGroup::other;
    auto extension = name.substr(dot + 1);
    // A name that ends in a dot, such as "notes.", has nothing to look up.
    if (extension.empty())
        return FileTypeGroup::other;
    const auto& table = fileTypeGroupByExtension();
    auto found = table.find(lowercased(extension));
    return found == table.end() ? FileTypeGroup::other : found->second;
}

} // namespace brevanto
