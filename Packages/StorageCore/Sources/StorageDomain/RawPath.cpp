/*
 * Splits, joins and compares paths on their raw bytes and converts them to and from JSON byte
 * arrays. The name and ancestry functions build on `components()`, which drops empty pieces, so
 * "/a//b/" and "/a/b" give them the same pieces.
 */
#include "StorageDomain/RawPath.h"

namespace brevanto {

std::vector<std::string_view> RawPath::components() const {
    std::vector<std::string_view> out;
    std::string_view rest(bytes_);
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view piece = rest.substr(0, slash);
        if (!piece.empty())
            out.push_back(piece);
        // Must come before the advance: `npos + 1` wraps to 0, which would remove nothing and
        // repeat the last piece forever.
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return out;
}

std::string_view RawPath::lastComponent() const {
    auto parts = components();
    return parts.empty() ? std::string_view(bytes_) : parts.back();
}

std::optional<RawPath> RawPath::parent() const {
    auto parts = components();
    if (parts.empty())
        return std::nullopt;
    if (parts.size() == 1)
        return isAbsolute() ? std::optional<RawPath>(RawPath("/")) : std::nullopt;
    // "/a//b/" gives "/a": the last piece is left out, and the `i > 0` test avoids a second slash
    // after the root.
    std::string out = isAbsolute() ? "/" : "";
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0)
            out.push_back('/');
        out.append(parts[i]);
    }
    return RawPath(std::move(out));
}

RawPath RawPath::appending(std::string_view component) const {
    std::string out;
    out.reserve(bytes_.size() + component.size() + 1);
    out = bytes_;
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    out.append(component);
    return RawPath(std::move(out));
}

// Comparing whole components keeps "/a" from matching "/ab". "/" has no components, so it is a
// prefix of every absolute path.
bool RawPath::isPrefix(const RawPath& other) const {
    if (isAbsolute() != other.isAbsolute())
        return false;
    auto mine = components();
    auto theirs = other.components();
    if (mine.size() > theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i] != theirs[i])
            return false;
    return true;
}

std::optional<std::vector<std::string_view>> RawPath::relativeComponents(const RawPath& other) const {
    if (!isPrefix(other))
        return std::nullopt;
    // The returned views point into the bytes of `other`, so they are valid only while it lives
    // unchanged.
    auto theirs = other.components();
    size_t n = components().size();
    return std::vector<std::string_view>(theirs.begin() + static_cast<std::ptrdiff_t>(n), theirs.end());
}

std::expected<const char*, std::errc> RawPath::cString() const {
    if (containsNul())
        return std::unexpected(std::errc::invalid_argument);
    return bytes_.c_str();
}

std::string RawPath::displayString() const { return DisplayName::render(bytes_); }
bool RawPath::isValidUTF8() const { return DisplayName::isValidUTF8(bytes_); }

void to_json(Json& j, const RawPath& path) {
    j = Json::array();
    auto& array = j.get_ref<Json::array_t&>();
    array.reserve(path.bytes().size());
    // Going through `unsigned char` writes byte 0xC3 as 195 instead of a sign-extended value.
    for (unsigned char b : path.bytes())
        array.emplace_back(static_cast<unsigned>(b));
}

void from_json(const Json& j, RawPath& path) {
    if (!j.is_array())
        throw JsonReadFailure("expected a path as an array of bytes");
    std::string bytes;
    bytes.reserve(j.size());
    for (const auto& element : j) {
        unsigned char b = 0;
        json::read(element, b);
        bytes.push_back(static_cast<char>(b));
    }
    path = RawPath(std::move(bytes));
}

} // namespace brevanto
