/*
 * Turns what was measured about a path into bounds on the bytes its removal could free, and folds
 * many such paths into one figure. Control in combined runs through collapse, which drops nested
 * paths and repeated hard links, then through estimate for each survivor, then through add. That
 * order matters: summing before collapsing would count a folder's contents twice. A missing
 * measurement travels as an empty optional and empties the sum it joins, so it cannot pass for
 * zero. No state outlives a call.
 */
#include "SystemDataInspector/RecoveryEstimator.h"

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <unordered_set>

namespace brevanto::RecoveryEstimator {

namespace {

/// A path's components as one key, "/" first when it is absolute, so that two spellings
/// of one place ("/a//b", "/a/b") meet and every ancestor's key is a prefix of the
/// components.
std::vector<std::string> ancestorKeys(const RawPath& path) {
    // The absolute path /a/b gives "/", "/a", "/a/b" and the relative a/b gives "", "a", "a/b", so
    // the two kinds share no key. The last key is the path itself, which collapse relies on
    // through keys.back().
    std::vector<std::string> keys;
    std::string key = path.isAbsolute() ? "/" : "";
    keys.push_back(key);
    for (std::string_view component : path.components()) {
        if (!key.empty() && key != "/")
            key += '/';
        key += component;
        keys.push_back(key);
    }
    return keys;
}

// Both sides must hold a value, so a sum that was reset stays absent whatever follows: 5, absent,
// 7 ends absent, not 12.
void add(std::optional<std::int64_t>& sum, const std::optional<std::int64_t>& value) {
    if (sum && value)
        sum = saturatingAdd(*sum, *value);
    else
        sum.reset();
}

} // namespace

namespace Reason {

std::string hardLink(std::uint32_t links) {
    return "Hard-linked (" + std::to_string(links) +
           " links): other links keep the blocks after one path is removed.";
}

std::string shared(std::int64_t bytes) {
    return ByteFormatting::string(bytes, ByteUnitStyle::decimal) +
           " is shared with other files (clones) and is not counted.";
}

} // namespace Reason

RecoveryEstimate estimate(const Candidate& candidate) {
    RecoveryEstimate out;
    out.logicalBytes = candidate.logicalBytes;
    if (!candidate.allocatedBytes) {
        out.isPartial = true;
        out.confidence = EvidenceConfidence::unknown;
        out.reasons = {std::string(Reason::unmeasured)};
        return out;
    }
    const std::int64_t allocated = *candidate.allocatedBytes;
    out.allocatedBytes = allocated;
    // Checked before rule, sharing and links, so both bounds are 0 even when the other figures
    // would allow more.
    if (candidate.isProtectedDescendant) {
        out.minimumRecoverableBytes = 0;
        out.maximumRecoverableBytes = 0;
        out.isPartial = true;
        out.confidence = EvidenceConfidence::bounded;
        out.reasons = {std::string(Reason::protectedDescendant)};
        return out;
    }

    if (!candidate.rule)
        out.reasons.emplace_back(Reason::noRule);
    if (!candidate.isComplete)
        out.reasons.emplace_back(Reason::partial);
    // A private figure outside 0 to allocated is dropped, not clamped, so the subtraction below
    // cannot go negative.
    std::optional<std::int64_t> privateBytes;
    if (candidate.privateBytes && *candidate.privateBytes >= 0 && *candidate.privateBytes <= allocated)
        privateBytes = candidate.privateBytes;
    // Whatever is not known to be private is taken as shared; a measurement that gives
    // neither shares nothing that is known.
    const std::int64_t sharedGiven = candidate.sharedBytes ? *candidate.sharedBytes
                                     : privateBytes        ? allocated - *privateBytes
                                                           : 0;
    // std::clamp needs a low bound no greater than the high one, hence the max with 0. With 100
    // allocated and 30 private, shared is 70 and exclusive 30; a given shared figure of 150 is cut
    // to 100 and leaves 0.
    const std::int64_t shared =
        std::clamp<std::int64_t>(sharedGiven, 0, std::max<std::int64_t>(allocated, 0));
    const bool hardLinked = candidate.linkCount >= 2;
    std::int64_t exclusive = 0;
    if (hardLinked)
        out.reasons.push_back(Reason::hardLink(candidate.linkCount));
    else
        exclusive = std::max<std::int64_t>(allocated - shared, 0);
    if (shared > 0)
        out.reasons.push_back(Reason::shared(shared));

    if (!candidate.rule) {
        out.maximumRecoverableBytes = 0;
        out.confidence = EvidenceConfidence::unknown;
    } else if (candidate.isComplete) {
        out.reasons.emplace_back(Reason::trash);
        // Nothing is released before the Trash is emptied.
        out.minimumRecoverableBytes = 0;
        out.maximumRecoverableBytes = exclusive;
        out.confidence =
            shared > 0 || hardLinked ? EvidenceConfidence::bounded : EvidenceConfidence::measured;
    } else {
        out.maximumRecoverableBytes = exclusive;
        out.confidence = EvidenceConfidence::bounded;
    }
    if (shared > 0 && exclusive == 0)
        out.reasons.emplace_back(Reason::allShared);

    // With neither figure usable, shared is 0 only by default, so it is not reported as known.
    if (candidate.sharedBytes || privateBytes)
        out.knownSharedBytes = shared;
    out.knownPrivateBytes = privateBytes;
    out.isPartial = !candidate.isComplete || shared > 0;
    return out;
}

std::vector<Candidate> collapse(const std::vector<Candidate>& candidates) {
    std::vector<const Candidate*> sorted;
    sorted.reserve(candidates.size());
    for (const Candidate& candidate : candidates)
        sorted.push_back(&candidate);
    // Shallower paths come first, so an ancestor is in keptPaths before anything below it is
    // tested; the path comparison makes ties independent of input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Candidate* a, const Candidate* b) {
        const size_t depthA = a->path.components().size();
        const size_t depthB = b->path.components().size();
        return depthA != depthB ? depthA < depthB : a->path < b->path;
    });

    std::unordered_set<std::string> keptPaths;
    std::unordered_set<FileIdentity> keptIdentities;
    std::vector<Candidate> kept;
    for (const Candidate* candidate : sorted) {
        const std::vector<std::string> keys = ancestorKeys(candidate->path);
        // The keys include the path itself, so an exact duplicate is dropped as well as a
        // descendant.
        if (std::any_of(keys.begin(), keys.end(),
                        [&](const std::string& key) { return keptPaths.contains(key); }))
            continue;
        // Links to one file can sit in unrelated folders, where the path test misses them. The
        // first in sorted order wins.
        if (candidate->identity && candidate->linkCount >= 2 && keptIdentities.contains(*candidate->identity))
            continue;
        keptPaths.insert(keys.back());
        if (candidate->identity)
            keptIdentities.insert(*candidate->identity);
        kept.push_back(*candidate);
    }
    return kept;
}

RecoveryEstimate combined(const std::vector<Candidate>& candidates) {
    RecoveryEstimate out;
    out.minimumRecoverableBytes = 0;
    out.maximumRecoverableBytes = 0;
    out.knownSharedBytes = 0;
    out.allocatedBytes = 0;
    out.knownPrivateBytes = 0;
    // Confidence starts at the best value and only falls, from measured to bounded to unknown. An
    // empty list therefore gives zeros marked measured.
    out.confidence = EvidenceConfidence::measured;
    std::unordered_set<FileIdentity> seen;
    for (const Candidate& candidate : collapse(candidates)) {
        // Catches repeated identities that collapse lets through because the link count is below
        // 2.
        if (candidate.identity && !seen.insert(*candidate.identity).second)
            continue;
        const RecoveryEstimate one = estimate(candidate);
        add(out.minimumRecoverableBytes, one.minimumRecoverableBytes);
        add(out.maximumRecoverableBytes, one.maximumRecoverableBytes);
        add(out.knownSharedBytes, one.knownSharedBytes);
        add(out.allocatedBytes, one.allocatedBytes);
        add(out.knownPrivateBytes, one.knownPrivateBytes);
        out.isPartial = out.isPartial || one.isPartial;
        if (one.confidence == EvidenceConfidence::unknown)
            out.confidence = EvidenceConfidence::unknown;
        else if (one.confidence == EvidenceConfidence::bounded &&
                 out.confidence != EvidenceConfidence::unknown)
            out.confidence = EvidenceConfidence::bounded;
        // Only the leading reason of each estimate is kept, so the order in which estimate adds
        // them decides what shows here: a missing rule comes before a partial measurement, then
        // links, sharing and the Trash.
        if (!one.reasons.empty() &&
            std::find(out.reasons.begin(), out.reasons.end(), one.reasons.front()) == out.reasons.end())
            out.reasons.push_back(one.reasons.front());
    }
    return out;
}

} // namespace brevanto::RecoveryEstimator
