#pragma once
// A file chooser that answers what the test set (absent: the user cancelled) and keeps
// what it was asked.

#include "Model/OpenPanel.h"
#include "TestSupport/FakeCall.h"

#include <vector>

namespace brevanto::test {

class FakeOpenPanel final : public OpenPanel {
public:
    FakeCall<std::optional<QStringList>> chooseCall;
    std::vector<OpenPanelRequest> requests;

    QFuture<std::optional<QStringList>> choose(const OpenPanelRequest& request) override {
        requests.push_back(request);
        return chooseCall();
    }
};

} // namespace brevanto::test
