#pragma once
// What a managed-storage provider answers about the storage another tool manages
// (container engines, developer tools, model stores, package managers, ...): whether
// the tool is there, the resources it holds, an explanation of one resource and a
// preview of how the user could give space back through the tool.

#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brevanto {

/// The state of one managing tool.
struct ProviderAvailability {
    /// The tool was found and answered; `version` is absent when it reported none.
    struct Available {
        std::optional<std::string> version;
        bool operator==(const Available&) const = default;
    };
    /// The tool was not found.
    struct NotInstalled {
        bool operator==(const NotInstalled&) const = default;
    };
    /// The tool was found but its answer cannot be used.
    struct Unsupported {
        std::string reason;
        bool operator==(const Unsupported&) const = default;
    };
    /// The tool was found but did not let itself be asked (for example it timed out).
    struct Blocked {
        std::string reason;
        bool operator==(const Blocked&) const = default;
    };

    std::variant<Available, NotInstalled, Unsupported, Blocked> value{};

    static ProviderAvailability available(std::optional<std::string> version = std::nullopt) {
        return {Available{std::move(version)}};
    }
    static ProviderAvailability notInstalled() { return {NotInstalled{}}; }
    static ProviderAvailability unsupported(std::string reason) { return {Unsupported{std::move(reason)}}; }
    static ProviderAvailability blocked(std::string reason) { return {Blocked{std::move(reason)}}; }

    /// "Available", "Available (<version>)", "Not installed", "Unsupported: <reason>"
    /// or "Blocked: <reason>", joined without trimming.
    std::string description() const;
    /// True for `available`, with or without a version.
    bool isAvailable() const { return std::holds_alternative<Available>(value); }

    bool operator==(const ProviderAvailability&) const = default;
};

void to_json(Json& j, const ProviderAvailability& availability);
void from_json(const Json& j, ProviderAvailability& availability);

/// One piece of storage a tool manages, as its provider reports it.
struct ManagedStorageResource {
    std::string id{};
    std::string providerID{};
    std::string title{};
    /// A short word chosen by the provider.
    std::string resourceType{};
    std::optional<RawPath> path{};
    std::optional<std::int64_t> reportedSize{};
    std::optional<std::int64_t> estimatedRecoverableSize{};
    std::optional<bool> isInUse{};
    std::optional<bool> isShared{};
    std::string removalConsequences{};
    /// How the user can manage the resource with its tool (a command or a place in it).
    std::optional<std::string> supportedManagementAction{};
    bool canExecute = false;

    bool operator==(const ManagedStorageResource&) const = default;
};

void to_json(Json& j, const ManagedStorageResource& resource);
void from_json(const Json& j, ManagedStorageResource& resource);

/// What one provider reports in one reading.
struct ProviderStorageReport {
    std::string providerID{};
    std::string title{};
    ProviderAvailability availability{};
    std::vector<ManagedStorageResource> resources{};
    std::vector<std::string> notes{};
    Date observedAt{};

    const std::string& id() const { return providerID; }

    bool operator==(const ProviderStorageReport&) const = default;
};

void to_json(Json& j, const ProviderStorageReport& report);
void from_json(const Json& j, ProviderStorageReport& report);

/// A provider's explanation of one resource.
struct StorageExplanation {
    std::string resourceID{};
    std::string explanation{};
    std::string removalConsequences{};
    /// Whether the owning tool rebuilds or downloads it again by itself, when known.
    std::optional<bool> rebuildable{};
    bool canExecute = false;

    bool operator==(const StorageExplanation&) const = default;
};

void to_json(Json& j, const StorageExplanation& explanation);
void from_json(const Json& j, StorageExplanation& explanation);

/// A provider's preview of how the space of some of its resources could be given back.
struct ManagedRecoveryPlan {
    std::string providerID{};
    std::vector<std::string> resourceIDs{};
    std::optional<std::int64_t> estimatedRecoverableBytes{};
    /// What the user does, in order, in the owning tool.
    std::vector<std::string> steps{};
    bool canExecute = false;
    std::vector<std::string> notes{};

    bool operator==(const ManagedRecoveryPlan&) const = default;
};

void to_json(Json& j, const ManagedRecoveryPlan& plan);
void from_json(const Json& j, ManagedRecoveryPlan& plan);

} // namespace brevanto

template <>
struct std::hash<brevanto::ProviderAvailability> {
    size_t operator()(const brevanto::ProviderAvailability& a) const noexcept;
};
template <>
struct std::hash<brevanto::ManagedStorageResource> {
    size_t operator()(const brevanto::ManagedStorageResource& r) const noexcept {
        return brevanto::hashValues(r.id, r.providerID, r.title, r.resourceType, r.path, r.reportedSize,
                                    r.estimatedRecoverableSize, r.isInUse, r.isShared, r.removalConsequences,
                                    r.supportedManagementAction, r.canExecute);
    }
};
template <>
struct std::hash<brevanto::ProviderStorageReport> {
    size_t operator()(const brevanto::ProviderStorageReport& r) const noexcept {
        return brevanto::hashValues(r.providerID, r.title, r.availability, r.resources, r.notes,
                                    r.observedAt);
    }
};
template <>
struct std::hash<brevanto::StorageExplanation> {
    size_t operator()(const brevanto::StorageExplanation& e) const noexcept {
        return brevanto::hashValues(e.resourceID, e.explanation, e.removalConsequences, e.rebuildable,
                                    e.canExecute);
    }
};
template <>
struct std::hash<brevanto::ManagedRecoveryPlan> {
    size_t operator()(const brevanto::ManagedRecoveryPlan& p) const noexcept {
        return brevanto::hashValues(p.providerID, p.resourceIDs, p.estimatedRecoverableBytes, p.steps,
                                    p.canExecute, p.notes);
    }
};
