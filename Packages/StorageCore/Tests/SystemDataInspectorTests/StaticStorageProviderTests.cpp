/*
 * Checks a provider that answers from a report handed to it when it is made, without looking at
 * any real tool. The first test reads the report back through the provider's methods; the second
 * asks for recovery plans and checks the sum, the order of the resources and that the plan has no
 * steps and can't be executed.
 */
#include "SystemDataInspector/StaticStorageProvider.h"

#include <gtest/gtest.h>
#include <limits>

namespace brevanto {

namespace {

// A nullopt estimate stands for a resource whose recoverable size is unknown, which is different
// from an estimate of 0.
ManagedStorageResource resourceWith(std::string id, std::optional<std::int64_t> estimate) {
    ManagedStorageResource resource;
    resource.id = std::move(id);
    resource.providerID = "tool";
    resource.removalConsequences = "Gone for good.";
    resource.estimatedRecoverableSize = estimate;
    return resource;
}

} // namespace

TEST(StaticStorageProvider, AnswersFromItsReport) {
    ProviderStorageReport report;
    report.providerID = "tool";
    report.title = "Tool";
    report.availability = ProviderAvailability::unsupported("old version");
    report.resources = {resourceWith("tool:a", 10)};
    report.observedAt = Date::fromSecondsSince1970(1'234'567);
    StaticStorageProvider provider("tool", "Tool", report);

    EXPECT_EQ(provider.identifier(), "tool");
    EXPECT_EQ(provider.title(), "Tool");
    EXPECT_EQ(provider.detect(), ProviderAvailability::unsupported("old version"));
    EXPECT_EQ(provider.inspect(), report);

    // Without notes the explanation is empty; with notes it is the first.
    EXPECT_EQ(provider.explain(report.resources[0]),
              (StorageExplanation{"tool:a", "", "Gone for good.", std::nullopt, false}));
    // A new provider is made from the changed report, since the first was given the report before
    // it had notes.
    report.notes = {"First.", "Second."};
    EXPECT_EQ(StaticStorageProvider("tool", "Tool", report).explain(report.resources[0]).explanation,
              "First.");
}

TEST(StaticStorageProvider, PlanSumsWhatIsEstimated) {
    StaticStorageProvider provider("tool", "Tool", {});
    struct Case {
        const char* label;
        std::vector<ManagedStorageResource> resources;
        std::int64_t estimate;
    };
    // Adding this value to itself would overflow a signed 64-bit integer, so the sum has to stop
    // at the maximum.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::vector<Case> cases{
        {"nothing estimated", {resourceWith("a", std::nullopt), resourceWith("b", std::nullopt)}, 0},
        {"no resources", {}, 0},
        {"some estimated",
         {resourceWith("a", 100), resourceWith("b", std::nullopt), resourceWith("c", 50)},
         150},
        {"beyond a 64-bit count", {resourceWith("a", most), resourceWith("b", most)}, most},
    };
    // Unknown estimates add nothing: 100, unknown and 50 give 150, and a list of unknowns gives 0.
    // A plan is returned even for an empty list.
    for (const Case& c : cases) {
        auto plan = provider.previewRecovery(c.resources);
        ASSERT_TRUE(plan.has_value()) << c.label;
        EXPECT_EQ(plan->estimatedRecoverableBytes, c.estimate) << c.label;
        EXPECT_EQ(plan->providerID, "tool");
        EXPECT_TRUE(plan->steps.empty());
        EXPECT_TRUE(plan->notes.empty());
        EXPECT_FALSE(plan->canExecute);
    }
    // The plan keeps the order of the request and doesn't sort the identifiers.
    auto ordered =
        provider.previewRecovery({resourceWith("z", 1), resourceWith("a", 2), resourceWith("m", 3)});
    EXPECT_EQ(ordered->resourceIDs, (std::vector<std::string>{"z", "a", "m"}));
}

} // namespace brevanto
