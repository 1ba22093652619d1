#pragma once
// Turns the removals a page asks for into a reviewed plan: each request is walked by
// descriptor from its authorised root and checked against the scope, the protected-path
// policy, the fixture marker, the file flags and the item refusal; what passes becomes an
// item that records the folders on its way and its own state, so that the executor can
// prove nothing changed, and what does not is listed with the reason the user sees.
// A folder the user picked that holds something refused (or the home folder itself) is
// never offered whole: it is listed with the reason, and its items are offered instead,
// each checked in its own right, so that what is refused among them is listed with its
// reason and the rest can go.
// Nothing on disk is changed; the only slow step is measuring the accepted items.

#include "CleanupEngine/DescriptorWalk.h"
#include "CleanupEngine/FileOperations.h"
#include "CleanupEngine/ItemMeasurer.h"
#include "CleanupEngine/MutationScope.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

/// One requested removal.
struct CleanupRequest {
    RawPath path;
    CleanupOrigin origin;
    RiskLevel risk = RiskLevel::reviewRequired;
    std::optional<RawPath> mustNotBeRunning; // an application that must not run when it is moved
    std::vector<std::string> notes;

    bool operator==(const CleanupRequest&) const = default;
};

class CleanupPlanner {
public:
    /// What checking one request found: where it lies, the folders on the way from the
    /// root to its parent, and its state.
    struct Found {
        ScopedLocation location;
        std::vector<FileIdentity> ancestors;
        ObjectState state;

        bool operator==(const Found&) const = default;
    };

    MutationScope scope;
    ProtectedPathPolicy policy;
    /// Measures the accepted items; by default with the scanner, three paths at a time.
    ItemMeasure measure;
    FileOperations* operations = &FileOperations::real();

    CleanupPlanner(MutationScope scope, ProtectedPathPolicy policy, ItemMeasure measure = {});

    /// The plan for `requests`, in any order, recorded at `now`. Never fails: every
    /// request that cannot be offered is listed as blocked with its reason.
    CleanupPlan makePlan(std::string title, std::vector<CleanupRequest> requests, Date now) const;

    /// The checks of one request: what was found, or why it is blocked.
    std::expected<Found, BlockedItem> check(const CleanupRequest& request) const;

    /// What checking one request decided, with whether a hand-picked folder refused for
    /// what it holds (or the home folder itself) is offered instead as the items inside it.
    struct Checked {
        std::expected<Found, BlockedItem> result;
        bool offeredAsItsItems = false;
    };
    Checked inspect(const CleanupRequest& request) const;

    /// Whether a fixture root is one: its path holds "/BrevantoFixtures/", it opens as a
    /// folder without a link on its path, and it holds the regular file
    /// `ProtectedPathPolicy::fixtureMarker`.
    static bool isMarkedFixture(const RawPath& root, FileOperations& operations = FileOperations::real());
};

} // namespace brevanto

template <>
struct std::hash<brevanto::CleanupRequest> {
    size_t operator()(const brevanto::CleanupRequest& r) const noexcept {
        return brevanto::hashValues(r.path, r.origin, std::string(brevanto::rawValue(r.risk)),
                                    r.mustNotBeRunning, r.notes);
    }
};
