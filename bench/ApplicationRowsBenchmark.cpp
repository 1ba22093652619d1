// The GUI thread's work when sizes arrive on the Applications page: 500 applications of
// 40 footprint items each, all measured but one item of each; the missing items of six
// applications land at once (as a chunk of bundles does), and the model's row facts
// (running, support count and bytes) and the table's rows are built again. The median
// and the longest of ROUNDS landings (at most 83), in milliseconds; one JSON object.
//
//   application-rows-benchmark [ROUNDS]

#include "Applications/ApplicationRows.h"
#include "Applications/ApplicationsModel.h"
#include "Model/AsyncWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace brevanto;

constexpr int applicationCount = 500;
constexpr int itemsPerApplication = 40;

/// Answers at once: the snapshot it was given, and each asked path's size.
class ReadySource final : public ApplicationsSource {
public:
    InventorySnapshot snapshot{.locations =
                                   LibraryLocations(RawPath("/home/u"), std::nullopt, RawPath("/var/lib"))};
    std::int64_t nextSize = 4096;

    QFuture<InventorySnapshot> readInventory(Date) override { return readyFuture(snapshot); }
    QFuture<std::map<RawPath, ItemMeasurement>> measure(std::vector<RawPath> paths,
                                                        std::shared_ptr<ScanCancellation>) override {
        std::map<RawPath, ItemMeasurement> sizes;
        for (const RawPath& path : paths)
            sizes.emplace(path, ItemMeasurement{nextSize, nextSize, 1, true, 0});
        nextSize += 4096;
        return readyFuture(std::move(sizes));
    }
    QFuture<std::map<RawPath, Date>> lastUsed(std::vector<RawPath>) override {
        return readyFuture(std::map<RawPath, Date>{});
    }
};

class FixedClock final : public Clock {
public:
    Date now() const override { return Date::fromSecondsSince1970(1'700'000'000); }
    std::unique_ptr<ClockTimer> after(double, std::function<void()>) override { return nullptr; }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = std::min(applicationCount / 6, argc > 1 ? std::max(1, std::atoi(argv[1])) : 30);

    auto source = std::make_shared<ReadySource>();
    std::vector<RawPath> items;
    std::vector<RawPath> missing; // one item of each application, measured in the rounds
    for (int a = 0; a < applicationCount; ++a) {
        InstalledApplication app;
        app.name = "Application " + std::to_string(a);
        app.path = RawPath("/opt/app" + std::to_string(a));
        app.version = "1." + std::to_string(a);
        ApplicationFootprint footprint{app.path, {}};
        FootprintItem bundle;
        bundle.path = app.path;
        bundle.evidence.push_back(
            {OwnershipEvidence::Source::exactBundleIdentifier, EvidenceStrength::strong, ""});
        footprint.items.push_back(bundle);
        for (int i = 1; i < itemsPerApplication; ++i) {
            FootprintItem item = bundle;
            item.kind = i % 2 ? AssociatedItemKind::caches : AssociatedItemKind::preferences;
            item.path = RawPath("/home/u/.cache/app" + std::to_string(a) + "/item" + std::to_string(i));
            (i == itemsPerApplication - 1 ? missing : items).push_back(item.path);
            footprint.items.push_back(item);
        }
        source->snapshot.graph.footprints.emplace(app.path, std::move(footprint));
        source->snapshot.applications.push_back(std::move(app));
    }

    ApplicationsModel model(source, std::make_shared<FixedClock>(), std::nullopt,
                            [](const InstalledApplication&) { return readyFuture(QImage()); });
    ApplicationRows rows(model, ByteUnitStyle::decimal);
    model.refresh();      // every bundle measured at once
    model.measure(items); // and every item

    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        // Six applications' last items land: the model merges them, works out those
        // applications' facts again, and the rows are built again from them.
        std::vector<RawPath> chunk(missing.begin() + 6 * r, missing.begin() + 6 * r + 6);
        QElapsedTimer timer;
        timer.start();
        model.measure(chunk);
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("{\"applications\":%d,\"items_per_application\":%d,\"rows\":%zu,\"rounds\":%d,"
                "\"median_ms\":%.2f,\"max_ms\":%.2f}\n",
                applicationCount, itemsPerApplication, rows.rows().size(), rounds, ms[ms.size() / 2],
                ms.back());
    return 0;
}
