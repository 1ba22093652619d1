#pragma once
// What a scan covers: a mounted volume, or a folder the user added.

#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"
#include "StorageDomain/Volume.h"

#include <optional>
#include <string>
#include <variant>

namespace brevanto {

struct ScanTarget {
    std::variant<Volume, RawPath> value;

    static ScanTarget volume(Volume volume) { return {std::move(volume)}; }
    static ScanTarget folder(RawPath path) { return {std::move(path)}; }

    bool isVolume() const { return std::holds_alternative<Volume>(value); }
    bool isFolder() const { return std::holds_alternative<RawPath>(value); }
    const Volume* volumeValue() const { return std::get_if<Volume>(&value); }
    const RawPath* folderPath() const { return std::get_if<RawPath>(&value); }

    /// "volume:" and the volume's `id`, or "folder:" and the folder's display path. Two
    /// folders whose bytes render alike share an id while they stay different targets.
    std::string id() const;

    /// Same case and equal payload, the whole volume record compared.
    bool operator==(const ScanTarget&) const = default;

    /// Whether both name the same place, whatever each record says of it now: the same
    /// volume `id`, or the same folder bytes. Every re-listing of the volumes brings a
    /// fresh record (new free space) of a selected volume, which is still the same target.
    bool isSameTarget(const ScanTarget& other) const;
    /// `isSameTarget` with a target that may be absent; two absent ones do not match.
    static bool same(const std::optional<ScanTarget>& a, const ScanTarget& b) {
        return a && a->isSameTarget(b);
    }
};

} // namespace brevanto

template <>
struct std::hash<brevanto::ScanTarget> {
    size_t operator()(const brevanto::ScanTarget& target) const noexcept {
        if (const auto* volume = target.volumeValue())
            return brevanto::hashValues(size_t{0}, *volume);
        return brevanto::hashValues(size_t{1}, *target.folderPath());
    }
};
