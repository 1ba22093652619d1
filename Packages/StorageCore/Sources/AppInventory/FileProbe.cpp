/*
 * Makes the home folder canonical, reads property lists and puts read failures into words. A
 * property list passes through the bounded file read first and the parser second, and a failure of
 * either step leaves as the same ReadFailure type.
 */
#include "AppInventory/FileProbe.h"

#include "Scanner/PlatformIO.h"
#include "Scanner/TextRepair.h"

#include <cerrno>

namespace brevanto::FileProbe {

std::string ReadFailure::text() const {
    switch (reason) {
    case Reason::tooLarge:
        return "tooLarge(" + std::to_string(size) + ")";
    case Reason::unreadable:
        return "unreadable(" + std::to_string(error) + ")";
    case Reason::missing:
        return "missing";
    case Reason::notRegularFile:
        return "notRegularFile";
    case Reason::dataless:
        return "dataless";
    }
    // Reached only when `reason` holds no enumerator; the switch has no default, so a compiler can
    // warn about one it does not handle.
    return "missing";
}

std::optional<RawPath> canonicalHome(const std::optional<RawPath>& home) {
    if (!home || !home->isAbsolute())
        return std::nullopt;
    if (std::optional<RawPath> real = PlatformIO::realPath(*home))
        return real;
    return home;
}

// The first call fixes the answer for the life of the process, and C++ makes concurrent first
// callers wait for that one initialisation. A later change of the environment is not seen.
std::optional<RawPath> currentHomeFolder() {
    // Once: every path the inventory builds on the home must agree, and resolving links
    // is the one file-system look-up the home needs.
    static const std::optional<RawPath> home = canonicalHome(PlatformIO::homeFolder());
    return home;
}

bool exists(const RawPath& path, SystemCalls& calls) {
    return kind(path, calls).has_value();
}

std::expected<PropertyList::Dictionary, ReadFailure> propertyList(const RawPath& path, std::int64_t limit,
                                                                  SystemCalls& calls) {
    std::expected<std::string, ReadFailure> bytes = readSmallFile(path, limit, calls);
    if (!bytes)
        return std::unexpected(bytes.error());
    std::optional<PropertyList> parsed = PropertyList::parse(*bytes);
    const PropertyList::Dictionary* top = parsed ? parsed->dictionary() : nullptr;
    if (!top)
        return std::unexpected(ReadFailure::unreadable(EINVAL));
    // `top` points into `parsed`, which ends with this function, so the dictionary is returned as
    // a copy.
    return *top;
}

std::string string(std::string_view bytes) {
    return repairedUTF8(bytes);
}

} // namespace brevanto::FileProbe
