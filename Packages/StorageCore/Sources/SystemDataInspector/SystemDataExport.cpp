#include "SystemDataInspector/SystemDataExport.h"

#include "StorageDomain/Date.h"
#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/Sentence.h"

#include <algorithm>
#include <cctype>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace brevanto::SystemDataExport {

using SystemDataSummaryBuilder::Platform;

namespace {

bool endsName(char c) {
    return Redactor::nameTerminators.find(c) != std::string_view::npos;
}

/// Letters, marks and digits of any script make up words; everything else (spaces,
/// punctuation of every kind, "_", "-", "@", quotation marks, brackets, no-break spaces)
/// stands between them.
bool isWordCharacter(UChar32 c) {
    return c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

/// Whether the character that ends at `end` (the one before) is not part of a word. A
/// byte spelled out for display ("\xA8") is no part of the word after it.
bool bordersBefore(std::string_view s, std::size_t end) {
    if (end == 0)
        return true;
    if (end >= 4 && s[end - 4] == '\\' && s[end - 3] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(s[end - 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[end - 1])))
        return true;
    UChar32 c = 0;
    auto at = static_cast<int32_t>(end);
    U8_PREV(reinterpret_cast<const uint8_t*>(s.data()), 0, at, c);
    return !isWordCharacter(c);
}

/// Whether the character that starts at `start` is not part of a word.
bool bordersAfter(std::string_view s, std::size_t start) {
    if (start >= s.size())
        return true;
    UChar32 c = 0;
    auto at = static_cast<int32_t>(start);
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), at, static_cast<int32_t>(s.size()), c);
    return !isWordCharacter(c);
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

/// Whether the `length` bytes at `at` lie inside a placeholder already written.
bool insidePlaceholder(std::string_view s, std::size_t at, std::size_t length) {
    const std::size_t reach = Redactor::userPlaceholder.size();
    const std::size_t found = s.find(Redactor::userPlaceholder, at >= reach ? at - reach : 0);
    return found != std::string_view::npos && found <= at && at + length <= found + reach;
}

/// The login name, wherever it stands between non-word characters, becomes "<user>".
void replaceLogin(std::string& s, std::string_view login) {
    std::size_t from = 0;
    while (from < s.size()) {
        const std::size_t at = s.find(login, from);
        if (at == std::string::npos)
            return;
        if (bordersBefore(s, at) && bordersAfter(s, at + login.size()) &&
            !insidePlaceholder(s, at, login.size())) {
            s.replace(at, login.size(), Redactor::userPlaceholder);
            from = at + Redactor::userPlaceholder.size();
        } else {
            from = at + 1;
        }
    }
}

} // namespace

bool Redactor::isFolderOfHomes(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder.empty() || folder == "/")
        return false;
    // The file-system hierarchy's own folders hold the homes of guests and services
    // beside the system's data: their other entries are no accounts.
    constexpr std::string_view systemTrees[] = {"/bin",   "/boot", "/dev",  "/etc",  "/lib", "/lib32",
                                                "/lib64", "/opt",  "/proc", "/root", "/run", "/sbin",
                                                "/snap",  "/sys",  "/tmp",  "/usr",  "/var"};
    for (std::string_view tree : systemTrees)
        if (folder == tree || (folder.starts_with(tree) && folder[tree.size()] == '/'))
            return false;
    // Folders whose entries are the site's own ("/srv/www", "/mnt/disk"): only a folder
    // below them can be one of homes.
    constexpr std::string_view siteFolders[] = {"/srv", "/mnt", "/media", "/home"};
    return std::ranges::find(siteFolders, folder) == std::end(siteFolders);
}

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
        // A home in a folder of homes outside /home ("/srv/users/alice") names its
        // siblings' folder too; a guest's home in /tmp does not make /tmp one.
        for (const std::string& spelling : homes_)
            if (std::optional<std::string> parent = parentPrefix(spelling);
                parent && isFolderOfHomes(*parent))
                addPrefix(std::move(*parent));
        addPrefix("/run/media/");
        addPrefix("/media/");
    }
    // A login name that is the placeholder's own word would meet itself again.
    if (account_.loginName == Redactor::userPlaceholder)
        account_.loginName.clear();
}

std::string Redactor::withoutHomes(std::string_view s) const {
    std::string out(s);
    for (const std::string& spelling : homes_)
        replaceHome(out, spelling);
    for (const std::string& prefix : prefixes_)
        replaceAccounts(out, prefix);
    return out;
}

std::string Redactor::value(std::string_view s) const {
    // A value never carries marks of its own; any it holds are no value's bounds.
    std::string out = Sentence::plain(s);
    if (!enabled_)
        return out;
    out = withoutHomes(out);
    if (!account_.loginName.empty())
        replaceLogin(out, account_.loginName);
    return out;
}

std::string Redactor::text(std::string_view s) const {
    // The system's own words keep whatever word the login is; the values its sentences
    // carry are redacted as values, each whole between its marks, so that no punctuation
    // inside one ends it early.
    std::string out;
    out.reserve(s.size());
    for (const Sentence::Part& part : Sentence::parts(s)) {
        if (!enabled_)
            out += part.text;
        else if (part.isValue)
            out += value(part.text);
        else
            out += withoutHomes(part.text);
    }
    return out;
}

std::string Redactor::identifier(std::string_view id) const {
    const std::size_t colon = id.find(':');
    // A group's or a cause's identifier names only the system's own kinds.
    if (colon == std::string_view::npos || id.starts_with("group:") || id.starts_with("unidentified:"))
        return text(id);
    return std::string(id.substr(0, colon + 1)) + value(id.substr(colon + 1));
}

std::optional<std::string> Redactor::optionalText(const std::optional<std::string>& s) const {
    if (!s)
        return std::nullopt;
    return text(*s);
}

std::optional<std::string> Redactor::optionalValue(const std::optional<std::string>& s) const {
    if (!s)
        return std::nullopt;
    return value(*s);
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

std::string redactedTitle(const SystemDataItem& item, const Redactor& r) {
    // Groups, catalogued locations, the remainder's causes and swap carry the system's
    // own titles; every other item is named after what the machine holds (a file, a
    // process, a volume, a snapshot).
    for (std::string_view kind : {"group:", "loc:", "unidentified:"})
        if (item.id.starts_with(kind))
            return r.text(item.title);
    if (item.id == "swap")
        return r.text(item.title);
    return r.value(item.title);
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

/// The figures "free" stands for in a document. On Linux every free figure is the space
/// the user can write (df's Avail, `f_bavail`), as the pages and the ledger's notes give
/// it, and the blocks the file system keeps for the administrator are a member of their
/// own; so one document never holds two meanings of free.
struct FreeFigures {
    std::optional<std::int64_t> free;
    std::optional<std::int64_t> reserved;
};

FreeFigures freeFigures(std::optional<std::int64_t> free, std::optional<std::int64_t> available,
                        Platform platform) {
    if (platform == Platform::darwin)
        return {free, std::nullopt};
    std::optional<std::int64_t> reserved;
    if (free && available)
        reserved = std::max<std::int64_t>(saturatingSubtract(*free, *available), 0);
    return {available, reserved};
}

Json ledgerJson(const PhysicalLedger& l, const Redactor& r, Platform platform) {
    const FreeFigures figures = freeFigures(l.independentFreeBytes, l.independentAvailableBytes, platform);
    Json j = Json::object();
    json::put(j, "deviceIdentifier", r.value(l.deviceIdentifier));
    json::put(j, "volumeUUID", l.volumeUUID);
    json::put(j, "volumeName", r.value(l.volumeName));
    json::put(j, "isStartupData", l.isStartupData);
    json::put(j, "reportedBytes", l.reportedBytes);
    json::put(j, "independentReportedBytes", l.independentReportedBytes);
    json::put(j, "volumeSizeBytes", l.volumeSizeBytes);
    json::put(j, "independentFreeBytes", figures.free);
    json::put(j, "independentAvailableBytes", l.independentAvailableBytes);
    json::put(j, "independentReservedBytes", figures.reserved);
    if (l.volumeSizeBytes && *l.volumeSizeBytes > 0) {
        const double size = static_cast<double>(*l.volumeSizeBytes);
        j["reportedFraction"] = json::finiteNumber(static_cast<double>(l.reportedBytes) / size);
        if (figures.free)
            j["independentFreeFraction"] = json::finiteNumber(static_cast<double>(*figures.free) / size);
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

Json volumeJson(const VolumeUsageMeasurement& v, const Redactor& r, Platform platform) {
    const FreeFigures figures = freeFigures(v.freeBytes, v.availableBytes, platform);
    Json j = Json::object();
    json::put(j, "mountPath", r.path(v.mountPath));
    json::put(j, "uuid", v.uuid);
    json::put(j, "deviceNode", r.optionalValue(v.deviceNode));
    json::put(j, "usedBytes", v.usedBytes);
    json::put(j, "freeBytes", figures.free.value_or(0));
    json::put(j, "reservedBytes", figures.reserved);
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
    json::put(j, "id", r.identifier(i.id));
    json::put(j, "title", redactedTitle(i, r));
    json::put(j, "category", i.category);
    if (i.path)
        j["path"] = r.path(*i.path);
    json::put(j, "volumeUUID", i.volumeUUID);
    json::put(j, "owner", r.optionalValue(i.ownerDisplayName));
    json::put(j, "ownerBundleIdentifier", r.optionalValue(i.ownerBundleIdentifier));
    json::put(j, "allocatedBytes", i.allocatedBytes);
    json::put(j, "allocatedRange", i.allocatedRange);
    json::put(j, "logicalBytes", i.logicalBytes);
    json::put(j, "estimatedReclaimableBytes", i.estimatedReclaimableBytes);
    json::put(j, "isProtected", i.isProtected);
    json::put(j, "isPartial", i.isPartial);
    json::put(j, "isInUse", i.isInUse);
    if (i.parentID)
        j["parentID"] = r.identifier(*i.parentID);
    json::put(j, "nodeID", i.nodeID);
    json::put(j, "processID", i.processID);
    json::put(j, "descriptorCount", i.descriptorCount);
    json::put(j, "disposition", i.disposition);
    json::put(j, "cleanupRuleID", i.cleanupRuleID);
    if (i.appleCategory)
        j["appleCategory"] = std::string(exportedValue(*i.appleCategory));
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
    j["volumeIdentifier"] = r.value(s.volumeIdentifier);
    j["name"] = r.value(s.name);
    j["sizeNote"] = r.text(s.sizeNote);
    return j;
}

Json optionalNumber(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json capacityJson(const CapacityEstimate& c, Platform platform) {
    const FreeFigures figures = freeFigures(c.freeBytes, c.availableBytes, platform);
    Json j = Json::object();
    j["freeBytes"] = optionalNumber(figures.free);
    j["availableBytes"] = optionalNumber(c.availableBytes);
    j["availableForImportantUsage"] = optionalNumber(c.availableForImportantUsage);
    j["availableForOpportunisticUsage"] = optionalNumber(c.availableForOpportunisticUsage);
    std::optional<std::int64_t> purgeable;
    if (c.availableForImportantUsage && figures.free)
        purgeable =
            std::max<std::int64_t>(saturatingSubtract(*c.availableForImportantUsage, *figures.free), 0);
    j["estimatedPurgeableBytes"] = optionalNumber(purgeable);
    if (platform == Platform::linux_)
        j["reservedBytes"] = optionalNumber(figures.reserved);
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

Json reportJson(const SystemDataReport& report, const Redactor& r, Platform platform) {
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
        ledgers.push_back(ledgerJson(ledger, r, platform));
    j["ledgers"] = std::move(ledgers);
    Json volumes = Json::array();
    for (const VolumeUsageMeasurement& volume : report.volumeUsage)
        volumes.push_back(volumeJson(volume, r, platform));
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
        j["capacity"] = capacityJson(*report.capacity, platform);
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

std::expected<std::string, ExportError> json(const SystemDataReport& report, const Redactor& redactor,
                                             Platform platform) {
    return write([&] { return reportJson(report, redactor, platform); });
}

std::expected<std::string, ExportError> json(const SystemDataReport& report, const RawPath& home,
                                             bool redact) {
    return json(report, Redactor(home.displayString(), redact, redact ? Account::current(home) : Account{}));
}

} // namespace brevanto::SystemDataExport
