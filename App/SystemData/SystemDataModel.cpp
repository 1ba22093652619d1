/*
 * Holds the state behind the System Data page and tells the views of changes through signals. The
 * setters pass each new value through `assignObserved` with the signal that belongs to it, and the
 * text functions turn the enums into strings and back. The recorded System Settings figure and its
 * history are read from the preferences once, at construction, and written back on each recording.
 * `summary()` is computed on demand from the report, the basis and that figure, and the card
 * source forwards it, so the card has no copy that could go stale.
 */
#include "SystemData/SystemDataModel.h"

#include "Model/Observed.h"
#include "StorageDomain/Json.h"
#include "SystemDataInspector/SystemDataSummaryBuilder.h"

#include <utility>

namespace brevanto {

namespace {

// One row joins a section to its raw value and its title, so the three lookups below cannot
// disagree about a section.
struct SectionText {
    SystemDataModel::RecoverySection section;
    const char* rawValue;
    const char* title;
};

// The count must match the rows: an unfilled element would be zeroed and hold null texts. A
// section without a row would get an empty raw value and title, without a compile error.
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

// The match is exact, including case and spaces: "All locations" gives `locations`, while "all
// locations" gives nothing. Going through `rawValue` keeps both directions in step.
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
    // Reached only by a value outside the enumerators. Leaving out a `default` lets the compiler
    // warn when a new key has no case.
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
    // A string view need not end in a null character, so the length is passed along with the
    // pointer.
    std::string_view label = brevanto::title(disposition);
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

// The card source keeps a reference to this model and is owned by it, so it must not be used after
// the model is gone. Rules that are not supplied, or that fail to load, leave `rules_` at its
// initial value.
SystemDataModel::SystemDataModel(std::shared_ptr<Preferences> defaults, SystemDataServices services,
                                 QObject* parent)
    : SystemDataModelInterface(parent)
    , defaults_(std::move(defaults))
    , services_(std::move(services))
    , cardSource_(std::make_unique<SystemDataCardSource>(*this)) {
    // Needs `defaults_`, which the initializer list has already set. It runs before the
    // connections below, and the members are assigned directly, so restoring emits nothing.
    restoreFigure();
    if (services_.loadRules)
        if (auto rules = services_.loadRules())
            rules_ = std::move(*rules);
    // The card shows the summary and whether a pass runs.
    for (auto changed : {&SystemDataModel::reportChanged, &SystemDataModel::basisChanged,
                         &SystemDataModel::appleObservationChanged, &SystemDataModel::isLoadingChanged})
        connect(this, changed, cardSource_.get(), &SystemDataSummarySource::changed);
}

SystemDataModel::~SystemDataModel() = default;

void SystemDataModel::setMode(Mode mode) {
    // `searchesLocations()` is derived from the mode and the section, so it is compared before and
    // after the change. Going from `explained` to `locations` flips it in the overview section but
    // not in snapshots, where it stays false.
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
    // The signal is declared in the base interface, so the template type is named explicitly for
    // `this` and the signal to agree.
    assignObserved<SystemDataModelInterface>(this, filter_, text, &SystemDataModelInterface::filterChanged);
}

void SystemDataModel::setOnReview(std::function<void(CleanupRequestList)> onReview) {
    onReview_ = std::move(onReview);
    // Two `std::function` values cannot be compared, so the signal goes out on every call, even
    // when the same handler is set again.
    emit onReviewChanged();
}

void SystemDataModel::setOnManual(std::function<QFuture<void>(std::vector<RawPath>)> onManual) {
    onManual_ = std::move(onManual);
    emit onManualChanged();
}

// With no handler or no paths the handler is not called and an already finished future comes back,
// so a caller can wait on the result in either case.
QFuture<void> SystemDataModel::reviewManual(std::vector<RawPath> paths) {
    if (!onManual_ || paths.empty())
        return readyFuture();
    return onManual_(std::move(paths));
}

bool SystemDataModel::searchesLocations() const {
    return mode_ == Mode::locations && section_ != RecoverySection::cleanupOpportunities &&
           section_ != RecoverySection::temporaryFiles && section_ != RecoverySection::snapshots;
}

// The recorded System Settings figure and the page summary.

namespace {

const QString singleFigureKey = QString::fromLatin1(appleObservationPreferencesKey);
const QString historyKey = QString::fromLatin1(appleObservationsPreferencesKey);

/// The stored value under `key`; absent when there is none or it does not decode.
template <class T>
std::optional<T> storedJson(const Preferences& store, const QString& key) {
    std::optional<QByteArray> data = store.data(key);
    if (!data)
        return std::nullopt;
    // The size is passed explicitly because the stored bytes are data, not a null-terminated text.
    // A value that fails to decode is left in the store; here it merely counts as absent.
    auto decoded = decodeJson<T>(std::string_view(data->constData(), static_cast<std::size_t>(data->size())));
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

/// Stores the JSON form of `value`, or removes the key when it has none: stale data never
/// stays behind.
template <class T>
void storeJson(Preferences& store, const QString& key, const T& value) {
    auto encoded = tryEncodeJson(value);
    if (!encoded) {
        store.remove(key);
        return;
    }
    store.setValue(key, QByteArray(encoded->data(), static_cast<qsizetype>(encoded->size())));
}

} // namespace

void SystemDataModel::restoreFigure() {
    if (!defaults_)
        return;
    // The two keys are decoded independently: a damaged history becomes an empty list without
    // losing the single figure, and the reverse.
    appleObservation_ = storedJson<AppleStorageObservation>(*defaults_, singleFigureKey);
    appleObservations_ = storedJson<std::vector<AppleStorageObservation>>(*defaults_, historyKey)
                             .value_or(std::vector<AppleStorageObservation>());
}

Date SystemDataModel::now() const {
    return services_.clock ? services_.clock->now() : Date::now();
}

// An absent or negative figure clears the current one, while zero is a valid figure: -1 clears, 0
// is recorded with the time and added to the history. Recording the same number twice adds two
// entries.
void SystemDataModel::recordAppleSystemData(std::optional<std::int64_t> bytes) {
    if (!bytes || *bytes < 0) {
        // Clearing leaves the history as it is.
        assignObserved(this, appleObservation_, std::optional<AppleStorageObservation>(),
                       &SystemDataModel::appleObservationChanged);
        if (defaults_)
            defaults_->remove(singleFigureKey);
    } else {
        AppleStorageObservation observation{*bytes, now(), MeasurementSource::manualEntry};
        assignObserved(this, appleObservation_, std::optional(observation),
                       &SystemDataModel::appleObservationChanged);
        if (defaults_)
            storeJson(*defaults_, singleFigureKey, observation);
        // The change is made on a copy so that `assignObserved` receives the old list and the new
        // one.
        std::vector<AppleStorageObservation> history = appleObservations_;
        history.push_back(observation);
        // Entries are appended, so the oldest are at the front and are dropped first: one entry
        // over the maximum erases exactly one. The size test is required, since on a shorter list
        // the end of the erased range would lie before its beginning.
        if (history.size() > maximumStoredAppleObservations)
            history.erase(history.begin(),
                          history.end() - static_cast<std::ptrdiff_t>(maximumStoredAppleObservations));
        assignObserved(this, appleObservations_, std::move(history),
                       &SystemDataModel::appleObservationsChanged);
        // Writes the member, because `history` has been moved from by now.
        if (defaults_)
            storeJson(*defaults_, historyKey, appleObservations_);
    }
    // The shown report reflects the change at once, without a new inspection.
    if (report_) {
        report_->appleObservation = appleObservation_;
        emit reportChanged();
    }
}

// Without a report there is no summary, even if a figure is recorded. Without a basis the builder
// runs with no volume usage.
std::optional<SystemDataSummary> SystemDataModel::summary() const {
    if (!report_)
        return std::nullopt;
    SystemDataSummary summary =
        SystemDataSummaryBuilder::build(*report_, basis_ ? basis_->volumeUsage : std::nullopt);
    // The figure the user recorded last, even when the report was built with an older one.
    summary.appleSystemDataBytes =
        appleObservation_ ? std::optional(appleObservation_->systemDataBytes) : std::nullopt;
    return summary;
}

} // namespace brevanto
