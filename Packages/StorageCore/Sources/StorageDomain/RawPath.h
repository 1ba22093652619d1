#pragma once
// A file-system path held as the exact bytes the file system gives and takes. Every
// comparison, prefix test and stored form works on the bytes; text is made only by
// DisplayName, for display and search.

#include <compare>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "StorageDomain/Json.h"

namespace brevanto {

class RawPath {
public:
    RawPath() = default;
    /// The path with exactly these bytes (nothing is normalised).
    explicit RawPath(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit RawPath(std::string_view bytes) : bytes_(bytes) {}
    explicit RawPath(const char* text) : bytes_(text) {}

    const std::string& bytes() const { return bytes_; }
    bool empty() const { return bytes_.empty(); }

    /// True when the path is not empty and starts with "/".
    bool isAbsolute() const { return !bytes_.empty() && bytes_.front() == '/'; }

    /// The pieces between "/" separators with empty pieces dropped; views into `bytes()`.
    std::vector<std::string_view> components() const;
    /// The last component, or the whole path when it has none ("/" for "/").
    std::string_view lastComponent() const;
    /// The normalised parent, absent for a path without components and for a
    /// relative path of one component.
    std::optional<RawPath> parent() const;
    /// This path with "/" (unless it already ends in one) and the component's bytes added;
    /// the empty path is treated as the root.
    RawPath appending(std::string_view component) const;
    /// Whether this path is `other` or one of its ancestors, component by component.
    bool isPrefix(const RawPath& other) const;
    /// The components of `other` below this path; absent when this path is not its prefix.
    std::optional<std::vector<std::string_view>> relativeComponents(const RawPath& other) const;

    /// Whether the bytes hold a NUL, which no system call can be given.
    bool containsNul() const { return bytes_.find('\0') != std::string::npos; }
    /// A NUL-terminated view for system calls, valid while this path lives; a path
    /// holding a NUL byte is refused with EINVAL rather than handed on truncated.
    std::expected<const char*, std::errc> cString() const;

    /// The display text (DisplayName::render of the bytes).
    std::string displayString() const;
    bool isValidUTF8() const;

    bool operator==(const RawPath&) const = default;
    /// Byte order, each byte unsigned; a proper prefix sorts first.
    std::strong_ordering operator<=>(const RawPath& other) const {
        int c = std::string_view(bytes_).compare(other.bytes_);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

private:
    std::string bytes_;
};

/// Text for display and the folded search key of raw names and paths.
namespace DisplayName {
/// Well-formed UTF-8 passes unchanged; control characters and every byte outside a
/// well-formed sequence become "\xNN" (upper-case hex), and so does each byte of a
/// bidirectional embedding, override or isolate control (U+202A to U+202E, U+2066 to
/// U+2069), which would make the text around it show reordered.
std::string render(std::string_view bytes);
/// True when the bytes are well-formed UTF-8 (the empty sequence is).
bool isValidUTF8(std::string_view bytes);
/// The rendered text folded for case, diacritics and width, independent of locale;
/// bidirectional controls are kept in it as they are, so stored keys stay valid.
std::string searchKey(std::string_view bytes);
} // namespace DisplayName

/// JSON form: an array of the path's bytes as numbers 0...255.
void to_json(Json& j, const RawPath& path);
void from_json(const Json& j, RawPath& path);

} // namespace brevanto

template <>
struct std::hash<brevanto::RawPath> {
    size_t operator()(const brevanto::RawPath& p) const noexcept { return std::hash<std::string>{}(p.bytes()); }
};
