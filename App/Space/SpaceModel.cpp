#include "Space/SpaceModel.h"

#include "Model/Observed.h"
#include "Scanner/LinuxStorageLayoutReader.h"
#include "Scanner/StorageLayoutReader.h"
#include "StorageAccounting/SpaceReconciliation.h"

#include <algorithm>

namespace brevanto {

SpaceModel::LayoutRead SpaceModel::diskToolLayout(std::shared_ptr<const SystemCommandRunning> runner) {
    return [reader = StorageLayoutReader(std::move(runner))] { return reader.read(); };
}

SpaceModel::LayoutRead SpaceModel::systemLayout() {
#ifdef __linux__
    return [] { return LinuxStorageLayoutReader().read(); };
#else
    return diskToolLayout(StorageLayoutReader::standardRunner());
#endif
}

bool SpaceModel::isStartupVolume(const Volume& volume) {
    // No Linux volume is sealed: the root file system, the startup data volume at "/",
    // stands in for it, as it does among the scannable volumes.
    return volume.roles.contains(VolumeRole::systemSealed) ||
           (volume.roles.contains(VolumeRole::startupData) && volume.mountPath == RawPath("/"));
}

std::optional<MeasuredScan> SpaceModel::measured(const std::optional<ScanSession>& session,
                                                 const std::vector<Volume>& volumes) {
    if (!session || !session->volumeUsage)
        return std::nullopt;
    MeasuredScan scan;
    scan.volumes = *session->volumeUsage;
    scan.wholeVolumes = MeasuredScan::wholeVolumesOf(session->roots, volumes);
    scan.wholeDevices = MeasuredScan::wholeDevicesOf(session->roots, volumes);
    // A running, stopped, failed or interrupted scan measured only part of its scope.
    scan.isComplete = session->state == ScanState::completed;
    scan.finishedAt = session->finishedAt;
    return scan;
}

SpaceModel::SpaceModel(AsyncWork& work, LayoutRead read, QObject* parent)
    : SpaceModelInterface(parent)
    , work_(work)
    , read_(std::move(read)) {}

QFuture<void> SpaceModel::refresh(std::optional<ScanSession> session, std::vector<Volume> volumes) {
    // The test and the mark go together, with no wait between them: a second request
    // always finds the first one's mark.
    if (isLoading_)
        return readyFuture();
    setIsLoading(true);
    return load(std::move(session), std::move(volumes));
}

Task<void> SpaceModel::load(std::optional<ScanSession> session, std::vector<Volume> volumes) {
    auto reading = work_.run([read = read_] { return read(); });
    StorageLayout layout = co_await reading;

    std::optional<MeasuredScan> scan = measured(session, volumes);
    std::optional<Volume> startup;
    if (auto found = std::ranges::find_if(volumes, isStartupVolume); found != volumes.end())
        startup = *found;

    assignObserved(this, layout_, std::optional<StorageLayout>(layout), &SpaceModel::layoutChanged);
    assignObserved(this, basis_, session, &SpaceModel::basisChanged);
    assignObserved(this, startupVolume_, startup, &SpaceModel::startupVolumeChanged);
    breakdown_ = SpaceReconciliation::breakdown(layout, scan);
    emit breakdownChanged();
    setIsLoading(false);
}

void SpaceModel::setIsLoading(bool loading) {
    if (loading == isLoading_)
        return;
    isLoading_ = loading;
    emit isLoadingChanged();
    // Observers of the whole model hear of a refresh when it starts and once it is
    // published, after every field has its new value.
    emit changed();
}

} // namespace brevanto
