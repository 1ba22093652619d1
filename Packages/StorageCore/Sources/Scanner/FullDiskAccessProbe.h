#pragma once
// Whether this program may read the folders that macOS shows only to applications with
// Full Disk Access, found out by trying: a few such folders are opened and read, and how
// the attempts end gives the answer. Linux has no such permission, so its list of
// folders to try is empty and the answer there is always `unknown`.

#include "Scanner/SystemCalls.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

enum class FullDiskAccessStatus {
    /// A protected folder could be opened and read.
    granted,
    /// At least one was refused with a permission error and none could be read.
    denied,
    /// No folder gave an answer either way.
    unknown,
};

template <>
struct EnumNames<FullDiskAccessStatus> {
    static constexpr std::array<std::pair<FullDiskAccessStatus, std::string_view>, 3> values{{
        {FullDiskAccessStatus::granted, "granted"},
        {FullDiskAccessStatus::denied, "denied"},
        {FullDiskAccessStatus::unknown, "unknown"},
    }};
};

/// Whether the running platform has such a permission at all. Where it has none the
/// answer is always `unknown`, and checking again can change nothing.
#ifdef __linux__
inline constexpr bool platformHasFullDiskAccess = false;
#else
inline constexpr bool platformHasFullDiskAccess = true;
#endif

/// What the overview bar takes: granted, refused, or not known.
std::optional<bool> isGranted(FullDiskAccessStatus status);

struct FullDiskAccessProbe {
    /// One folder to try: an absolute path, or one relative to the home folder.
    struct Candidate {
        std::string_view path;
        bool inHome = false;
    };
    static constexpr std::array<Candidate, 4> darwinCandidates{{
        {"Library/Safari", true},
        {"Library/Mail", true},
        {"Library/Messages", true},
        {"/Library/Application Support/com.apple.TCC", false},
    }};
    /// Linux guards no folder behind a permission of this kind.
    static constexpr std::span<const Candidate> linuxCandidates{};

    /// Tried in order.
    std::vector<RawPath> candidates{};

    /// The running platform's candidates for this home folder.
    static FullDiskAccessProbe standard(const RawPath& home);
    static FullDiskAccessProbe standard(const RawPath& home, std::span<const Candidate> table);

    /// `granted` at the first candidate folder that opens (refusing links anywhere in
    /// its path) and reads one entry, however many were refused before it; `denied` when
    /// at least one was refused (EPERM, EACCES) and none read; otherwise `unknown`.
    /// A candidate that is missing, is not a folder or is a link gives no answer.
    FullDiskAccessStatus check(SystemCalls& calls = SystemCalls::real()) const;

    bool operator==(const FullDiskAccessProbe&) const = default;
};

} // namespace brevanto
