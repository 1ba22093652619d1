#include "SystemData/SystemDataModel.h"

#include "Model/Observed.h"

#include <utility>

namespace brevanto {

namespace {

struct SectionText {
    SystemDataModel::RecoverySection section;
    const char* rawValue;
    const char* title;
};

constexpr std::array<SectionText, 10> sectionTexts{{
    {SystemDataModel::RecoverySection::overview, "overview", "Overview"},
    {SystemDataModel::RecoverySection::cleanupOpportunities, "cleanupOpportunities", "Cleanup Opportunities"},
    {SystemDataModel::RecoverySection::allSystemData, "allSystemData", "All System Data"},
    {SystemDataModel::RecoverySection::applicationStorage, "applicationStorage", "Application Storage"},
    {SystemDataModel::RecoverySection::developerStorage, "developerStorage", "Developer Storage"},
    {SystemDataModel::RecoverySection::uninstalledAppData, "uninstalledAppData", "Uninstalled App Data"},
    {SystemDataModel::RecoverySection::temporaryFiles, "temporaryFiles", "Temporary Files"},
    {SystemDataModel::RecoverySection::snapshots, "snapshots", "Snapshots"},
    {SystemDataModel::RecoverySection::protectedStorage, "protectedStorage", "Protected Storage"},
    {SystemDataModel::RecoverySection::unidentifiedStorage, "unidentifiedStorage", "Unidentified Storage"},
}};

} // namespace

SystemDataCardSource::SystemDataCardSource(const SystemDataModel& model)
    : model_(model) {}

std::optional<SystemDataSummary> SystemDataCardSource::summary() const {
    return model_.summary();
}

bool SystemDataCardSource::isLoading() const {
    return model_.isLoading();
}

bool SystemDataCardSource::hasReport() const {
    return model_.report().has_value();
}

QString SystemDataModel::rawValue(Mode mode) {
    return mode == Mode::explained ? QStringLiteral("Explained") : QStringLiteral("All locations");
}

std::optional<SystemDataModel::Mode> SystemDataModel::modeFromRawValue(const QString& text) {
    for (Mode mode : allModes)
        if (rawValue(mode) == text)
            return mode;
    return std::nullopt;
}

QString SystemDataModel::rawValue(SortKey key) {
    switch (key) {
    case SortKey::size:
        return QStringLiteral("size");
    case SortKey::disposition:
        return QStringLiteral("disposition");
    case SortKey::owner:
        return QStringLiteral("owner");
    case SortKey::modified:
        return QStringLiteral("modified");
    }
    return {};
}

std::optional<SystemDataModel::SortKey> SystemDataModel::sortKeyFromRawValue(const QString& text) {
    for (SortKey key : allSortKeys)
        if (rawValue(key) == text)
            return key;
    return std::nullopt;
}

QString SystemDataModel::rawValue(RecoverySection section) {
    for (const SectionText& text : sectionTexts)
        if (text.section == section)
            return QString::fromLatin1(text.rawValue);
    return {};
}

std::optional<SystemDataModel::RecoverySection> SystemDataModel::sectionFromRawValue(const QString& text) {
    for (const SectionText& known : sectionTexts)
        if (text == QLatin1String(known.rawValue))
            return known.section;
    return std::nullopt;
}

QString SystemDataModel::title(RecoverySection section) {
    for (const SectionText& text : sectionTexts)
        if (text.section == section)
            return QString::fromLatin1(text.title);
    return {};
}

QString SystemDataModel::dispositionLabel(CleanupDisposition disposition) {
    switch (disposition) {
    case CleanupDisposition::rebuildable:
        return QStringLiteral("Usually rebuildable");
    case CleanupDisposition::reviewRequired:
        return QStringLiteral("Review required");
    case CleanupDisposition::appManaged:
        return QStringLiteral("Managed by its app");
    case CleanupDisposition::systemManaged:
        return QStringLiteral("Managed by the system");
    case CleanupDisposition::blockedByPermissions:
        return QStringLiteral("Not readable");
    case CleanupDisposition::protected_:
        return QStringLiteral("Protected");
    case CleanupDisposition::unknown:
        return QStringLiteral("Unknown");
    }
    return QStringLiteral("Unknown");
}

SystemDataModel::SystemDataModel(std::shared_ptr<Preferences> defaults, SystemDataServices services,
                                 QObject* parent)
    : SystemDataModelInterface(parent)
    , defaults_(std::move(defaults))
    , services_(std::move(services))
    , cardSource_(std::make_unique<SystemDataCardSource>(*this)) {}

SystemDataModel::~SystemDataModel() = default;

void SystemDataModel::setMode(Mode mode) {
    bool searched = searchesLocations();
    assignObserved(this, mode_, mode, &SystemDataModel::modeChanged);
    if (searched != searchesLocations())
        emit searchesLocationsChanged();
}

void SystemDataModel::setSection(RecoverySection section) {
    bool searched = searchesLocations();
    assignObserved(this, section_, section, &SystemDataModel::sectionChanged);
    if (searched != searchesLocations())
        emit searchesLocationsChanged();
}

void SystemDataModel::setSort(SortKey key) {
    assignObserved(this, sort_, key, &SystemDataModel::sortChanged);
}

void SystemDataModel::setSortAscending(bool ascending) {
    assignObserved(this, sortAscending_, ascending, &SystemDataModel::sortAscendingChanged);
}

void SystemDataModel::setShowingCoverage(bool showing) {
    assignObserved(this, showingCoverage_, showing, &SystemDataModel::showingCoverageChanged);
}

void SystemDataModel::setFilter(const QString& text) {
    assignObserved<SystemDataModelInterface>(this, filter_, text, &SystemDataModelInterface::filterChanged);
}

void SystemDataModel::setOnReview(std::function<void(CleanupRequestList)> onReview) {
    onReview_ = std::move(onReview);
    emit onReviewChanged();
}

void SystemDataModel::setOnManual(std::function<QFuture<void>(std::vector<RawPath>)> onManual) {
    onManual_ = std::move(onManual);
    emit onManualChanged();
}

QFuture<void> SystemDataModel::reviewManual(std::vector<RawPath> paths) {
    if (!onManual_ || paths.empty())
        return readyFuture();
    return onManual_(std::move(paths));
}

bool SystemDataModel::searchesLocations() const {
    return mode_ == Mode::locations && section_ != RecoverySection::cleanupOpportunities &&
           section_ != RecoverySection::temporaryFiles && section_ != RecoverySection::snapshots;
}

// Not built yet: the passes, the figure, the children and the hand-offs follow.

QFuture<bool> SystemDataModel::refresh(std::shared_ptr<StorageIndexInterface>, std::vector<ScanRoot>,
                                       std::vector<Volume>, RawPath) {
    return readyFuture(false);
}

void SystemDataModel::recordAppleSystemData(std::optional<std::int64_t>) {}

std::optional<SystemDataSummary> SystemDataModel::summary() const {
    return std::nullopt;
}

QFuture<std::optional<std::vector<SystemDataItem>>>
SystemDataModel::loadChildren(SystemDataItem, std::shared_ptr<StorageIndexInterface>, std::int64_t,
                              std::int64_t, bool) {
    return readyFuture(std::optional<std::vector<SystemDataItem>>());
}

std::vector<RecoveryOpportunity> SystemDataModel::opportunities(const std::vector<std::string>&) const {
    return {};
}

std::vector<SystemDataModel::OpportunityGroup> SystemDataModel::groupedOpportunities() const {
    return {};
}

void SystemDataModel::reviewOpportunities(const std::vector<RecoveryOpportunity>&) {}

std::optional<std::string> SystemDataModel::ruleTitle(std::string_view) const {
    return std::nullopt;
}

std::optional<SystemDataItem> SystemDataModel::group(std::string_view) const {
    return std::nullopt;
}

std::vector<SystemDataItem> SystemDataModel::offerableItems(const RawPath&) const {
    return {};
}

std::vector<SystemDataItem> SystemDataModel::visibleGroups(const SystemDataReport&) const {
    return {};
}

bool SystemDataModel::compare(const SystemDataItem&, const SystemDataItem&) const {
    return false;
}

QFuture<void> SystemDataModel::openInExplorer(const SystemDataItem&, AppModel&) {
    return readyFuture();
}

void SystemDataModel::openOwningApplication(const SystemDataItem&) {}

void SystemDataModel::reveal(const RawPath&) {}

} // namespace brevanto
