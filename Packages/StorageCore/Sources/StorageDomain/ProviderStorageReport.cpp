/*
 * Turns a provider's answers into display text, JSON and hash values. The availability variant
 * drives most of the logic: its index picks the JSON case name, and its active alternative decides
 * the payload, the sentence and what is hashed. The other types are written as JSON objects and
 * read back under the same keys, a report nesting an availability and a list of resources. Nothing
 * here keeps state between calls.
 */
#include "StorageDomain/ProviderStorageReport.h"

#include "StorageDomain/Sentence.h"

#include <array>
#include <string_view>

namespace brevanto {

namespace {

// Indexed by `value.index()` when writing, so the order must match the alternatives of the
// variant: index 1 is NotInstalled and gives "notInstalled". Reordering one side alone still
// compiles but stores a state under another state's name.
constexpr std::array<std::string_view, 4> availabilityCases{"available", "notInstalled", "unsupported",
                                                            "blocked"};

// Merges several lambdas into one visitor by inheriting their call operators. An alternative that
// no lambda accepts fails to compile, so a new state cannot be overlooked in the visits below.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

} // namespace

std::string ProviderAvailability::description() const {
    // `std::visit` needs the same return type from each lambda, so the fixed texts are wrapped in
    // `std::string`.
    return std::visit(Overloaded{
                          [](const Available& a) {
                              return a.version ? "Available (" + Sentence::value(*a.version) + ")"
                                               : std::string("Available");
                          },
                          [](const NotInstalled&) { return std::string("Not installed"); },
                          [](const Unsupported& u) { return "Unsupported: " + u.reason; },
                          [](const Blocked& b) { return "Blocked: " + b.reason; },
                      },
                      value);
}

void to_json(Json& j, const ProviderAvailability& a) {
    // Starts as an object, not null, because NotInstalled adds nothing and is then written with an
    // empty payload.
    Json payload = Json::object();
    std::visit(
        Overloaded{
            [&](const ProviderAvailability::Available& v) { json::put(payload, "version", v.version); },
            [](const ProviderAvailability::NotInstalled&) {},
            [&](const ProviderAvailability::Unsupported& v) { json::put(payload, "reason", v.reason); },
            [&](const ProviderAvailability::Blocked& v) { json::put(payload, "reason", v.reason); },
        },
        a.value);
    j = json::taggedCase(availabilityCases[a.value.index()], std::move(payload));
}

// The final branch takes whatever name the three tests before it did not match, so a name added to
// the table needs its own test ahead of it or it would be read as Blocked.
void from_json(const Json& j, ProviderAvailability& a) {
    auto [name, payload] = json::readTaggedCase(j, availabilityCases);
    if (name == "available") {
        ProviderAvailability::Available v;
        json::optional(*payload, "version", v.version);
        a.value = std::move(v);
    } else if (name == "notInstalled") {
        a.value = ProviderAvailability::NotInstalled{};
    } else if (name == "unsupported") {
        ProviderAvailability::Unsupported v;
        json::require(*payload, "reason", v.reason);
        a.value = std::move(v);
    } else {
        ProviderAvailability::Blocked v;
        json::require(*payload, "reason", v.reason);
        a.value = std::move(v);
    }
}

void to_json(Json& j, const ManagedStorageResource& r) {
    j = Json::object();
    json::put(j, "id", r.id);
    json::put(j, "providerID", r.providerID);
    json::put(j, "title", r.title);
    json::put(j, "resourceType", r.resourceType);
    json::put(j, "path", r.path);
    json::put(j, "reportedSize", r.reportedSize);
    json::put(j, "estimatedRecoverableSize", r.estimatedRecoverableSize);
    json::put(j, "isInUse", r.isInUse);
    json::put(j, "isShared", r.isShared);
    json::put(j, "removalConsequences", r.removalConsequences);
    json::put(j, "supportedManagementAction", r.supportedManagementAction);
    json::put(j, "canExecute", r.canExecute);
}

// The six `std::optional` fields go through `json::optional` and the rest are required, including
// `canExecute`, although the struct gives it a default of false.
void from_json(const Json& j, ManagedStorageResource& r) {
    json::require(j, "id", r.id);
    json::require(j, "providerID", r.providerID);
    json::require(j, "title", r.title);
    json::require(j, "resourceType", r.resourceType);
    json::optional(j, "path", r.path);
    json::optional(j, "reportedSize", r.reportedSize);
    json::optional(j, "estimatedRecoverableSize", r.estimatedRecoverableSize);
    json::optional(j, "isInUse", r.isInUse);
    json::optional(j, "isShared", r.isShared);
    json::require(j, "removalConsequences", r.removalConsequences);
    json::optional(j, "supportedManagementAction", r.supportedManagementAction);
    json::require(j, "canExecute", r.canExecute);
}

void to_json(Json& j, const ProviderStorageReport& r) {
    j = Json::object();
    json::put(j, "providerID", r.providerID);
    json::put(j, "title", r.title);
    json::put(j, "availability", r.availability);
    json::put(j, "resources", r.resources);
    json::put(j, "notes", r.notes);
    json::put(j, "observedAt", r.observedAt);
}

void from_json(const Json& j, ProviderStorageReport& r) {
    json::require(j, "providerID", r.providerID);
    json::require(j, "title", r.title);
    json::require(j, "availability", r.availability);
    json::require(j, "resources", r.resources);
    json::require(j, "notes", r.notes);
    json::require(j, "observedAt", r.observedAt);
}

void to_json(Json& j, const StorageExplanation& e) {
    j = Json::object();
    json::put(j, "resourceID", e.resourceID);
    json::put(j, "explanation", e.explanation);
    json::put(j, "removalConsequences", e.removalConsequences);
    json::put(j, "rebuildable", e.rebuildable);
    json::put(j, "canExecute", e.canExecute);
}

void from_json(const Json& j, StorageExplanation& e) {
    json::require(j, "resourceID", e.resourceID);
    json::require(j, "explanation", e.explanation);
    json::require(j, "removalConsequences", e.removalConsequences);
    // Has three states: true, false and no value when the answer is not known, so it must not be
    // collapsed into a plain bool.
    json::optional(j, "rebuildable", e.rebuildable);
    json::require(j, "canExecute", e.canExecute);
}

void to_json(Json& j, const ManagedRecoveryPlan& p) {
    j = Json::object();
    json::put(j, "providerID", p.providerID);
    json::put(j, "resourceIDs", p.resourceIDs);
    json::put(j, "estimatedRecoverableBytes", p.estimatedRecoverableBytes);
    json::put(j, "steps", p.steps);
    json::put(j, "canExecute", p.canExecute);
    json::put(j, "notes", p.notes);
}

void from_json(const Json& j, ManagedRecoveryPlan& p) {
    json::require(j, "providerID", p.providerID);
    json::require(j, "resourceIDs", p.resourceIDs);
    // An absent estimate means unknown and stays distinct from an estimate of 0.
    json::optional(j, "estimatedRecoverableBytes", p.estimatedRecoverableBytes);
    json::require(j, "steps", p.steps);
    json::require(j, "canExecute", p.canExecute);
    json::require(j, "notes", p.notes);
}

} // namespace brevanto

// Mixes the same things the defaulted `==` compares, so equal values hash alike. Seeding with the
// index gives Unsupported and Blocked different input even when their reasons match; NotInstalled
// has no payload and returns the seed unchanged.
size_t std::hash<brevanto::ProviderAvailability>::operator()(
    const brevanto::ProviderAvailability& a) const noexcept {
    using A = brevanto::ProviderAvailability;
    // The case's position first, then its payload.
    std::size_t seed = brevanto::hashValues(a.value.index());
    // `has_value()` is hashed beside the text so that an absent version differs in input from a
    // present one that equals the fallback.
    if (const auto* v = std::get_if<A::Available>(&a.value))
        brevanto::hashCombine(seed, brevanto::hashValues(v->version.has_value(), v->version.value_or("")));
    else if (const auto* v = std::get_if<A::Unsupported>(&a.value))
        brevanto::hashCombine(seed, brevanto::hashValues(v->reason));
    else if (const auto* v = std::get_if<A::Blocked>(&a.value))
        brevanto::hashCombine(seed, brevanto::hashValues(v->reason));
    return seed;
}
