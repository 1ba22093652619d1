#pragma once
// The seams between modules: what a directory reader returns, and the abstract
// interfaces the scanner, the index writer, the inventories, the cleanup engine and
// the managed-storage providers implement, so that no module depends on another's
// implementation.
//
// Operations that can take long (discovery, cleanup, provider inspection) are plain
// blocking calls: the caller decides which thread runs them.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/ValueHash.h"
#include "StorageDomain/Volume.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

// Records that other families and subsystems define; this header only names them.
struct InstalledApplication;
struct CleanupRule;
struct CleanupRuleResult;
struct CleanupPlan;
struct CleanupConfirmation;
struct CleanupReceipt;
struct ProviderAvailability;
struct ProviderStorageReport;
struct ManagedStorageResource;
struct StorageExplanation;
struct ManagedRecoveryPlan;

/// One entry of a directory as a reader returns it: everything needed to measure the
/// object without a second system call.
struct DirectoryEntry {
    std::string name{}; // raw bytes, no path
    NodeKind kind = NodeKind::file;
    FileIdentity identity{};
    std::uint32_t linkCount = 0;
    std::uint32_t bsdFlags = 0;
    std::int64_t logicalBytes = 0;
    std::int64_t allocatedBytes = 0;
    std::optional<double> modificationTime{}; // seconds since 1970
    /// Set when the entry's attributes could not be read; its sizes are then 0.
    std::optional<std::int32_t> errorCode{};
    /// Bytes of a partly cloned file that are its own; only the bulk reader fills it.
    std::optional<std::int64_t> privateBytes{};
    std::optional<std::uint64_t> extendedFlags{}; // bits of ExtendedFileFlags
    /// The device that really holds the object; can differ from identity.device.
    std::optional<std::uint64_t> realDevice{};
    std::optional<std::uint64_t> cloneID{};
    /// A file system (or a bind mount of a folder or file) is mounted at the entry: what
    /// the entry shows is that mount's root, not an object of the listed directory.
    bool isMountRoot = false;

    bool operator==(const DirectoryEntry&) const = default;
};

/// The result of reading one directory.
struct DirectoryListing {
    FileIdentity identity{};               // of the directory itself
    std::int64_t ownAllocatedBytes = 0;    // the directory object, apart from its entries
    std::vector<DirectoryEntry> entries{}; // in file-system order, without "." and ".."
    bool usedFallback = false;             // the reader fell back to its simpler method
};

/// The one failure of listing a directory: the errno and the system call that failed
/// ("open", "fstat", "fdopendir", "readdir", ...).
struct DirectoryReadError {
    std::int32_t errorCode = 0;
    std::string operation{};

    bool operator==(const DirectoryReadError&) const = default;
};

/// The failure of an interface operation that is allowed to fail; implementations
/// describe their own error for the caller.
struct InterfaceError {
    std::string description{};

    bool operator==(const InterfaceError&) const = default;
};

/// Lists one directory without following symbolic links. Called from several worker
/// threads at once on one reader, so a reader keeps no mutable state between calls.
class DirectoryReading {
public:
    virtual ~DirectoryReading() = default;
    virtual DirectoryReaderKind kind() const = 0;
    virtual std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& directory) const = 0;
};

/// Receives what a scan measures. None of the operations fails: a sink that cannot
/// keep its input remembers that and answers false from `finish`, which turns the
/// scan into a failed one. Implementations do their own hand-over and locking.
class ScanSink {
public:
    virtual ~ScanSink() = default;
    virtual void accept(const std::vector<NodeRecord>& nodes) = 0;
    virtual void accept(const std::vector<CoverageIssue>& issues) = 0;
    /// Folders listed whose subfolders are still being measured, before anything inside
    /// them is `accept`ed; each one's own record, with its totals, follows once it is
    /// done. A sink that keeps what a scan stored when it ends half-way (its process
    /// killed) keeps these too, so that what it kept hangs together from the root. They
    /// have no totals yet (all zero) and are marked incomplete. Ignored by default.
    virtual void acceptUnfinishedFolders(const std::vector<NodeRecord>&) {}
    /// Called once, after the last batch; true when everything given was kept.
    virtual bool finish(const ScanSummary& summary) = 0;
};

class VolumeInventoryProviding {
public:
    virtual ~VolumeInventoryProviding() = default;
    virtual std::expected<std::vector<Volume>, InterfaceError> mountedVolumes() = 0;
};

class ApplicationInventoryProviding {
public:
    virtual ~ApplicationInventoryProviding() = default;
    virtual std::expected<std::vector<InstalledApplication>, InterfaceError>
    discoverApplications(const std::vector<RawPath>& roots) = 0;
};

class CleanupRuleEvaluating {
public:
    virtual ~CleanupRuleEvaluating() = default;
    /// One result per rule; problems are notes and partial marks inside the results.
    virtual std::vector<CleanupRuleResult> detect(const std::vector<CleanupRule>& rules) = 0;
};

class CleanupExecuting {
public:
    virtual ~CleanupExecuting() = default;
    virtual std::expected<CleanupReceipt, InterfaceError>
    execute(const CleanupPlan& plan, const CleanupConfirmation& confirmation) = 0;
};

/// Reports the storage another tool manages (container engines, developer tools,
/// model stores, package managers, ...).
class ManagedStorageProvider {
public:
    virtual ~ManagedStorageProvider() = default;
    /// Stable identifier, used as `providerID` in the provider's records.
    virtual std::string identifier() const = 0;
    virtual std::string title() const = 0;
    virtual ProviderAvailability detect() = 0;
    virtual std::expected<ProviderStorageReport, InterfaceError> inspect() = 0;
    virtual StorageExplanation explain(const ManagedStorageResource& resource) = 0;
    virtual std::expected<ManagedRecoveryPlan, InterfaceError>
    previewRecovery(const std::vector<ManagedStorageResource>& resources) = 0;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::DirectoryEntry> {
    size_t operator()(const brevanto::DirectoryEntry& e) const noexcept {
        return brevanto::hashValues(e.name, e.kind, e.identity, e.linkCount, e.bsdFlags, e.logicalBytes,
                                    e.allocatedBytes, e.modificationTime, e.errorCode, e.privateBytes,
                                    e.extendedFlags, e.realDevice, e.cloneID, e.isMountRoot);
    }
};
template <>
struct std::hash<brevanto::DirectoryReadError> {
    size_t operator()(const brevanto::DirectoryReadError& e) const noexcept {
        return brevanto::hashValues(e.errorCode, e.operation);
    }
};
