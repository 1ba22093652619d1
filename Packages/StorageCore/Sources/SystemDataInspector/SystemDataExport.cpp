#include "SystemDataInspector/SystemDataExport.h"

#include "StorageDomain/Date.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto::SystemDataExport {

namespace {

bool endsName(char c) {
    return Redactor::nameTerminators.find(c) != std::string_view::npos;
}

bool bordersLogin(char c) {
    return endsName(c) || Redactor::loginSeparators.find(c) != std::string_view::npos;
}

/// The folder that holds `folder`, with its trailing "/"; absent when that is the root.
std::optional<std::string> parentPrefix(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string_view::npos || slash == 0)
        return std::nullopt;
    return std::string(folder.substr(0, slash + 1));
}

/// Every occurrence of `home` that ends at a terminator or the end becomes "~".
void replaceHome(std::string& s, std::string_view home) {
    std::size_t from = 0;
    while (from <= s.size()) {
        const std::size_t at = s.find(home, from);
        if (at == std::string::npos)
            return;
        const std::size_t end = at + home.size();
        if (end == s.size() || endsName(s[end])) {
            s.replace(at, home.size(), Redactor::homeReplacement);
            from = at + Redactor::homeReplacement.size();
        } else {
            from = end;
        }
    }
}

/// The component after every occurrence of `prefix` becomes "<user>", unless it is
/// empty, the shared folder, or already the placeholder.
void replaceAccounts(std::string& s, std::string_view prefix) {
    std::size_t from = 0;
    while (from <= s.size()) {
        const std::size_t at = s.find(prefix, from);
        if (at == std::string::npos)
            return;
        const std::size_t start = at + prefix.size();
        std::size_t end = start;
        while (end < s.size() && !endsName(s[end]))
            ++end;
        const std::string_view name = std::string_view(s).substr(start, end - start);
        if (name.empty() || name == Redactor::sharedFolder || name == Redactor::userPlaceholder) {
            from = end;
        } else {
            s.replace(start, end - start, Redactor::userPlaceholder);
            from = start + Redactor::userPlaceholder.size();
        }
    }
}

/// The login name wherever it stands as a word of its own ("runtime-alice",
/// "alice@host", "/tmp/alice.log") becomes "<user>".
void replaceLogin(std::string& s, std::string_view login) {
    std::size_t from = 0;
    while (from <= s.size()) {
        const std::size_t at = s.find(login, from);
        if (at == std::string::npos)
            return;
        const std::size_t end = at + login.size();
        const bool before = at == 0 || bordersLogin(s[at - 1]);
        const bool after = end == s.size() || bordersLogin(s[end]);
        if (before && after) {
            s.replace(at, login.size(), Redactor::userPlaceholder);
            from = at + Redactor::userPlaceholder.size();
        } else {
            from = at + 1;
        }
    }
}

} // namespace

Redactor::Redactor(std::string home, bool enabled, Account account,
                   SystemDataSummaryBuilder::Platform platform)
    : home_(std::move(home))
    , enabled_(enabled)
    , account_(std::move(account)) {
    auto addHome = [&](const std::string& spelling) {
        if (!spelling.empty() && spelling != "/" && std::ranges::find(homes_, spelling) == homes_.end())
            homes_.push_back(spelling);
    };
    addHome(home_);
    if (account_.resolvedHome)
        addHome(*account_.resolvedHome);
    std::ranges::stable_sort(homes_, std::ranges::greater{}, &std::string::size);

    auto addPrefix = [&](std::string prefix) {
        if (std::ranges::find(prefixes_, prefix) == prefixes_.end())
            prefixes_.push_back(std::move(prefix));
    };
    if (platform == SystemDataSummaryBuilder::Platform::darwin) {
        addPrefix("/System/Volumes/Data/Users/");
        addPrefix("/Users/");
    } else {
        addPrefix("/home/");
        // A home outside /home ("/srv/users/alice") names its siblings' folder too.
        for (const std::string& spelling : homes_)
            if (std::optional<std::string> parent = parentPrefix(spelling))
                addPrefix(std::move(*parent));
        addPrefix("/run/media/");
        addPrefix("/media/");
    }
    // A login name that is the placeholder's own word would meet itself again.
    if (account_.loginName == "<user>")
        account_.loginName.clear();
}

std::string Redactor::text(std::string_view s) const {
    std::string out(s);
    if (!enabled_)
        return out;
    for (const std::string& spelling : homes_)
        replaceHome(out, spelling);
    for (const std::string& prefix : prefixes_)
        replaceAccounts(out, prefix);
    if (!account_.loginName.empty())
        replaceLogin(out, account_.loginName);
    return out;
}

std::optional<std::string> Redactor::optionalText(const std::optional<std::string>& s) const {
    if (!s)
        return std::nullopt;
    return text(*s);
}

std::expected<std::string, ExportError> write(const std::function<Json()>& make) {
    try {
        JsonDateStyleScope dates(JsonDateStyle::iso8601);
        const Json document = make();
        // nlohmann keeps an object's members in a std::map, so keys come out in byte
        // order, and it never escapes "/". A text that is not UTF-8 is written with
        // replacement characters rather than failing the whole document.
        return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    } catch (const nlohmann::json::exception& failure) {
        return std::unexpected(ExportError{failure.what()});
    }
}

namespace {

Json pathsJson(const std::vector<RawPath>& paths, const Redactor& r) {
    Json list = Json::array();
    for (const RawPath& p : paths)
        list.push_back(r.path(p));
    return list;
}

Json textsJson(const std::vector<std::string>& texts, const Redactor& r) {
    Json list = Json::array();
    for (const std::string& t : texts)
        list.push_back(r.text(t));
    return list;
}

Json ledgerJson(const PhysicalLedger& l, const Redactor& r) {
    Json j = Json::object();
    json::put(j, "deviceIdentifier", r.text(l.deviceIdentifier));
    json::put(j, "volumeUUID", l.volumeUUID);
    json::put(j, "volumeName", r.text(l.volumeName));
    json::put(j, "isStartupData", l.isStartupData);
    json::put(j, "reportedBytes", l.reportedBytes);
    json::put(j, "independentReportedBytes", l.independentReportedBytes);
    json::put(j, "volumeSizeBytes", l.volumeSizeBytes);
    json::put(j, "independentFreeBytes", l.independentFreeBytes);
    json::put(j, "independentAvailableBytes", l.independentAvailableBytes);
    if (l.volumeSizeBytes && *l.volumeSizeBytes > 0) {
        const double size = static_cast<double>(*l.volumeSizeBytes);
        j["reportedFraction"] = json::finiteNumber(static_cast<double>(l.reportedBytes) / size);
        if (l.independentFreeBytes)
            j["independentFreeFraction"] =
                json::finiteNumber(static_cast<double>(*l.independentFreeBytes) / size);
        if (l.independentAvailableBytes)
            j["independentAvailableFraction"] =
                json::finiteNumber(static_cast<double>(*l.independentAvailableBytes) / size);
    }
    json::put(j, "measuredLowerBytes", l.measuredLowerBytes);
    json::put(j, "measuredUpperBytes", l.measuredUpperBytes);
    json::put(j, "residualRange", l.residualRange);
    json::put(j, "overcountBytes", l.overcountBytes);
    json::put(j, "unreadableItems", l.unreadableItems);
    j["notes"] = textsJson(l.notes, r);
    return j;
}

Json volumeJson(const VolumeUsageMeasurement& v, const Redactor& r) {
    Json j = Json::object();
    json::put(j, "mountPath", r.path(v.mountPath));
    json::put(j, "uuid", v.uuid);
    json::put(j, "deviceNode", r.optionalText(v.deviceNode));
    json::put(j, "usedBytes", v.usedBytes);
    json::put(j, "freeBytes", v.freeBytes);
    json::put(j, "sizeBytes", v.sizeBytes);
    return j;
}

Json evidenceJson(const StorageEvidence& e, const Redactor& r) {
    Json j = Json::object();
    json::put(j, "source", e.source);
    json::put(j, "confidence", e.confidence);
    json::put(j, "summary", r.text(e.summary));
    json::put(j, "bytes", e.bytes);
    return j;
}

Json itemFields(const SystemDataItem& i, const Redactor& r) {
    Json j = Json::object();
    json::put(j, "id", r.text(i.id));
    json::put(j, "title", r.text(i.title));
    json::put(j, "category", i.category);
    if (i.path)
        j["path"] = r.path(*i.path);
    json::put(j, "volumeUUID", i.volumeUUID);
    json::put(j, "owner", r.optionalText(i.ownerDisplayName));
    json::put(j, "ownerBundleIdentifier", r.optionalText(i.ownerBundleIdentifier));
    json::put(j, "allocatedBytes", i.allocatedBytes);
    json::put(j, "allocatedRange", i.allocatedRange);
    json::put(j, "logicalBytes", i.logicalBytes);
    json::put(j, "estimatedReclaimableBytes", i.estimatedReclaimableBytes);
    json::put(j, "isProtected", i.isProtected);
    json::put(j, "isPartial", i.isPartial);
    json::put(j, "isInUse", i.isInUse);
    json::put(j, "parentID", r.optionalText(i.parentID));
    json::put(j, "nodeID", i.nodeID);
    json::put(j, "processID", i.processID);
    json::put(j, "descriptorCount", i.descriptorCount);
    json::put(j, "disposition", i.disposition);
    json::put(j, "cleanupRuleID", i.cleanupRuleID);
    json::put(j, "appleCategory", i.appleCategory);
    Json evidence = Json::array();
    for (const StorageEvidence& e : i.evidence)
        evidence.push_back(evidenceJson(e, r));
    j["evidence"] = std::move(evidence);
    json::put(j, "explanation", r.text(i.explanation));
    json::put(j, "removalConsequences", r.optionalText(i.removalConsequences));
    json::put(j, "recommendedAction", r.optionalText(i.recommendedAction));
    j["children"] = Json::array();
    return j;
}

/// The item with its whole subtree. The tree may be as deep as a path, so it is built
/// with a stack of its own rather than by recursion.
Json itemJson(const SystemDataItem& root, const Redactor& r) {
    Json top = itemFields(root, r);
    struct Pending {
        const SystemDataItem* item;
        Json* target;
    };
    std::vector<Pending> pending{{&root, &top}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        Json& children = (*next.target)["children"];
        for (const SystemDataItem& child : next.item->children)
            children.push_back(itemFields(child, r));
        // Every child is in place before any is descended into, so the addresses held
        // below stay valid.
        for (std::size_t k = 0; k < next.item->children.size(); ++k)
            pending.push_back({&next.item->children[k], &children[k]});
    }
    return top;
}

Json gapJson(const StorageCoverageGap& g, const Redactor& r) {
    Json j = Json::object();
    json::put(j, "path", r.path(g.path));
    json::put(j, "kind", g.kind);
    json::put(j, "errorCode", g.errorCode);
    json::put(j, "reason", g.reason);
    json::put(j, "confidence", g.confidence);
    json::put(j, "directoryBytes", g.measuredDirectoryBytes);
    json::put(j, "subtreeBytes", g.estimatedSubtreeBytes);
    json::put(j, "action", g.suggestedAction);
    json::put(j, "isProtected", g.isProtected);
    json::put(j, "category", g.category);
    json::put(j, "nodeID", g.nodeID);
    j["evidence"] = textsJson(g.evidence, r);
    return j;
}

Json snapshotJson(const SnapshotMeasurement& s, const Redactor& r) {
    Json j = json::write(s);
    j["volumeIdentifier"] = r.text(s.volumeIdentifier);
    j["name"] = r.text(s.name);
    j["sizeNote"] = r.text(s.sizeNote);
    return j;
}

Json optionalNumber(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json capacityJson(const CapacityEstimate& c) {
    Json j = Json::object();
    j["freeBytes"] = optionalNumber(c.freeBytes);
    j["availableBytes"] = optionalNumber(c.availableBytes);
    j["availableForImportantUsage"] = optionalNumber(c.availableForImportantUsage);
    j["availableForOpportunisticUsage"] = optionalNumber(c.availableForOpportunisticUsage);
    std::optional<std::int64_t> purgeable;
    if (c.availableForImportantUsage && c.freeBytes)
        purgeable =
            std::max<std::int64_t>(saturatingSubtract(*c.availableForImportantUsage, *c.freeBytes), 0);
    j["estimatedPurgeableBytes"] = optionalNumber(purgeable);
    return j;
}

Json extentJson(const ExtentAnalysisSummary& e, const Redactor& r) {
    Json j = Json::object();
    json::put(j, "separateBytes", e.separateBytes);
    json::put(j, "combinedBytes", e.combinedBytes);
    json::put(j, "sharedBytes", saturatingSubtract(e.separateBytes, e.combinedBytes));
    json::put(j, "incompleteFiles", e.incompleteFiles);
    json::put(j, "elapsedSeconds", e.elapsedSeconds);
    Json files = Json::array();
    for (const ExtentAnalysisSummary::File& f : e.files) {
        Json file = Json::object();
        file["path"] = r.path(f.path);
        // Counts as decimal text: readers that hold numbers as doubles keep every digit.
        file["allocatedBytes"] = std::to_string(f.allocatedBytes);
        file["mappedBytes"] = std::to_string(f.mappedBytes);
        file["uniquePhysicalBytes"] = std::to_string(f.uniquePhysicalBytes);
        file["state"] = r.text(f.state);
        files.push_back(std::move(file));
    }
    j["files"] = std::move(files);
    return j;
}

Json comparisonJson(const CoverageComparison& c, const Redactor& r) {
    Json j = Json::object();
    json::put(j, "olderScanID", c.olderScanID);
    json::put(j, "newerScanID", c.newerScanID);
    json::put(j, "olderFinishedAt", c.olderFinishedAt);
    json::put(j, "newerFinishedAt", c.newerFinishedAt);
    json::put(j, "olderGapCount", c.olderGapCount);
    json::put(j, "newerGapCount", c.newerGapCount);
    json::put(j, "resolvedCount", c.resolvedCount);
    json::put(j, "newCount", c.newCount);
    json::put(j, "persistingCount", c.persistingCount);
    j["resolvedSamples"] = pathsJson(c.resolvedSamples, r);
    j["newSamples"] = pathsJson(c.newSamples, r);
    j["notes"] = textsJson(c.notes, r);
    return j;
}

Json reportJson(const SystemDataReport& report, const Redactor& r) {
    Json j = Json::object();
    json::put(j, "schemaVersion", report.schemaVersion);
    json::put(j, "reportID", report.id.text());
    json::put(j, "createdAt", report.createdAt);
    json::put(j, "scanID", report.scanID);
    json::put(j, "scanStartedAt", report.scanStartedAt);
    json::put(j, "scanFinishedAt", report.scanFinishedAt);
    json::put(j, "isScanComplete", report.isScanComplete);
    json::put(j, "fullDiskAccess", r.text(report.fullDiskAccess));
    Json ledgers = Json::array();
    for (const PhysicalLedger& ledger : report.ledgers)
        ledgers.push_back(ledgerJson(ledger, r));
    j["ledgers"] = std::move(ledgers);
    Json volumes = Json::array();
    for (const VolumeUsageMeasurement& volume : report.volumeUsage)
        volumes.push_back(volumeJson(volume, r));
    j["volumes"] = std::move(volumes);
    json::put(j, "identifiedSystemDataBytes", report.identifiedSystemDataBytes());
    json::put(j, "appleSystemData", report.appleObservation);
    json::put(j, "containerOverheadBytes", report.containerOverheadBytes);
    Json groups = Json::array();
    for (const SystemDataItem& group : report.groups)
        groups.push_back(itemJson(group, r));
    j["groups"] = std::move(groups);
    Json gaps = Json::array();
    for (const StorageCoverageGap& gap : report.coverageGaps)
        gaps.push_back(gapJson(gap, r));
    j["coverageGaps"] = std::move(gaps);
    json::put(j, "droppedCoverageGaps", report.droppedCoverageGaps);
    Json snapshots = Json::array();
    for (const SnapshotMeasurement& snapshot : report.snapshots)
        snapshots.push_back(snapshotJson(snapshot, r));
    j["snapshots"] = std::move(snapshots);
    json::put(j, "swap", report.swap);
    if (report.capacity)
        j["capacity"] = capacityJson(*report.capacity);
    if (report.extentAnalysis)
        j["extentAnalysis"] = extentJson(*report.extentAnalysis, r);
    j["problems"] = textsJson(report.problems, r);
    if (report.coverageComparison)
        j["coverageComparison"] = comparisonJson(*report.coverageComparison, r);
    json::put(j, "scannedPurgeableBytes", report.scannedPurgeableBytes);
    json::put(j, "scannedPurgeableFiles", report.scannedPurgeableFiles);
    return j;
}

} // namespace

std::expected<std::string, ExportError> json(const SystemDataReport& report, const Redactor& redactor) {
    return write([&] { return reportJson(report, redactor); });
}

std::expected<std::string, ExportError> json(const SystemDataReport& report, const RawPath& home,
                                             bool redact) {
    return json(report, Redactor(home.displayString(), redact, redact ? Account::current(home) : Account{}));
}

} // namespace brevanto::SystemDataExport
