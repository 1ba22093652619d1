/*
 * Packs the names of a directory into one shared byte string and records where each one lies.
 */
#include "Scanner/ListingInParts.h"

namespace brevanto {

void DirectoryNames::add(std::string_view name, unsigned char type, std::uint64_t inode) {
    // Must precede the append, since the offset is the buffer's size so far: "ab" then "c" get
    // offsets 0 and 3.
    names_.push_back(Name{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(name.size()),
                          inode, type});
    bytes_.append(name);
    bytes_.push_back('\0');
}

} // namespace brevanto
