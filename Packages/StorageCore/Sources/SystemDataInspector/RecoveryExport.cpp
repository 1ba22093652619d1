/*
 * Flattens a system data report, the provider reports and an optional temporary-folder report into
 * one plain record, then turns that record into JSON text. The two steps are separate: build does
 * the selecting, counting, capping and redacting, while json only lays out what the record already
 * holds. Redaction therefore has to happen in build, since nothing after it sees a Redactor. One
 * Redactor is passed by reference through the helper functions, and the inputs are read without
 * being changed.
 */
#include "SystemDataInspector/RecoveryExport.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto::RecoveryExport {

using SystemDataExport::Redactor;

// Works by exclusion: a reason other than these three counts as a restriction, so a newly added
// CoverageReason is counted and listed until it is named here. Both the count and the list in
// build use this test, which keeps them in agreement.
bool isRestriction(const StorageCoverageGap& gap) {
    return gap.reason != CoverageReason::dataless && gap.reason != CoverageReason::mountExcluded &&
           gap.reason != CoverageReason::userExcluded;
}

namespace {

std::vector<std::string> redactedTexts(const std::vector<std::string>& texts, const Redactor& r) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const std::string& text : texts)
        out.push_back(r.text(text));
    return out;
}

// The title is cut at the first ": " and the separator stays with the left part. "Caches: Foo"
// splits into "Caches: ", which goes through r.text, and "Foo", which goes through r.value. The +
// 2 is the length of the separator, and a title without one goes through r.text whole.
Opportunity opportunityOf(const RecoveryOpportunity& o, const Redactor& r) {
    Opportunity out;
    out.id = r.identifier(o.id);
    // "<rule's title>: <the item's name>".
    if (const std::size_t colon = o.title.find(": "); colon != std::string::npos)
        out.title = r.text(o.title.substr(0, colon + 2)) + r.value(o.title.substr(colon + 2));
    else
        out.title = r.text(o.title);
    out.category = o.category;
    for (const RawPath& path : o.paths)
        out.paths.push_back(r.path(path));
    out.disposition = o.disposition;
    out.cleanupRuleID = o.cleanupRuleID;
    out.cleanupRuleVersion = o.cleanupRuleVersion;
    out.confidence = o.confidence;
    // The bounds stay optional, so an opportunity with no estimate is not exported as one that
    // frees 0 bytes.
    out.minimumRecoverableBytes = o.estimatedRecovery.minimumRecoverableBytes;
    out.maximumRecoverableBytes = o.estimatedRecovery.maximumRecoverableBytes;
    out.isPartial = o.estimatedRecovery.isPartial;
    out.requiresApplicationQuit = o.requiresApplicationQuit;
    out.isDefaultSelected = o.isDefaultSelected;
    out.explanation = r.text(o.explanation);
    out.removalConsequences = r.optionalText(o.removalConsequences);
    return out;
}

// Free prose goes through r.text, names through r.value, ids through r.identifier and locations
// through r.path. A new field needs the matching call here, because the JSON step writes strings
// as it finds them.
Provider providerOf(const ProviderStorageReport& p, const Redactor& r) {
    Provider out;
    out.providerID = p.providerID;
    out.title = r.text(p.title);
    // The reason of an unusable tool may quote its output, paths included.
    out.availability = r.text(p.availability.description());
    out.observedAt = p.observedAt;
    out.notes = redactedTexts(p.notes, r);
    for (const ManagedStorageResource& m : p.resources) {
        ProviderResource resource;
        resource.id = r.identifier(m.id);
        // What the tool named the resource: an image row's type, a model's, a profile's.
        resource.title = r.value(m.title);
        resource.resourceType = r.value(m.resourceType);
        // A resource the tool manages without a location keeps an absent path, not an empty one.
        if (m.path)
            resource.path = r.path(*m.path);
        resource.reportedSize = m.reportedSize;
        resource.estimatedRecoverableSize = m.estimatedRecoverableSize;
        resource.isInUse = m.isInUse;
        resource.isShared = m.isShared;
        resource.canExecute = m.canExecute;
        resource.removalConsequences = r.text(m.removalConsequences);
        resource.supportedManagementAction = r.optionalText(m.supportedManagementAction);
        out.resources.push_back(std::move(resource));
    }
    return out;
}

// Roots that could not be read are kept with isReadable false, so an empty entry list can be told
// apart from a folder that was not readable.
Temporary temporaryOf(const TemporaryStorageInspector::Report& t, const Redactor& r) {
    Temporary out;
    out.observedAt = t.observedAt;
    for (const TemporaryStorageInspector::Root& root : t.roots) {
        TemporaryRoot kept;
        kept.path = r.path(root.path);
        kept.isReadable = root.isReadable;
        // The braces fill TemporaryEntry by position, so their order must follow its field order.
        for (const TemporaryStorageInspector::Entry& entry : root.entries)
            kept.entries.push_back({r.value(entry.name), entry.allocatedBytes, entry.disposition});
        out.roots.push_back(std::move(kept));
    }
    out.notes = redactedTexts(t.notes, r);
    return out;
}

} // namespace

// Fills the record section by section in the order of the report's own lists. Only the protected
// items and the restrictions are capped; opportunities, discovery, providers and problems are
// carried over in full.
Output build(const SystemDataReport& report, const std::vector<ProviderStorageReport>& providers,
             const std::optional<TemporaryStorageInspector::Report>& temporary, const Redactor& r) {
    Output out;
    out.schemaVersion = report.schemaVersion;
    out.reportID = report.id.text();
    out.createdAt = report.createdAt;
    out.scanID = report.scanID;
    out.scanFinishedAt = report.scanFinishedAt;
    // A report whose scan has no finish time falls back to its own creation time, so measuredAt
    // always has a value while scanFinishedAt may be absent.
    out.measuredAt = report.scanFinishedAt.value_or(report.createdAt);

    // Device identifiers pass the redactor too: a mount source may be "user@host:/path".
    for (const PhysicalLedger& ledger : report.ledgers)
        out.volumeIDs.push_back(r.value(ledger.deviceIdentifier));
    // UUIDs follow the ledger identifiers in the same list; a volume without one adds nothing, and
    // repeats are kept.
    for (const VolumeUsageMeasurement& volume : report.volumeUsage)
        if (volume.uuid)
            out.volumeIDs.push_back(*volume.uuid);

    out.identifiedSystemDataBytes = report.identifiedSystemDataBytes();

    // Without a data ledger there is no residual to explain, so the whole section stays absent,
    // including counts that could have been taken.
    if (std::optional<PhysicalLedger> ledger = report.dataLedger()) {
        Unidentified unidentified;
        unidentified.residualRange = ledger->residualRange;
        // Gaps the report dropped are added to those it still lists, without passing
        // isRestriction. With three listed gaps, one of them userExcluded, and 5 dropped, the
        // result is 2 + 5 = 7. The addition saturates instead of overflowing.
        unidentified.restrictedFolderCount = saturatingAdd(
            static_cast<std::int64_t>(std::ranges::count_if(report.coverageGaps, isRestriction)),
            report.droppedCoverageGaps);
        unidentified.snapshotCount = static_cast<std::int64_t>(report.snapshots.size());
        // No unlinked-file measurement leaves the figure absent, which differs from a measured 0.
        if (report.unlinkedFiles)
            unidentified.unlinkedOpenBytes = report.unlinkedFiles->allocatedBytes();
        unidentified.scannedPurgeableBytes = report.scannedPurgeableBytes;
        out.unidentifiedAllocation = unidentified;
    }

    for (const RecoveryOpportunity& opportunity : report.opportunities)
        out.opportunities.push_back(opportunityOf(opportunity, r));

    out.discovery.directoryCount = static_cast<std::int64_t>(report.discovery.directories.size());
    out.discovery.fileCount = static_cast<std::int64_t>(report.discovery.largestFiles.size());
    // Both loops fill their records by position. Inserting or reordering a field in DiscoveryItem
    // or DiscoveryFile shifts the values after it, and neighbours of the same type would be
    // swapped without a compile error.
    for (const DiscoveredDirectory& d : report.discovery.directories)
        out.discovery.directories.push_back({d.nodeID, r.path(d.path), d.allocatedBytes, d.isPartial,
                                             r.optionalValue(d.attribution.ownerDisplayName),
                                             d.attribution.cleanupRuleID, d.attribution.storageType,
                                             d.attribution.ownershipConfidence});
    for (const DiscoveredFile& f : report.discovery.largestFiles)
        out.discovery.largestFiles.push_back({r.path(f.path), f.allocatedBytes, f.isInCatalog});

    for (const ProviderStorageReport& provider : providers)
        out.providers.push_back(providerOf(provider, r));

    // Walked without copying each subtree, so a deep or wide tree costs no more than it holds.
    std::vector<const SystemDataItem*> pending;
    // The vector is used as a stack, so pushing in reverse makes the first group come off first.
    // With groups A and B, where A holds A1 and A2, the visit order is A, A1, A2, B. The pointers
    // stay valid because the report is const and outlives the walk.
    for (auto it = report.groups.rbegin(); it != report.groups.rend(); ++it)
        pending.push_back(&*it);
    // The limit applies to items kept, not items visited, so a tree with few protected items is
    // walked to its end. Once 200 are kept, the earliest in report order are the ones listed.
    while (!pending.empty() && out.protectedItems.size() < listLimit) {
        const SystemDataItem* item = pending.back();
        pending.pop_back();
        if (item->isProtected || item->disposition == CleanupDisposition::protected_ ||
            item->disposition == CleanupDisposition::systemManaged) {
            ProtectedItem kept;
            kept.id = r.identifier(item->id);
            kept.title = SystemDataExport::redactedTitle(*item, r);
            kept.category = item->category;
            if (item->path)
                kept.path = r.path(*item->path);
            kept.disposition = std::string(title(item->disposition));
            kept.isInUse = item->isInUse;
            kept.explanation = r.text(item->explanation);
            out.protectedItems.push_back(std::move(kept));
        }
        // Children are pushed whether or not their parent was kept, so a protected item below an
        // ordinary one is found, and one below another protected item gets its own entry.
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            pending.push_back(&*it);
    }

    // The cap is tested before each gap. With 250 restrictions the list stops at 200, while
    // restrictedFolderCount still counts the 250.
    for (const StorageCoverageGap& gap : report.coverageGaps) {
        if (out.permissionRestrictions.size() >= listLimit)
            break;
        if (isRestriction(gap))
            out.permissionRestrictions.push_back(
                {r.path(gap.path), gap.reason, gap.suggestedAction, gap.isProtected});
    }

    if (temporary)
        out.temporary = temporaryOf(*temporary, r);
    out.problems = redactedTexts(report.problems, r);
    return out;
}

Output build(const SystemDataReport& report, const std::vector<ProviderStorageReport>& providers,
             const std::optional<TemporaryStorageInspector::Report>& temporary, const RawPath& home,
             bool redact) {
    // The temporary Redactor lives until the called build returns, which is long enough because
    // the record holds its own strings. The running account is looked up only when redaction is
    // on; otherwise an empty Account is passed.
    return build(report, providers, temporary,
                 Redactor(home.displayString(), redact,
                          redact ? SystemDataExport::Account::current(home) : SystemDataExport::Account{}));
}

namespace {

// Mirrors Output field by field under the same key names. Nothing ties the two together, so a
// field added to the record reaches the document only once it has a line here, and renaming a key
// changes the format for readers.
Json outputJson(const Output& o) {
    Json j = Json::object();
    json::put(j, "schemaVersion", o.schemaVersion);
    json::put(j, "reportID", o.reportID);
    json::put(j, "createdAt", o.createdAt);
    json::put(j, "scanID", o.scanID);
    json::put(j, "scanFinishedAt", o.scanFinishedAt);
    json::put(j, "volumeIDs", o.volumeIDs);
    json::put(j, "measuredAt", o.measuredAt);
    json::put(j, "identifiedSystemDataBytes", o.identifiedSystemDataBytes);
    // An absent section gets no key at all, unlike the arrays below, which are written even when
    // empty.
    if (o.unidentifiedAllocation) {
        const Unidentified& u = *o.unidentifiedAllocation;
        Json un = Json::object();
        json::put(un, "residualRange", u.residualRange);
        json::put(un, "restrictedFolderCount", u.restrictedFolderCount);
        json::put(un, "snapshotCount", u.snapshotCount);
        json::put(un, "unlinkedOpenBytes", u.unlinkedOpenBytes);
        json::put(un, "scannedPurgeableBytes", u.scannedPurgeableBytes);
        j["unidentifiedAllocation"] = std::move(un);
    }
    // Each array or object is filled first and moved into its parent last. Anything put into the
    // local after the move would not reach the document.
    Json opportunities = Json::array();
    for (const Opportunity& op : o.opportunities) {
        Json e = Json::object();
        json::put(e, "id", op.id);
        json::put(e, "title", op.title);
        json::put(e, "category", op.category);
        json::put(e, "paths", op.paths);
        json::put(e, "disposition", op.disposition);
        json::put(e, "cleanupRuleID", op.cleanupRuleID);
        json::put(e, "cleanupRuleVersion", op.cleanupRuleVersion);
        json::put(e, "confidence", op.confidence);
        json::put(e, "minimumRecoverableBytes", op.minimumRecoverableBytes);
        json::put(e, "maximumRecoverableBytes", op.maximumRecoverableBytes);
        json::put(e, "isPartial", op.isPartial);
        json::put(e, "requiresApplicationQuit", op.requiresApplicationQuit);
        json::put(e, "isDefaultSelected", op.isDefaultSelected);
        json::put(e, "explanation", op.explanation);
        json::put(e, "removalConsequences", op.removalConsequences);
        opportunities.push_back(std::move(e));
    }
    j["opportunities"] = std::move(opportunities);

    Json discovery = Json::object();
    json::put(discovery, "directoryCount", o.discovery.directoryCount);
    json::put(discovery, "fileCount", o.discovery.fileCount);
    Json directories = Json::array();
    for (const DiscoveryItem& d : o.discovery.directories) {
        Json e = Json::object();
        json::put(e, "nodeID", d.nodeID);
        json::put(e, "path", d.path);
        json::put(e, "allocatedBytes", d.allocatedBytes);
        json::put(e, "isPartial", d.isPartial);
        json::put(e, "owner", d.owner);
        json::put(e, "cleanupRuleID", d.cleanupRuleID);
        json::put(e, "storageType", d.storageType);
        json::put(e, "ownershipConfidence", d.ownershipConfidence);
        directories.push_back(std::move(e));
    }
    discovery["directories"] = std::move(directories);
    Json files = Json::array();
    for (const DiscoveryFile& f : o.discovery.largestFiles) {
        Json e = Json::object();
        json::put(e, "path", f.path);
        json::put(e, "allocatedBytes", f.allocatedBytes);
        json::put(e, "isInCatalog", f.isInCatalog);
        files.push_back(std::move(e));
    }
    discovery["largestFiles"] = std::move(files);
    j["discovery"] = std::move(discovery);

    Json providers = Json::array();
    for (const Provider& p : o.providers) {
        Json e = Json::object();
        json::put(e, "providerID", p.providerID);
        json::put(e, "title", p.title);
        json::put(e, "availability", p.availability);
        json::put(e, "observedAt", p.observedAt);
        json::put(e, "notes", p.notes);
        Json resources = Json::array();
        for (const ProviderResource& m : p.resources) {
            Json res = Json::object();
            json::put(res, "id", m.id);
            json::put(res, "title", m.title);
            json::put(res, "resourceType", m.resourceType);
            json::put(res, "path", m.path);
            json::put(res, "reportedSize", m.reportedSize);
            json::put(res, "estimatedRecoverableSize", m.estimatedRecoverableSize);
            json::put(res, "isInUse", m.isInUse);
            json::put(res, "isShared", m.isShared);
            json::put(res, "canExecute", m.canExecute);
            json::put(res, "removalConsequences", m.removalConsequences);
            json::put(res, "supportedManagementAction", m.supportedManagementAction);
            resources.push_back(std::move(res));
        }
        e["resources"] = std::move(resources);
        providers.push_back(std::move(e));
    }
    j["providers"] = std::move(providers);

    // The key appears only when a temporary report was given, so its absence means not inspected,
    // while an empty roots array means inspected with nothing listed.
    if (o.temporary) {
        Json t = Json::object();
        json::put(t, "observedAt", o.temporary->observedAt);
        Json roots = Json::array();
        for (const TemporaryRoot& root : o.temporary->roots) {
            Json e = Json::object();
            json::put(e, "path", root.path);
            json::put(e, "isReadable", root.isReadable);
            Json entries = Json::array();
            for (const TemporaryEntry& entry : root.entries) {
                Json en = Json::object();
                json::put(en, "name", entry.name);
                json::put(en, "allocatedBytes", entry.allocatedBytes);
                json::put(en, "disposition", entry.disposition);
                entries.push_back(std::move(en));
            }
            e["entries"] = std::move(entries);
            roots.push_back(std::move(e));
        }
        t["roots"] = std::move(roots);
        json::put(t, "notes", o.temporary->notes);
        j["temporary"] = std::move(t);
    }

    Json protectedItems = Json::array();
    for (const ProtectedItem& p : o.protectedItems) {
        Json e = Json::object();
        json::put(e, "id", p.id);
        json::put(e, "title", p.title);
        json::put(e, "category", p.category);
        json::put(e, "path", p.path);
        // Already a display title made by build, whereas an opportunity's disposition is handed to
        // json::put as the enum value.
        json::put(e, "disposition", p.disposition);
        json::put(e, "isInUse", p.isInUse);
        json::put(e, "explanation", p.explanation);
        protectedItems.push_back(std::move(e));
    }
    j["protectedItems"] = std::move(protectedItems);
    Json restrictions = Json::array();
    for (const Restriction& x : o.permissionRestrictions) {
        Json e = Json::object();
        json::put(e, "path", x.path);
        json::put(e, "reason", x.reason);
        json::put(e, "action", x.action);
        json::put(e, "isProtected", x.isProtected);
        restrictions.push_back(std::move(e));
    }
    j["permissionRestrictions"] = std::move(restrictions);
    json::put(j, "problems", o.problems);
    return j;
}

} // namespace

// The tree is built inside the callable, so that work runs under SystemDataExport::write and not
// ahead of it. The lambda holds output by reference, and the caller's record has to stay alive and
// unchanged until this returns. A failure comes back as an ExportError in place of the text.
std::expected<std::string, SystemDataExport::ExportError> json(const Output& output) {
    return SystemDataExport::write([&] { return outputJson(output); });
}

} // namespace brevanto::RecoveryExport
