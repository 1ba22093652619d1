#pragma once
// Builds an application model over fakes: preferences in memory (or the store a test
// gives), a fake clock, recording page models and fake index and history openers.

#include "Model/AppModel.h"
#include "TestSupport/FakeClock.h"
#include "TestSupport/FakeHistoryStore.h"
#include "TestSupport/FakeStorageIndex.h"
#include "TestSupport/RecordingPageModels.h"
#include "TestSupport/RecordingPreferences.h"

#include <memory>
#include <string>
#include <vector>

namespace brevanto::test {

struct AppModelFixture {
    std::shared_ptr<Preferences> preferences = std::make_shared<RecordingPreferences>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingPageModelFactory> pages = std::make_shared<RecordingPageModelFactory>();
    std::shared_ptr<FakeStorageIndexOpener> indexOpener = std::make_shared<FakeStorageIndexOpener>();
    std::shared_ptr<FakeHistoryStoreOpener> historyOpener = std::make_shared<FakeHistoryStoreOpener>();
    std::optional<RawPath> home = RawPath("/home/tester");
    std::vector<std::string> arguments;

    RecordingPreferences& recorded() const { return static_cast<RecordingPreferences&>(*preferences); }

    /// A model made with the fixture's launch arguments and fakes.
    std::unique_ptr<AppModel> make();
};

} // namespace brevanto::test
