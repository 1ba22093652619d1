/*
 * Holds the page's state and fills it through asynchronous requests to the source. A refresh reads
 * the inventory, and finishRead replaces the snapshot, drops the old sizes, rebuilds the row
 * facts, settles the selections and then starts the bundle pass and the last-used lookup. Sizes
 * arrive through that pass or through measure, and both paths store them, update the affected
 * facts and only then emit. The generation number, the pass number and the cancellation token,
 * captured by the callbacks, decide whether a late result still counts.
 */
#include "Applications/ApplicationsModel.h"

#include "Applications/ApplicationIcon.h"
#include "Model/AsyncWork.h"

#include <QPixmap>
#include <algorithm>

namespace brevanto {

namespace {

QString needleOf(const QString& filter) {
    // Spaces and tabs around the text do not count; line breaks are not expected here.
    qsizetype begin = 0;
    qsizetype end = filter.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // For " ab\t", begin stops at 1 and end at 3, which leaves "ab". Text of blanks alone ends
    // with begin equal to end, and the empty needle means no filter to the callers.
    while (begin < end && blank(filter[begin]))
        ++begin;
    while (end > begin && blank(filter[end - 1]))
        --end;
    return filter.mid(begin, end - begin);
}

} // namespace

ApplicationsModel::ApplicationsModel(std::shared_ptr<ApplicationsSource> source, std::shared_ptr<Clock> clock,
                                     std::optional<std::string> selectApp, IconLookup icons, QObject* parent)
    : ApplicationsModelInterface(parent)
    , source_(std::move(source))
    , clock_(std::move(clock))
    , selectApp_(std::move(selectApp))
    , iconLookup_(std::move(icons))
    , bundleCancellation_(std::make_shared<ScanCancellation>()) {}

ApplicationsModel::~ApplicationsModel() {
    // A running pass stops starting new walks; what it delivers later finds no model.
    bundleCancellation_->cancel();
}

void ApplicationsModel::setFilterText(const QString& text) {
    // An equal value returns before the signal, here and in the setters below, so a view that
    // writes back what it was just told starts no loop.
    if (text == filterText_)
        return;
    filterText_ = text;
    emit filterTextChanged();
}

void ApplicationsModel::setSection(Section section) {
    if (section == section_)
        return;
    section_ = section;
    emit sectionChanged();
}

void ApplicationsModel::setScope(Scope scope) {
    if (scope == scope_)
        return;
    scope_ = scope;
    emit scopeChanged();
}

void ApplicationsModel::setSelectedApp(std::optional<RawPath> path) {
    if (path == selectedApp_)
        return;
    selectedApp_ = std::move(path);
    emit selectedAppChanged();
}

void ApplicationsModel::setSelectedLeftover(std::optional<RawPath> path) {
    if (path == selectedLeftover_)
        return;
    selectedLeftover_ = std::move(path);
    emit selectedLeftoverChanged();
}

QFuture<void> ApplicationsModel::refresh() {
    if (loading_)
        return readyFuture();
    loading_ = true;
    // Raised before the read starts, so sizes and dates still on their way for the previous
    // generation no longer match. The old snapshot and sizes stay readable until finishRead
    // replaces them.
    ++generation_;
    emit loadingChanged();
    // The chunk in flight finds its token cancelled when it arrives, stores nothing and starts no
    // further chunk.
    bundleCancellation_->cancel();

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    const std::uint64_t generation = generation_;
    whenReady(source_->readInventory(clock_->now()), this,
              [this, done, generation](InventorySnapshot snapshot) {
                  if (generation != generation_)
                      return;
                  finishRead(std::move(snapshot), done);
              });
    return finished;
}

void ApplicationsModel::finishRead(InventorySnapshot snapshot, std::shared_ptr<QPromise<void>> done) {
    snapshot_ = std::move(snapshot);
    measurements_.clear();
    // Items a view asked for before the read belong to the old generation; their
    // results are dropped, so they may be asked for again.
    const bool hadMeasuring = !measuring_.empty();
    measuring_.clear();
    loading_ = false;
    // The facts derive from the snapshot and the sizes, so they are rebuilt after both are
    // replaced and before the first signal; a slot calling facts then reads the new state. With no
    // sizes yet, supportBytes is absent for applications with support items and 0 for the others.
    rebuildFacts();
    emit snapshotChanged();
    emit measurementsChanged();
    if (hadMeasuring)
        emit measuringChanged();
    emit loadingChanged();

    const auto& apps = snapshot_->applications;
    // A selection survives the read only if its exact path is still listed; the leftover selection
    // below follows the same rule.
    if (selectedApp_ && std::none_of(apps.begin(), apps.end(),
                                     [&](const InstalledApplication& a) { return a.path == *selectedApp_; }))
        setSelectedApp(std::nullopt);
    const auto& orphans = snapshot_->orphans;
    if (selectedLeftover_ && std::none_of(orphans.begin(), orphans.end(), [&](const OrphanCandidate& o) {
            return o.path == *selectedLeftover_;
        }))
        setSelectedLeftover(std::nullopt);
    // Comes after the outdated selection is cleared, so it can take that one's place. The whole
    // name must match, ignoring case, and the first match in snapshot order wins. The wanted name
    // is kept, so a later read may apply it again.
    if (!selectedApp_ && selectApp_) {
        const QString wanted = QString::fromStdString(*selectApp_);
        for (const InstalledApplication& app : apps)
            if (QString::fromStdString(app.name).compare(wanted, Qt::CaseInsensitive) == 0) {
                setSelectedApp(app.path);
                break;
            }
    }

    // Bundle measuring and the date lookup run side by side. The caller's future follows the dates
    // alone, so sizes may still be arriving after it finishes.
    measureBundles();

    std::vector<RawPath> bundles;
    bundles.reserve(apps.size());
    for (const InstalledApplication& app : apps)
        bundles.push_back(app.path);
    const std::uint64_t generation = generation_;
    whenReady(source_->lastUsed(std::move(bundles)), this,
              [this, done, generation](std::map<RawPath, Date> dates) {
                  // A later refresh's dates are the ones to show; this lookup only ends its caller's wait.
                  if (generation == generation_ && dates != lastUsed_) {
                      lastUsed_ = std::move(dates);
                      emit lastUsedChanged();
                  }
                  done->finish();
              });
}

void ApplicationsModel::measureBundles() {
    if (!snapshot_)
        return;
    std::vector<RawPath> paths;
    paths.reserve(snapshot_->applications.size());
    for (const InstalledApplication& app : snapshot_->applications)
        paths.push_back(app.path);
    // The previous token may have been cancelled by refresh, so each pass gets its own.
    bundleCancellation_ = std::make_shared<ScanCancellation>();
    ++pass_;
    setBundleProgress(Progress{0, static_cast<int>(paths.size())});
    // Without bundles no chunk would ever arrive to clear the progress, so it is cleared here.
    if (paths.empty()) {
        setBundleProgress(std::nullopt);
        return;
    }
    measureChunk(std::move(paths), 0, pass_);
}

// Measures one slice and, once it is published, calls itself for the next, so a pass has one
// request in flight at a time. With 14 paths the slices are 0 to 6, 6 to 12 and 12 to 14, the
// progress goes 6, 12, 14 of 14, and then it is cleared. `from` must not exceed the number of
// paths.
void ApplicationsModel::measureChunk(std::vector<RawPath> paths, std::size_t from, std::uint64_t pass) {
    const std::size_t to = std::min(paths.size(), from + bundleChunk);
    // The slice is copied because the full list moves into the callback, which passes it on to the
    // next step.
    std::vector<RawPath> chunk(paths.begin() + static_cast<std::ptrdiff_t>(from),
                               paths.begin() + static_cast<std::ptrdiff_t>(to));
    std::shared_ptr<ScanCancellation> token = bundleCancellation_;
    whenReady(source_->measure(std::move(chunk), token), this,
              [this, paths = std::move(paths), to, pass,
               token](std::map<RawPath, ItemMeasurement> measured) mutable {
                  // Either test ends the chain: refresh cancels the token, and a newer pass
                  // changes the number. The token is captured because bundleCancellation_ may
                  // already belong to another pass by then.
                  if (token->isCancelled() || pass != pass_)
                      return;
                  std::vector<RawPath> changed;
                  for (auto& [path, measurement] : measured) {
                      measurements_.insert_or_assign(path, measurement);
                      changed.push_back(path);
                  }
                  // Must precede the signal, or slots would read facts computed from the old
                  // sizes.
                  updateFacts(changed);
                  emit measurementsChanged();
                  const int total = static_cast<int>(paths.size());
                  setBundleProgress(Progress{static_cast<int>(to), total});
                  if (to >= paths.size()) {
                      setBundleProgress(std::nullopt);
                      return;
                  }
                  measureChunk(std::move(paths), to, pass);
              });
}

void ApplicationsModel::setBundleProgress(std::optional<Progress> progress) {
    bundleProgress_ = progress;
    emit bundleProgressChanged();
}

QFuture<void> ApplicationsModel::measure(const std::vector<RawPath>& paths) {
    std::vector<RawPath> wanted;
    std::set<RawPath> seen; // a package's footprint holds hundreds of paths
    // `seen` is tested last, so it takes in just the paths that pass the other two tests. Asked
    // for A, A and B with B already measured, this wants A once.
    for (const RawPath& path : paths)
        if (!measurements_.contains(path) && !measuring_.contains(path) && seen.insert(path).second)
            wanted.push_back(path);
    // Also reached when an earlier call is still measuring every path asked for; the ready future
    // then does not wait for those results.
    if (wanted.empty())
        return readyFuture();
    // Marked before the request starts, so a call made meanwhile does not ask for the same paths
    // again.
    for (const RawPath& path : wanted)
        measuring_.insert(path);
    emit measuringChanged();

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    const std::uint64_t generation = generation_;
    // Nothing keeps this token, so a refresh does not stop the request; its results are ignored on
    // arrival instead.
    whenReady(source_->measure(wanted, std::make_shared<ScanCancellation>()), this,
              [this, done, generation, wanted](std::map<RawPath, ItemMeasurement> measured) {
                  // Begun before a refresh: its sizes are from before it, and the refresh
                  // already emptied `measuring`.
                  if (generation == generation_) {
                      std::vector<RawPath> changed;
                      for (auto& [path, measurement] : measured) {
                          measurements_.insert_or_assign(path, measurement);
                          changed.push_back(path);
                      }
                      // Every requested path is released, not just those with a result, so one the
                      // source returned nothing for can be asked for again.
                      for (const RawPath& path : wanted)
                          measuring_.erase(path);
                      updateFacts(changed);
                      emit measurementsChanged();
                      emit measuringChanged();
                  }
                  // Outside the test above, so the caller's wait ends even when the results were
                  // dropped.
                  done->finish();
              });
    return finished;
}

bool ApplicationsModel::matches(const std::string& text) const {
    const QString needle = needleOf(filterText_);
    return needle.isEmpty() || QString::fromStdString(text).contains(needle, Qt::CaseInsensitive);
}

std::vector<InstalledApplication> ApplicationsModel::applications() const {
    std::vector<InstalledApplication> kept;
    if (!snapshot_)
        return kept;
    const bool anything = needleOf(filterText_).isEmpty();
    for (const InstalledApplication& app : snapshot_->applications) {
        // A set `protection` marks a system application: the installed scope skips those, the
        // system scope skips the rest, and `all` skips none.
        if ((scope_ == Scope::installed && app.protection) || (scope_ == Scope::system && !app.protection))
            continue;
        // An application without an identifier can be found by its name alone.
        if (anything || matches(app.name) || (app.bundleIdentifier && matches(*app.bundleIdentifier)))
            kept.push_back(app);
    }
    return kept;
}

std::vector<OrphanCandidate> ApplicationsModel::leftovers() const {
    if (!snapshot_)
        return {};
    // The scope has no effect on leftovers; only the filter narrows them.
    if (needleOf(filterText_).isEmpty())
        return snapshot_->orphans;
    std::vector<OrphanCandidate> kept;
    for (const OrphanCandidate& orphan : snapshot_->orphans)
        if (matches(orphan.bundleIdentifier) || matches(orphan.path.displayString()))
            kept.push_back(orphan);
    return kept;
}

std::optional<InstalledApplication> ApplicationsModel::application(const std::optional<RawPath>& path) const {
    if (!path || !snapshot_)
        return std::nullopt;
    for (const InstalledApplication& app : snapshot_->applications)
        if (app.path == *path)
            return app;
    return std::nullopt;
}

std::vector<InstalledApplication> ApplicationsModel::duplicates(const InstalledApplication& app) const {
    std::vector<InstalledApplication> others;
    if (!app.bundleIdentifier || !snapshot_)
        return others;
    auto groups = snapshot_->duplicateInstallations();
    auto group = groups.find(*app.bundleIdentifier);
    if (group == groups.end())
        return others;
    // `groups` is a local object, so its entries can be moved out. The application itself is left
    // out by path, since the identifier is the same throughout the group.
    for (InstalledApplication& other : group->second)
        if (other.path != app.path)
            others.push_back(std::move(other));
    return others;
}

std::optional<UninstallPlan> ApplicationsModel::plan(const InstalledApplication& app) const {
    if (!snapshot_)
        return std::nullopt;
    return snapshot_->plan(app, clock_->now());
}

std::vector<std::pair<PackageReceipt, EvidenceStrength>>
ApplicationsModel::receipts(const InstalledApplication& app) const {
    std::vector<std::pair<PackageReceipt, EvidenceStrength>> found;
    if (!snapshot_)
        return found;
    auto links = snapshot_->graph.receiptLinks.find(app.path);
    if (links == snapshot_->graph.receiptLinks.end())
        return found;
    // The result follows the order of the links, and a link whose receipt the snapshot does not
    // hold is passed over.
    for (const ReceiptLink& link : links->second) {
        auto receipt = std::find_if(
            snapshot_->receipts.begin(), snapshot_->receipts.end(),
            [&](const PackageReceipt& r) { return r.packageIdentifier == link.packageIdentifier; });
        if (receipt != snapshot_->receipts.end())
            found.emplace_back(*receipt, link.strength);
    }
    return found;
}

QIcon ApplicationsModel::icon(const InstalledApplication& app) {
    if (auto cached = icons_.find(app.path); cached != icons_.end())
        return cached->second;
    const QIcon placeholder = applicationPlaceholder();
    // Stored before the lookup starts, so further calls find an entry and start no second one. If
    // the image turns out null, the placeholder stays for good.
    icons_.emplace(app.path, placeholder);
    if (iconLookup_)
        whenReady(iconLookup_(app), this, [this, path = app.path](QImage image) {
            if (image.isNull())
                return;
            // Never while a caller is still drawing from the cache, and all the images
            // that arrived in one turn of the event loop at once.
            const bool first = arrivedIcons_.empty();
            arrivedIcons_.emplace_back(path, std::move(image));
            // If three images arrive before the queued call runs, the first one posts it and the
            // other two just join the list; all three enter the cache with a single iconsChanged.
            if (first)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        for (auto& [arrived, picture] : arrivedIcons_)
                            icons_.insert_or_assign(arrived, QIcon(QPixmap::fromImage(picture)));
                        // Emptied so that the next image to arrive counts as the first and posts a
                        // new call.
                        arrivedIcons_.clear();
                        emit iconsChanged();
                    },
                    Qt::QueuedConnection);
        });
    return placeholder;
}

ApplicationFootprint ApplicationsModel::footprint(const InstalledApplication& app) const {
    if (!snapshot_)
        return ApplicationFootprint{app.path, {}};
    return snapshot_->graph.footprint(app.path);
}

std::vector<FootprintItem> ApplicationsModel::supportItems(const InstalledApplication& app) const {
    std::vector<FootprintItem> items;
    // The footprint is a temporary that lives as long as the loop, so its items can be moved out.
    // The test must stay the same as isSupport, or this list and the count in the facts would
    // disagree.
    for (FootprintItem& item : footprint(app).items)
        if (item.kind != AssociatedItemKind::bundle && item.share() != FootprintItem::Share::shared)
            items.push_back(std::move(item));
    return items;
}

std::optional<std::int64_t> ApplicationsModel::supportBytes(const InstalledApplication& app) const {
    if (!snapshot_)
        return 0;
    // No footprint means no support items, a known total of 0; an absent value is kept for sizes
    // still to be measured.
    auto found = snapshot_->graph.footprints.find(app.path);
    if (found == snapshot_->graph.footprints.end())
        return 0;
    return supportBytesOf(found->second, app.path);
}

namespace {

bool isSupport(const FootprintItem& item) {
    return item.kind != AssociatedItemKind::bundle && item.share() != FootprintItem::Share::shared;
}

} // namespace

// Gives a total only when every support item has a size, so a partial sum is never shown as the
// whole. Without support items the answer is 0, even while the bundle itself is unmeasured.
std::optional<std::int64_t> ApplicationsModel::supportBytesOf(const ApplicationFootprint& footprint,
                                                              const RawPath& bundle) const {
    bool any = false;
    for (const FootprintItem& item : footprint.items)
        if (isSupport(item)) {
            if (!measurements_.contains(item.path))
                return std::nullopt;
            any = true;
        }
    if (!any)
        return 0;
    // The bytes of all shares but the shared one are added up, then the bundle's own size is taken
    // off. A sum of 150 with a bundle of 100 leaves 50.
    const ApplicationFootprint::Totals totals = footprint.totals(measurements_);
    std::int64_t bytes = 0;
    for (const auto& [share, shareBytes] : totals.bytes)
        if (share != FootprintItem::Share::shared)
            bytes += shareBytes;
    if (auto measured = measurements_.find(bundle); measured != measurements_.end())
        bytes -= measured->second.allocatedBytes;
    // Where the bundle's size is larger than the sum, as with 90 and 100, the result is 0 and not
    // −10.
    return std::max<std::int64_t>(bytes, 0);
}

ApplicationsModel::Facts ApplicationsModel::facts(const RawPath& bundle) const {
    auto found = facts_.find(bundle);
    return found == facts_.end() ? Facts{} : found->second;
}

void ApplicationsModel::rebuildFacts() {
    facts_.clear();
    ownersByItem_.clear();
    if (!snapshot_)
        return;
    for (const InstalledApplication& app : snapshot_->applications) {
        // The bundle is entered as its own owner even without a footprint, because its size enters
        // the support total and a new measurement must update the facts. The path test below keeps
        // it from being entered twice, while an item in several footprints gets each of their
        // applications.
        ownersByItem_[app.path].push_back(app.path);
        if (auto found = snapshot_->graph.footprints.find(app.path);
            found != snapshot_->graph.footprints.end())
            for (const FootprintItem& item : found->second.items)
                if (item.path != app.path)
                    ownersByItem_[item.path].push_back(app.path);
        facts_.insert_or_assign(app.path, computeFacts(app.path));
    }
}

void ApplicationsModel::updateFacts(const std::vector<RawPath>& changed) {
    // Only the applications whose footprint holds a changed path have new figures.
    std::set<RawPath> owners;
    for (const RawPath& path : changed)
        if (auto found = ownersByItem_.find(path); found != ownersByItem_.end())
            owners.insert(found->second.begin(), found->second.end());
    // The set holds an application once however many of its paths changed, so its facts are
    // computed once per batch.
    for (const RawPath& bundle : owners)
        if (auto facts = facts_.find(bundle); facts != facts_.end())
            facts->second = computeFacts(bundle);
}

// Needs a snapshot. rebuildFacts returns early without one, and updateFacts gets here only for
// entries that rebuildFacts made.
ApplicationsModel::Facts ApplicationsModel::computeFacts(const RawPath& bundle) const {
    Facts facts;
    facts.running = !snapshot_->processes.processes(bundle).empty();
    auto found = snapshot_->graph.footprints.find(bundle);
    if (found == snapshot_->graph.footprints.end()) {
        facts.supportBytes = 0;
        return facts;
    }
    facts.supportCount =
        static_cast<int>(std::count_if(found->second.items.begin(), found->second.items.end(), isSupport));
    // The count is known as soon as the inventory is read, while the bytes stay absent until the
    // last support item is measured.
    facts.supportBytes = supportBytesOf(found->second, bundle);
    return facts;
}

} // namespace brevanto
