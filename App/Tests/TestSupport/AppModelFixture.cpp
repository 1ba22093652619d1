/*
 * Wires an AppModel to the fixture's fakes, builds plain records for tests, and lets go of
 * whatever is still held at the end. Making a model copies the fixture's fields into a set of
 * services, so fields must be set before make() is called; real openers replace the fake ones when
 * given. Calls that a test left held are dropped and closed gates opened in the destructor, before
 * the members themselves are destroyed.
 */
#include "TestSupport/AppModelFixture.h"

namespace brevanto::test {

AppModelFixture::~AppModelFixture() {
    indexOpener->index->dropHeld();
    indexOpener->openCall.drop();
    panels->chooseCall.drop();
    historyOpener->store->dropHeld();
    historyOpener->openCall.drop();
    volumes->gate.open();
    // A per-call gate may be null, so each is checked before it is opened.
    for (auto& gate : volumes->perCall)
        if (gate)
            gate->open();
    probes->accessGate.open();
    probes->estimateGate.open();
}

std::unique_ptr<AppModel> AppModelFixture::make() {
    AppServices services;
    services.launchKeys = LaunchKeys::fromArguments(arguments);
    services.preferences = preferences;
    services.clock = clock;
    // Only a plain pointer is passed, so the fixture, which owns the pool, must outlive the model.
    services.work = work.get();
    services.pages = pages;
    services.indexOpener = realIndexOpener ? realIndexOpener : indexOpener;
    services.historyOpener = realHistoryOpener ? realHistoryOpener : historyOpener;
    services.firmlinkFile = "/nonexistent/firmlinks";
    services.home = home;
    services.processorCount = processorCount;
    services.panels = panels;
    services.overviewSources = overviewSources;
    if (!realSystem) {
        services.inventory = volumes;
        // The lambda holds its own shared pointer, so the probes live as long as the services that
        // call them.
        services.accessProbe = [probes = probes] { return probes->access(); };
        services.availableBytes = [probes = probes](const RawPath& location) {
            return probes->availableBytes(location);
        };
        services.objectEstimate = [probes = probes](const std::vector<ScanRoot>& roots) {
            return probes->estimate(roots);
        };
    }
    return std::make_unique<AppModel>(std::move(services));
}

OverviewSources fixedOverviewSources() {
    OverviewSources sources;
    sources.readLayout = [] { return StorageLayout{}; };
    sources.inspectOpenFiles = [](Date now) {
        UnlinkedOpenFileReport report;
        report.observedAt = now;
        return report;
    };
    sources.build = &OverviewUsage::build;
    return sources;
}

ScanSession storedScan(int64_t id, ScanState state, std::vector<ScanRoot> roots) {
    ScanSession session;
    session.id = id;
    session.state = state;
    session.roots = std::move(roots);
    return session;
}

Volume volume(std::string id, std::string mount, std::set<VolumeRole> roles, int64_t freeBytes) {
    Volume v;
    v.id = std::move(id);
    // Reads the mount before the next line moves it away; "/" is named Root.
    v.name = mount == "/" ? std::string("Root") : RawPath(mount).lastComponent();
    v.mountPath = RawPath(std::move(mount));
    v.roles = std::move(roles);
    v.capacity.totalBytes = 10'000;
    v.capacity.freeBytes = freeBytes;
    return v;
}

} // namespace brevanto::test
