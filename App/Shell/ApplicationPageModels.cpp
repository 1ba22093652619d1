#include "Shell/ApplicationPageModels.h"

#include "Explorer/ExplorerModel.h"
#include "Model/UpdaterModel.h"
#include "Settings/DesktopTrackingSystem.h"
#include "Space/SpaceModel.h"

namespace brevanto {

ApplicationPageModels::ApplicationPageModels(AsyncWork& work, std::shared_ptr<Clock> clock,
                                             std::shared_ptr<DesktopServices> desktop,
                                             std::shared_ptr<StorageExplorerIndex::Opener> indexes)
    : InertPageModelFactory(desktopTrackingSystem())
    , work_(work)
    , clock_(std::move(clock))
    , desktop_(std::move(desktop))
    , indexes_(std::move(indexes)) {}

std::unique_ptr<ExplorerModelInterface> ApplicationPageModels::makeExplorer() {
    std::weak_ptr<StorageExplorerIndex::Opener> indexes = indexes_;
    return std::make_unique<ExplorerModel>(
        ExplorerServices{clock_, desktop_, [indexes](const std::shared_ptr<StorageIndexInterface>& index) {
                             auto opener = indexes.lock();
                             return opener ? opener->explorerIndex(index) : nullptr;
                         }});
}

std::unique_ptr<SpaceModelInterface> ApplicationPageModels::makeSpace() {
    return std::make_unique<SpaceModel>(work_);
}

std::unique_ptr<UpdaterModelInterface> ApplicationPageModels::makeUpdater() {
    return std::make_unique<UpdaterModel>(QVariantMap());
}

} // namespace brevanto
