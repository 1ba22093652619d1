#pragma once
// One line of the space breakdown: a disk, partition, container, volume or a share of a
// volume, with its figure, where the figure comes from, and the lines it divides into.
// The children of a line are meant to add up to it exactly; `sumViolations` lists every
// line where they do not.

#include "StorageDomain/Int64Range.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/SpaceCategory.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brevanto {

struct SpaceLine {
    enum class Kind {
        disk,
        unpartitioned,
        partition,
        container,
        unusedByContainer,
        free,
        volume,
        containerMetadata,
        foundByScan,
        category,
        cloneSavings,
        notFound,
        countedAboveReported,
        /// What a file system without containers counts in use, where no scan divides it.
        used,
        /// Free blocks a file system keeps from ordinary processes.
        reserved,
    };

    /// Where `bytes` comes from.
    enum class Source {
        diskutil, // reported by the system's disk layout
        scan,     // measured by a scan
        derived,  // computed from other figures
    };

    /// Unique within one breakdown; the space page finds lines by it.
    std::string id{};
    Kind kind = Kind::disk;
    std::string title{};
    /// Negative only for clone savings, a measurement above the reported figure, and
    /// container metadata when the volumes report more than the container uses.
    std::int64_t bytes = 0;
    std::optional<Int64Range> range{};
    Source source = Source::derived;
    std::optional<SpaceCategory> category{};
    /// The space belongs to the system or to a structure the user must not remove.
    bool isProtected = false;
    /// The true figure can be larger: items under the line could not be read.
    bool isLowerBound = false;
    std::int64_t unreadableItems = 0;
    std::optional<std::string> deviceIdentifier{};
    std::vector<std::string> notes{};
    std::vector<SpaceLine> children{};

    SpaceLine() = default;
    /// `isLowerBound` starts false and `unreadableItems` 0.
    SpaceLine(std::string id, Kind kind, std::string title, std::int64_t bytes,
              std::optional<Int64Range> range, Source source, std::optional<SpaceCategory> category,
              bool isProtected, std::optional<std::string> deviceIdentifier, std::vector<std::string> notes,
              std::vector<SpaceLine> children);

    /// One text per line of this subtree whose children do not add up to it exactly,
    /// "<id>: children sum to <sum>, line is <bytes>", depth first.
    std::vector<std::string> sumViolations() const;
    /// The first line of this subtree, in pre-order, that the predicate accepts; null
    /// when none does. The pointer lives as long as this line.
    const SpaceLine* first(const std::function<bool(const SpaceLine&)>& predicate) const;

    bool operator==(const SpaceLine&) const = default;
};

template <>
struct EnumNames<SpaceLine::Kind> {
    static constexpr std::array<std::pair<SpaceLine::Kind, std::string_view>, 15> values{{
        {SpaceLine::Kind::disk, "disk"},
        {SpaceLine::Kind::unpartitioned, "unpartitioned"},
        {SpaceLine::Kind::partition, "partition"},
        {SpaceLine::Kind::container, "container"},
        {SpaceLine::Kind::unusedByContainer, "unusedByContainer"},
        {SpaceLine::Kind::free, "free"},
        {SpaceLine::Kind::volume, "volume"},
        {SpaceLine::Kind::containerMetadata, "containerMetadata"},
        {SpaceLine::Kind::foundByScan, "foundByScan"},
        {SpaceLine::Kind::category, "category"},
        {SpaceLine::Kind::cloneSavings, "cloneSavings"},
        {SpaceLine::Kind::notFound, "notFound"},
        {SpaceLine::Kind::countedAboveReported, "countedAboveReported"},
        {SpaceLine::Kind::used, "used"},
        {SpaceLine::Kind::reserved, "reserved"},
    }};
};

template <>
struct EnumNames<SpaceLine::Source> {
    static constexpr std::array<std::pair<SpaceLine::Source, std::string_view>, 3> values{{
        {SpaceLine::Source::diskutil, "diskutil"},
        {SpaceLine::Source::scan, "scan"},
        {SpaceLine::Source::derived, "derived"},
    }};
};

} // namespace brevanto

template <>
struct std::hash<brevanto::SpaceLine> {
    size_t operator()(const brevanto::SpaceLine& line) const noexcept;
};
