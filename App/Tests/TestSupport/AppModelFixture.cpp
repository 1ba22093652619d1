#include "TestSupport/AppModelFixture.h"

#include "Scanner/VolumeInventory.h"

namespace brevanto::test {

namespace {

class NoVolumes final : public VolumeInventoryProviding {
public:
    std::expected<std::vector<Volume>, InterfaceError> mountedVolumes() override {
        return std::vector<Volume>{};
    }
};

} // namespace

std::unique_ptr<AppModel> AppModelFixture::make() {
    AppServices services;
    services.launchKeys = LaunchKeys::fromArguments(arguments);
    services.preferences = preferences;
    services.clock = clock;
    services.pages = pages;
    services.indexOpener = indexOpener;
    services.historyOpener = historyOpener;
    services.inventory = std::make_shared<NoVolumes>();
    services.firmlinkFile = "/nonexistent/firmlinks";
    services.home = home;
    return std::make_unique<AppModel>(std::move(services));
}

} // namespace brevanto::test
