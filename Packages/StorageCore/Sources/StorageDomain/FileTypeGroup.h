#pragma once
// The broad kind of a file by the extension of its name (never its contents), so that
// space can be summed and coloured by kind.

#include "StorageDomain/Json.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brevanto {

enum class FileTypeGroup {
    video,
    audio,
    image,
    document,
    archive,
    diskImage,
    code,
    other,
};

template <>
struct EnumNames<FileTypeGroup> {
    static constexpr std::array<std::pair<FileTypeGroup, std::string_view>, 8> values{{
        {FileTypeGroup::video, "video"},
        {FileTypeGroup::audio, "audio"},
        {FileTypeGroup::image, "image"},
        {FileTypeGroup::document, "document"},
        {FileTypeGroup::archive, "archive"},
        {FileTypeGroup::diskImage, "diskImage"},
        {FileTypeGroup::code, "code"},
        {FileTypeGroup::other, "other"},
    }};
};

/// The group's name as shown to the user ("Images", "Disk images & installers", ...).
std::string_view title(FileTypeGroup group);

/// The group of a file name (UTF-8 text): by the text after its last ".", lower-cased;
/// `other` when there is no such extension, when the only dot starts the name, or when
/// the extension is not in the table.
FileTypeGroup fileTypeGroupOf(std::string_view name);

struct ExtensionHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

/// Lower-case extensions without their dot, mapped to their group. Built once, on first
/// use (also when several threads ask at once), and never changed.
const std::unordered_map<std::string, FileTypeGroup, ExtensionHash, std::equal_to<>>&
fileTypeGroupByExtension();

} // namespace brevanto
