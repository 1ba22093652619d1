// What the System Data page lists of the shown report (opportunities under their
// headings, the filtered and sorted location tree, the items a batch review may offer)
// and the hand-offs to the cleanup review, the explorer, the owning application and the
// file manager. None of it changes the model or a file.

#include "CleanupEngine/ApplicationRegistry.h"
#include "CleanupEngine/CleanupPlanner.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/SystemDataCleanupEligibility.h"
#include "Model/AppModel.h"
#include "SystemData/DesktopEntries.h"
#include "SystemData/SystemDataModel.h"
#include "SystemDataInspector/RecoveryRecommendationEngine.h"

#include <QCollator>
#include <algorithm>
#include <set>
#include <utility>

namespace brevanto {

namespace {

/// A figure that is absent sorts after every present one, 0 included.
std::int64_t orMinusOne(const std::optional<std::int64_t>& bytes) {
    // Minus one lies below any real size, so in a largest-first sort an item of 0 bytes still
    // comes ahead of one whose size is unknown.
    return bytes.value_or(-1);
}

// The length is passed on because a string view need not end in a null character.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

/// Plain text order after canonical normalisation, not the locale's.
int plainCompare(const QString& first, const QString& second) {
    // Normalising both sides makes an accented letter stored as one code point equal to the same
    // letter stored as a base letter plus a combining mark.
    return QString::compare(first.normalized(QString::NormalizationForm_C),
                            second.normalized(QString::NormalizationForm_C), Qt::CaseSensitive);
}

/// The order a file manager gives names: the locale's, case aside, digits by value.
bool titleBefore(const std::string& first, const std::string& second) {
    // One collator is kept per thread, so a sort does not set one up for each comparison. With
    // numeric mode on, "file 2" comes before "file 10".
    static thread_local QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    // Folded first: the C locale's collation keeps case otherwise.
    return collator.compare(text(first).toCaseFolded(), text(second).toCaseFolded()) < 0;
}

/// What the outline's search looks through: title, path, owner name and identifier.
QString searchText(const SystemDataItem& item) {
    // The parts are joined by spaces into one string, so a query can also match across a boundary,
    // such as the end of a title followed by the start of the path. The result is lower case, and
    // the query has to be lower case too.
    QStringList parts{text(item.title)};
    if (item.path)
        parts << text(item.path->displayString());
    if (item.ownerDisplayName)
        parts << text(*item.ownerDisplayName);
    if (item.ownerBundleIdentifier)
        parts << text(*item.ownerBundleIdentifier);
    return parts.join(QLatin1Char(' ')).toLower();
}

// An item matches when it or anything below it matches, which keeps the parents of a hit in the
// tree. `query` must already be trimmed and lower case, as visibleGroups makes it.
bool matches(const SystemDataItem& item, const QString& query) {
    if (query.isEmpty())
        return true;
    // Depth first, stopping at the first match; the tree may be as deep as a path.
    auto test = [&query](const SystemDataItem& candidate) { return searchText(candidate).contains(query); };
    return SystemDataItem::findFirst(item, test) != nullptr;
}

/// The value an item sorts by under `key`, as text or number; absent when it has none.
struct SortValue {
    // At most one of the three is set, and which one depends on the sort key alone. Two values
    // made under the same key are therefore of the same kind, which compareValues relies on.
    std::optional<std::int64_t> number{};
    std::optional<double> time{};
    std::optional<QString> label{};

    bool present() const { return number || time || label; }
};

// Gives compare() what it needs for one item. Labels are lowered here because plainCompare is case
// sensitive.
SortValue sortValue(const SystemDataItem& item, SystemDataModel::SortKey key) {
    switch (key) {
    case SystemDataModel::SortKey::size:
        if (item.allocatedBytes)
            return {.number = item.allocatedBytes};
        // An item known only by a range sorts by its upper end: one between 2 and 5 GB stands
        // where a 5 GB item would.
        if (item.allocatedRange)
            return {.number = item.allocatedRange->upper};
        return {};
    case SystemDataModel::SortKey::disposition:
        return {.label = SystemDataModel::dispositionLabel(item.disposition).toLower()};
    case SystemDataModel::SortKey::owner:
        if (item.ownerDisplayName)
            return {.label = text(*item.ownerDisplayName).toLower()};
        // The identifier stands in for a missing display name, so named and unnamed owners are
        // sorted together as one list of texts.
        if (item.ownerBundleIdentifier)
            return {.label = text(*item.ownerBundleIdentifier).toLower()};
        return {};
    case SystemDataModel::SortKey::modified:
        if (item.modifiedAt)
            return {.time = item.modifiedAt->secondsSince1970};
        return {};
    }
    return {};
}

/// Negative, zero or positive as `first` is below, equal to or above `second`.
int compareValues(const SortValue& first, const SortValue& second) {
    if (first.number && second.number)
        return *first.number < *second.number ? -1 : *first.number > *second.number ? 1 : 0;
    if (first.time && second.time)
        return *first.time < *second.time ? -1 : *first.time > *second.time ? 1 : 0;
    if (first.label && second.label)
        return plainCompare(*first.label, *second.label);
    // Reached when the two hold no value of the same kind; they then count as equal and the caller
    // goes on to the titles.
    return 0;
}

} // namespace

// The result follows the report's order, not that of `ids`. An identifier given twice yields its
// opportunity once, and one the report does not have is passed over.
std::vector<RecoveryOpportunity> SystemDataModel::opportunities(const std::vector<std::string>& ids) const {
    std::vector<RecoveryOpportunity> found;
    if (!report_)
        return found;
    std::set<std::string> wanted(ids.begin(), ids.end());
    for (const RecoveryOpportunity& opportunity : report_->opportunities)
        if (wanted.contains(opportunity.id))
            found.push_back(opportunity);
    return found;
}

std::vector<SystemDataModel::OpportunityGroup> SystemDataModel::groupedOpportunities() const {
    std::vector<OpportunityGroup> groups;
    if (!report_)
        return groups;
    // The map only gathers the opportunities; the order of the headings comes from walking
    // allCases below, and a heading with nothing under it is left out.
    std::map<RecoveryOpportunityGroup, std::vector<RecoveryOpportunity>> buckets;
    for (const RecoveryOpportunity& opportunity : report_->opportunities)
        buckets[RecoveryRecommendationEngine::group(opportunity)].push_back(opportunity);
    for (RecoveryOpportunityGroup group : allCases<RecoveryOpportunityGroup>()) {
        auto bucket = buckets.find(group);
        if (bucket == buckets.end() || bucket->second.empty())
            continue;
        // Largest possible recovery first. The sort is stable, so opportunities with equal figures
        // keep the report's order, and those without a figure end up last, after any with 0.
        std::stable_sort(bucket->second.begin(), bucket->second.end(),
                         [](const RecoveryOpportunity& first, const RecoveryOpportunity& second) {
                             return orMinusOne(first.estimatedRecovery.maximumRecoverableBytes) >
                                    orMinusOne(second.estimatedRecovery.maximumRecoverableBytes);
                         });
        groups.push_back({group, std::move(bucket->second)});
    }
    return groups;
}

// Turns the chosen opportunities into one request list and hands it to `onReview_` in a single
// call. An opportunity without a cleanup rule, or with a rule that is not among the loaded ones,
// adds nothing, since risk, origin and notes all come from the rule.
void SystemDataModel::reviewOpportunities(const std::vector<RecoveryOpportunity>& chosen) {
    std::set<RawPath> requested;
    std::vector<CleanupRequest> requests;
    std::shared_ptr<const ApplicationRegistry> registry = services_.applications;
    for (const RecoveryOpportunity& opportunity : chosen) {
        if (!opportunity.cleanupRuleID)
            continue;
        auto rule = std::find_if(rules_.begin(), rules_.end(), [&](const CleanupRule& known) {
            return known.id == *opportunity.cleanupRuleID;
        });
        if (rule == rules_.end())
            continue;
        // On Linux the registry knows no application by identifier, so the executor's own
        // check of running programs stands.
        std::optional<RawPath> mustNotRun;
        // A request has room for one application path, so the search stops at the first identifier
        // the registry can resolve, in the rule's own order.
        if (registry)
            for (const std::string& identifier : rule->requiresInactiveApps)
                if ((mustNotRun = registry->applicationPath(identifier)))
                    break;
        std::vector<std::string> notes{rule->title + ": " + rule->impact};
        if (opportunity.removalConsequences)
            notes.push_back(*opportunity.removalConsequences);
        // A path is requested once. If two chosen opportunities both name the same folder, the
        // first one's rule, risk and notes go with it and the second adds only its other paths.
        for (const RawPath& path : opportunity.paths)
            if (requested.insert(path).second)
                requests.push_back(
                    CleanupRequest{.path = path,
                                   .origin = CleanupOrigin{CleanupOrigin::Rule{rule->id, rule->version}},
                                   .risk = rule->risk,
                                   .mustNotBeRunning = mustNotRun,
                                   .notes = notes});
    }
    // An empty selection, or one in which nothing had a usable rule, opens no review.
    if (!requests.empty() && onReview_)
        onReview_(CleanupRequestList(std::move(requests)));
}

std::optional<std::string> SystemDataModel::ruleTitle(std::string_view ruleID) const {
    for (const CleanupRule& rule : rules_)
        if (rule.id == ruleID)
            return rule.title;
    return std::nullopt;
}

// Looks at the top level only; an identifier that belongs to a nested item gives nothing.
std::optional<SystemDataItem> SystemDataModel::group(std::string_view id) const {
    if (!report_)
        return std::nullopt;
    for (const SystemDataItem& group : report_->groups)
        if (group.id == id)
            return group;
    return std::nullopt;
}

// Feeds callers that need paths and figures but not the tree, such as the detail pane's search for
// places inside a folder.
std::vector<SystemDataItem> SystemDataModel::places() const {
    std::vector<SystemDataItem> found;
    if (!report_)
        return found;
    for (SystemDataItem& item : report_->allItems())
        if (item.path) {
            // Each place is returned without its subtree. The items walked here are copies, so the
            // report keeps its children.
            item.children.clear();
            found.push_back(std::move(item));
        }
    return found;
}

// Judges each item that has a path against the home folder, the rules, the protected paths and the
// running applications, and keeps only those found reviewable. The page's eligible count and its
// batch sheet both come from here, so the two apply the same test.
std::vector<SystemDataItem> SystemDataModel::offerableItems(const RawPath& home) const {
    std::vector<SystemDataItem> offered;
    // A home folder that is not known offers nothing: it never stands for "/".
    if (!report_ || home.bytes().empty())
        return offered;
    ProtectedPathPolicy policy;
    SystemDataCleanupEligibility::Context context;
    context.runningBundleIdentifiers = runningBundleIDs_;
    std::set<RawPath> seen;
    for (SystemDataItem& item : report_->allItems()) {
        if (!item.path)
            continue;
        auto verdict = SystemDataCleanupEligibility::evaluate(item, home, rules_, policy, context);
        if (!std::holds_alternative<SystemDataCleanupEligibility::Verdict::Reviewable>(verdict.value))
            continue;
        // The path goes into the set before the item is moved out. When two items share a path,
        // the first eligible one is offered and the later one dropped, so no path is offered
        // twice.
        if (seen.insert(*item.path).second)
            offered.push_back(std::move(item));
    }
    std::stable_sort(offered.begin(), offered.end(),
                     [](const SystemDataItem& first, const SystemDataItem& second) {
                         return orMinusOne(first.allocatedBytes) > orMinusOne(second.allocatedBytes);
                     });
    return offered;
}

// The ordering visibleGroups sorts by. With sizes 10, 5 and unknown, descending gives 10, 5,
// unknown and ascending gives 5, 10, unknown.
bool SystemDataModel::compare(const SystemDataItem& first, const SystemDataItem& second) const {
    SortValue a = sortValue(first, sort_);
    SortValue b = sortValue(second, sort_);
    // An item with a value comes before one without, whatever the direction.
    if (a.present() != b.present())
        return a.present();
    int order = a.present() ? compareValues(a, b) : 0;
    // Ties, and pairs in which neither item has a value, fall back to the title, which runs
    // upwards even when the sort is descending.
    if (order == 0)
        return titleBefore(first.title, second.title);
    return sortAscending_ ? order < 0 : order > 0;
}

// Works on copies of the groups, so filtering and sorting leave the report as it is. A blank
// filter keeps everything.
std::vector<SystemDataItem> SystemDataModel::visibleGroups(const SystemDataReport& report) const {
    QString query = filter_.trimmed().toLower();
    auto less = [this](const SystemDataItem& first, const SystemDataItem& second) {
        return compare(first, second);
    };
    // Levels are sorted from the top down with a worklist: the tree may be as deep as a path.
    std::vector<SystemDataItem> groups;
    for (const SystemDataItem& group : report.groups)
        if (matches(group, query))
            groups.push_back(group);
    std::vector<std::vector<SystemDataItem>*> pending{&groups};
    while (!pending.empty()) {
        std::vector<SystemDataItem>* level = pending.back();
        pending.pop_back();
        // The level is sorted before pointers to its children are taken. Sorting moves the items,
        // so a pointer taken earlier would then lead to some other item's children.
        std::stable_sort(level->begin(), level->end(), less);
        for (SystemDataItem& item : *level) {
            // A child stays only if it or something below it matches, even when its parent matched
            // by itself. With the query "cache", a folder "Caches" holding only "Logs" stays and
            // is shown without "Logs".
            std::erase_if(item.children,
                          [&query](const SystemDataItem& child) { return !matches(child, query); });
            if (!item.children.empty())
                pending.push_back(&item.children);
        }
    }
    return groups;
}

// A node identifier has meaning only in the scan the report was built on. It is followed only
// while that scan is the open one and nothing is running; in other cases the item's path is shown
// in the file manager.
QFuture<void> SystemDataModel::openInExplorer(const SystemDataItem& item, AppModel& model) {
    if (item.nodeID && basis_ && model.session() && model.session()->id == basis_->id &&
        model.activity() == AppModel::Activity::idle) {
        if (model.page() != Page::explorer)
            model.setPage(Page::explorer);
        return model.explorer().navigate(*item.nodeID, true, std::nullopt, 1000);
    }
    if (item.path)
        reveal(*item.path);
    // Callers get a finished future here, as there is no navigation to wait for.
    return readyFuture();
}

void SystemDataModel::openOwningApplication(const SystemDataItem& item) {
    openOwner(item);
}

// Takes the item by value because the coroutine goes on after the caller has returned, when a
// reference could be dangling.
Task<void> SystemDataModel::openOwner(SystemDataItem item) {
    std::vector<RawPath> folders =
        services_.applicationFolders ? services_.applicationFolders() : std::vector<RawPath>();
    // The search reads folders, so it runs as background work with its own copies of the folders
    // and owner details.
    QFuture<std::optional<RawPath>> finding =
        services_.work->run([folders, identifier = item.ownerBundleIdentifier, name = item.ownerDisplayName] {
            return DesktopEntries::owner(folders, identifier, name);
        });
    std::optional<RawPath> entry = co_await finding;
    if (entry && services_.launchEntry) {
        services_.launchEntry(*entry);
        co_return;
    }
    // Without a matching entry, or without a means to launch it, the item is shown in the file
    // manager instead.
    if (item.path)
        reveal(*item.path);
}

// Has three answers: true or false once known, and nothing while the owner has not been looked up
// or the search is still running. An item with no owner details is false at once.
std::optional<bool> SystemDataModel::ownerIsApplication(const SystemDataItem& item) const {
    if (!item.ownerBundleIdentifier && !item.ownerDisplayName)
        return false;
    auto found = ownerApplications_.find({item.ownerBundleIdentifier, item.ownerDisplayName});
    return found == ownerApplications_.end() ? std::nullopt : found->second;
}

void SystemDataModel::findOwnerApplication(const SystemDataItem& item) {
    if (!item.ownerBundleIdentifier && !item.ownerDisplayName)
        return;
    Owner owner{item.ownerBundleIdentifier, item.ownerDisplayName};
    // The empty entry marks this owner as asked about before the search starts. Later calls for
    // the same owner, such as from each redraw of the detail pane, return here instead of starting
    // another search.
    if (!ownerApplications_.try_emplace(owner).second)
        return;
    std::vector<RawPath> folders =
        services_.applicationFolders ? services_.applicationFolders() : std::vector<RawPath>();
    // The entry folders are read off this thread.
    QFuture<bool> finding = services_.work->run(
        [folders, owner] { return DesktopEntries::owner(folders, owner.first, owner.second).has_value(); });
    // Storing the answer comes before the signal, since listeners ask ownerIsApplication again as
    // soon as they hear it.
    whenReady(finding, this, [this, owner](bool found) {
        ownerApplications_[owner] = found;
        emit ownerApplicationsChanged();
    });
}

void SystemDataModel::reveal(const RawPath& path) {
    if (services_.desktop)
        services_.desktop->reveal({fileURL(path)});
}

} // namespace brevanto
