/*
 * Checks the estimate of how many bytes a cleanup can free: for one candidate, for a list reduced
 * to paths that do not overlap, and for a whole list added up. Candidates are built from a small
 * record of facts whose defaults describe the simple case, so each case names only what differs
 * from it. Estimates are mostly compared whole, which also fixes the wording and order of their
 * reasons. The combined figures build on both the single estimates and the collapsed list, so a
 * change to either of those shows up there too.
 */
#include "SystemDataInspector/RecoveryEstimator.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brevanto;
using RecoveryEstimator::Candidate;
namespace Reason = RecoveryEstimator::Reason;

namespace {

using Bytes = std::optional<std::int64_t>;
// An absent figure means unknown and is kept apart from 0, which is a known amount.
constexpr auto none = std::nullopt;

// The other fields keep their defaults; the cases here vary only whether a candidate has a rule,
// not what the rule says.
CleanupRule verifiedRule() {
    CleanupRule rule;
    rule.id = "r";
    rule.version = 1;
    return rule;
}

// The defaults give 1,000 allocated bytes that are covered by a rule, fully measured and held by
// one link. Designated initializers must name the fields in the order declared here, so reordering
// them breaks the cases below.
struct Facts {
    Bytes allocated = 1'000;
    bool hasRule = true;
    bool complete = true;
    std::uint32_t links = 1;
    Bytes shared = none;
    Bytes privateBytes = none;
    bool protectedDescendant = false;
};

Candidate candidate(const std::string& path, const Facts& facts) {
    Candidate c;
    c.path = RawPath(path);
    if (facts.hasRule)
        c.rule = verifiedRule();
    c.allocatedBytes = facts.allocated;
    // Differs from the 1,000 allocated bytes, so an estimate that mixed up the two sizes would
    // fail.
    c.logicalBytes = 1'500;
    c.isComplete = facts.complete;
    c.linkCount = facts.links;
    c.sharedBytes = facts.shared;
    c.privateBytes = facts.privateBytes;
    c.isProtectedDescendant = facts.protectedDescendant;
    return c;
}

// A string is not made implicitly from a string_view, so the fixed reason texts need this to go
// into a list of strings.
std::string s(std::string_view text) {
    return std::string(text);
}

TEST(RecoveryEstimator, ReasonTexts) {
    EXPECT_EQ(Reason::hardLink(2),
              "Hard-linked (2 links): other links keep the blocks after one path is removed.");
    EXPECT_EQ(Reason::shared(600), "600 bytes is shared with other files (clones) and is not counted.");
    // Sizes use decimal units: 1,500,000 bytes is 1.50 MB, where a unit of 1,048,576 bytes would
    // give 1.43.
    EXPECT_EQ(Reason::shared(1'500'000), "1.50 MB is shared with other files (clones) and is not counted.");
}

TEST(RecoveryEstimator, EstimatesOneCandidate) {
    struct Case {
        const char* name;
        Facts facts;
        RecoveryEstimate expected;
    };
    using C = EvidenceConfidence;
    // The expected values are positional: logical, allocated, minimum, maximum, shared and private
    // bytes, then a flag, the confidence and the reasons. The maximum is the allocation less what
    // is shared: 400 private of 1,000 leaves 600 shared and at most 400 to gain, and 5,000 shared
    // is cut to 1,000 and leaves 0. A second link or a missing rule brings the maximum to 0 by
    // itself. The minimum is 0 or absent, never a promise of freed space.
    const Case cases[] = {
        {"unmeasured, whatever its rule or flags",
         {.allocated = none, .complete = false, .links = 3, .shared = 5, .protectedDescendant = true},
         {1'500, none, none, none, none, none, true, C::unknown, {s(Reason::unmeasured)}}},
        {"a protected descendant, even complete and covered",
         {.protectedDescendant = true},
         {1'500, 1'000, 0, 0, none, none, true, C::bounded, {s(Reason::protectedDescendant)}}},
        {"complete, one link, no shared or private figure",
         {},
         {1'500, 1'000, 0, 1'000, none, none, false, C::measured, {s(Reason::trash)}}},
        {"two links keep every block",
         {.links = 2},
         {1'500, 1'000, 0, 0, none, none, false, C::bounded, {Reason::hardLink(2), s(Reason::trash)}}},
        {"400 private of 1,000: the rest is shared",
         {.privateBytes = 400},
         {1'500, 1'000, 0, 400, 600, 400, true, C::bounded, {Reason::shared(600), s(Reason::trash)}}},
        {"private bytes above the allocation are ignored",
         {.privateBytes = 1'200},
         {1'500, 1'000, 0, 1'000, none, none, false, C::measured, {s(Reason::trash)}}},
        {"negative private bytes are ignored",
         {.privateBytes = -1},
         {1'500, 1'000, 0, 1'000, none, none, false, C::measured, {s(Reason::trash)}}},
        {"shared bytes above the allocation are clamped to it",
         {.shared = 5'000},
         {1'500,
          1'000,
          0,
          0,
          1'000,
          none,
          true,
          C::bounded,
          {Reason::shared(1'000), s(Reason::trash), s(Reason::allShared)}}},
        {"a given shared figure beside a private one",
         {.shared = 100, .privateBytes = 900},
         {1'500, 1'000, 0, 900, 100, 900, true, C::bounded, {Reason::shared(100), s(Reason::trash)}}},
        {"no rule: never a positive maximum",
         {.hasRule = false},
         {1'500, 1'000, none, 0, none, none, false, C::unknown, {s(Reason::noRule)}}},
        {"no rule, partial, all shared",
         {.hasRule = false, .complete = false, .shared = 1'000},
         {1'500,
          1'000,
          none,
          0,
          1'000,
          none,
          true,
          C::unknown,
          {s(Reason::noRule), s(Reason::partial), Reason::shared(1'000), s(Reason::allShared)}}},
        {"covered but measured in part: no minimum",
         {.complete = false},
         {1'500, 1'000, none, 1'000, none, none, true, C::bounded, {s(Reason::partial)}}},
        {"hard-linked and shared: nothing exclusive",
         {.links = 3, .shared = 10},
         {1'500,
          1'000,
          0,
          0,
          10,
          none,
          true,
          C::bounded,
          {Reason::hardLink(3), Reason::shared(10), s(Reason::trash), s(Reason::allShared)}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecoveryEstimator::estimate(candidate("/p", c.facts)), c.expected) << c.name;
}

// Keeps the order given, so the comparisons below also check the order in which collapse returns
// its paths.
std::vector<std::string> paths(const std::vector<Candidate>& candidates) {
    std::vector<std::string> out;
    for (const Candidate& c : candidates)
        out.push_back(c.path.bytes());
    return out;
}

TEST(RecoveryEstimator, CollapseKeepsOutermostPathsAndOneLinkOfAFile) {
    EXPECT_EQ(paths(RecoveryEstimator::collapse(
                  {candidate("/a/bc", {}), candidate("/a/b", {}), candidate("/a", {})})),
              (std::vector<std::string>{"/a"}));
    // A comparison of bytes would take "/a/b" for a parent of "/a/bc" and lose the second path.
    EXPECT_EQ(paths(RecoveryEstimator::collapse({candidate("/a/bc", {}), candidate("/a/b", {})})),
              (std::vector<std::string>{"/a/b", "/a/bc"}))
        << "a shared first byte is not a shared folder";
    // Both paths start with the components a and b, so the second lies inside the first. The path
    // that stays keeps its own spelling, doubled and trailing slashes included.
    EXPECT_EQ(paths(RecoveryEstimator::collapse({candidate("/a//b/", {}), candidate("/a/b/c", {})})),
              (std::vector<std::string>{"/a//b/"}))
        << "paths are compared by component";

    Candidate first = candidate("/y/h", {.links = 2});
    Candidate second = candidate("/x/h", {.links = 2});
    Candidate single = candidate("/z/h", {.links = 1});
    // All three share one identity, so what sets them apart below is their path and link count.
    first.identity = second.identity = single.identity = FileIdentity{7, 42};
    // "/x/h" and "/y/h" have two components each and sort by bytes, so "/x/h" stays although it
    // was given second. "/b/c/d" has three components and comes last.
    EXPECT_EQ(paths(RecoveryEstimator::collapse({first, second, candidate("/b/c/d", {})})),
              (std::vector<std::string>{"/x/h", "/b/c/d"}))
        << "fewest components first, then path bytes; the later link goes";
    EXPECT_EQ(paths(RecoveryEstimator::collapse({first, single})), (std::vector<std::string>{"/y/h", "/z/h"}))
        << "a path with one link is never a repeated hard link";
}

TEST(RecoveryEstimator, CombinedEstimate) {
    const RecoveryEstimate empty = RecoveryEstimator::combined({});
    // Nothing to clean up is a known result: the sums are 0 with measured confidence, while the
    // logical size is absent.
    EXPECT_EQ(empty, (RecoveryEstimate{none, 0, 0, 0, 0, 0, false, EvidenceConfidence::measured, {}}));

    // Collapsed: "/a" (unmeasured), "/e", "/b/c" ("/b/c/d" lies inside it); "/b/c" is
    // the same file as "/e", which comes first, so it is not counted again.
    Candidate sameFile = candidate("/b/c", {.privateBytes = 1'000});
    // This candidate has one link, so collapse alone would keep it; the sum recognises it by its
    // identity.
    sameFile.identity = FileIdentity{1, 9};
    Candidate first = candidate("/e", {});
    first.identity = FileIdentity{1, 9};
    const RecoveryEstimate mixed = RecoveryEstimator::combined(
        {sameFile, candidate("/b/c/d", {}), first, candidate("/a", {.allocated = none})});
    // One unmeasured candidate makes every total absent, since a sum of the rest would pass for
    // the whole. The reasons follow the collapsed order, "/a" before "/e".
    EXPECT_EQ(mixed, (RecoveryEstimate{none,
                                       none,
                                       none,
                                       none,
                                       none,
                                       none,
                                       true,
                                       EvidenceConfidence::unknown,
                                       {s(Reason::unmeasured), s(Reason::trash)}}));

    const RecoveryEstimate bounded =
        RecoveryEstimator::combined({candidate("/a", {}), candidate("/b", {.privateBytes = 400})});
    // Allocated is 1,000 + 1,000 and the maximum 1,000 + 400. Both estimates give the trash
    // reason, but it is listed once, where it first appeared.
    EXPECT_EQ(bounded, (RecoveryEstimate{none,
                                         2'000,
                                         0,
                                         1'400,
                                         none,
                                         none,
                                         true,
                                         EvidenceConfidence::bounded,
                                         {s(Reason::trash), Reason::shared(600)}}))
        << "known shared and private bytes are absent once one estimate lacks them";

    // Two of these already exceed the range of a signed 64-bit integer, so the sum has to stop at
    // the largest value instead of overflowing. Being one below that value, no single candidate
    // can produce the expected total.
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max() - 1;
    const RecoveryEstimate saturated = RecoveryEstimator::combined({candidate("/a", {.allocated = huge}),
                                                                    candidate("/b", {.allocated = huge}),
                                                                    candidate("/c", {.allocated = huge})});
    EXPECT_EQ(saturated.allocatedBytes, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturated.maximumRecoverableBytes, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturated.minimumRecoverableBytes, 0);
}

} // namespace
