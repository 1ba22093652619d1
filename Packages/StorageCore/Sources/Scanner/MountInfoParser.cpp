// The text of /proc/<pid>/mountinfo turned into mount entries. Pure text work; reading
// the file and asking the file systems for their figures is ProcMountInfo.cpp's.

#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/MountTable.h"

#include <array>
#include <charconv>
#include <sys/sysmacros.h>

namespace brevanto {

namespace {

bool isUnder(const RawPath& path, std::string_view top) {
    return RawPath(top).isPrefix(path);
}

bool isPseudo(std::string_view type, const RawPath& mountPath) {
    if (fileSystemTypeFacts(type).kind == FileSystemTypeFacts::Kind::pseudo)
        return true;
    // Where the table does not already call them pseudo, these types count as such only under the
    // system folders below, since elsewhere, as on /tmp, they can hold a user's files.
    if (type == "tmpfs" || type == "ramfs")
        return isUnder(mountPath, "/run") || isUnder(mountPath, "/dev") || isUnder(mountPath, "/sys");
    return false;
}

// mountinfo writes space, tab, newline and backslash in paths as "\" and three octal digits.
std::string decodeEscapes(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    auto octal = [&](size_t k) { return field[k] >= '0' && field[k] <= '7'; };
    for (size_t i = 0; i < field.size(); ++i) {
        // The length test keeps all three digit reads in range, and a first digit of at most 3
        // keeps the value within one byte. "\040" becomes 0, 4 and 0, or 32, a space; a backslash
        // without such digits is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            out.push_back(static_cast<char>((field[i + 1] - '0') << 6 | (field[i + 2] - '0') << 3 |
                                            (field[i + 3] - '0')));
            // Together with the loop's own step this passes all four characters of the escape.
            i += 3;
            continue;
        }
        out.push_back(field[i]);
    }
    return out;
}

// Invalid UTF-8 sequences become U+FFFD, one for each maximal invalid subpart.
std::string repairUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        // Bounds of the second byte only. The special cases below narrow them to refuse overlong
        // forms (after E0 and F0), surrogates (after ED) and values above U+10FFFF (after F4).
        unsigned char low = 0x80, high = 0xBF;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        }
        // Length is still 0 for a byte that can start no sequence: a stray continuation byte, C0,
        // C1, or F5 and above.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        size_t good = 1;
        while (good < length && i + good < bytes.size()) {
            unsigned char c = static_cast<unsigned char>(bytes[i + good]);
            unsigned char lo = good == 1 ? low : 0x80, hi = good == 1 ? high : 0xBF;
            if (c < lo || c > hi)
                break;
            ++good;
        }
        if (good == length)
            out.append(bytes.substr(i, length));
        else
            out += "\xEF\xBF\xBD";
        // On a broken sequence this stops at the offending byte, which is then looked at afresh:
        // E2 82 41 gives one U+FFFD and then "A". `good` is at least 1, so the loop moves on each
        // time.
        i += good;
    }
    return out;
}

// Fields are separated by exactly one space (a space inside a field is escaped), and a
// field may be empty: a mount whose source is the empty text shows two spaces in a row,
// which must not shift the super options into the source's place.
std::vector<std::string_view> splitSpaces(std::string_view line) {
    // The fields are views into `line` and hold only as long as its text does.
    std::vector<std::string_view> fields;
    if (line.empty())
        return fields;
    size_t start = 0;
    for (;;) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

bool hasOption(std::string_view options, std::string_view wanted) {
    size_t start = 0;
    // Whole items are compared, so "ro" is not found in "rw,errors=remount-ro". `start` may equal
    // the size after a trailing comma, where `substr` still gives an empty item.
    while (start <= options.size()) {
        size_t end = options.find(',', start);
        if (end == std::string_view::npos)
            end = options.size();
        if (options.substr(start, end - start) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

template <typename T>
bool parseNumber(std::string_view text, T& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up, so "12a" fails as well as an empty or overflowing number.
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<MountEntry> parseLine(std::string_view line) {
    std::vector<std::string_view> f = splitSpaces(line);
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    size_t separator = 6;
    while (separator < f.size() && f[separator] != "-")
        ++separator;
    // Type and source must follow the separator, while super options may be missing. A line
    // without "-" fails here too, as the search then ran to the end.
    if (f.size() < 6 || separator + 2 >= f.size())
        return std::nullopt;

    uint64_t id = 0, parent = 0;
    unsigned major = 0, minor = 0;
    size_t colon = f[2].find(':');
    if (!parseNumber(f[0], id) || !parseNumber(f[1], parent) || colon == std::string_view::npos ||
        !parseNumber(f[2].substr(0, colon), major) || !parseNumber(f[2].substr(colon + 1), minor))
        return std::nullopt;

    MountEntry entry;
    entry.mountID = id;
    entry.parentID = parent;
    entry.deviceID = makedev(major, minor);
    entry.mountRoot = RawPath(decodeEscapes(f[3]));
    entry.mountPath = RawPath(decodeEscapes(f[4]));
    if (!entry.mountPath.isAbsolute())
        return std::nullopt;
    // Type and source are decoded before the repair, as an escape can yield any byte. The two
    // paths above stay unrepaired, because changed bytes would no longer name the same folder.
    entry.filesystemType = repairUTF8(decodeEscapes(f[separator + 1]));
    entry.deviceNode = repairUTF8(decodeEscapes(f[separator + 2]));
    std::string_view superOptions = separator + 3 < f.size() ? f[separator + 3] : std::string_view();

    // Either place can make it read-only: the mount's own options, as for a read-only bind mount
    // of a writable file system, or the file system's super options.
    if (hasOption(f[5], "ro") || hasOption(superOptions, "ro"))
        entry.flags |= MountFlags::readOnly;
    if (!isRemoteType(entry.filesystemType))
        entry.flags |= MountFlags::local;
    if (entry.mountPath.bytes() == "/")
        entry.flags |= MountFlags::rootFilesystem;
    // Needs the type and the mount path, so both must be filled in before this point.
    if (isPseudo(entry.filesystemType, entry.mountPath))
        entry.flags |= MountFlags::dontBrowse;
    return entry;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    size_t start = 0;
    // A final newline adds no empty line, and a last line without one is still parsed. List order
    // is kept because MountTable takes a later entry on the same path as the one on top.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (std::optional<MountEntry> entry = parseLine(text.substr(start, end - start)))
            entries.push_back(std::move(*entry));
        start = end + 1;
    }
    return entries;
}

} // namespace brevanto
