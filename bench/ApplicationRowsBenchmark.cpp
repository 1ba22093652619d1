// The GUI thread's work on the Applications page of 500 applications of 40 footprint
// items each, all measured but one item of each.
//
// Sizes landing: the missing items of six applications land at once (as a chunk of
// bundles does), and the model's row facts (running, support count and bytes) and the
// table's rows are built again.
//
// A large footprint: one more application, a package of 302 items, measured. Its
// selection (the detail pane drawn for it), and the return to the page with it selected
// (the page's table and pane made again, as each showing of the page makes them), each
// timed until the window is painted, at the widths a 900 x 600 window gives them; beside
// them the selection of a small application.
//
// The median and the longest of ROUNDS (30; at most 83 landings), in milliseconds; one
// JSON object.
//
//   application-rows-benchmark [ROUNDS]

#include "Applications/ApplicationDetail.h"
#include "Applications/ApplicationRows.h"
#include "Applications/ApplicationTable.h"
#include "Applications/ApplicationsModel.h"
#include "Model/AsyncWork.h"
#include "NoCleanup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace brevanto;

constexpr int applicationCount = 500;
constexpr int itemsPerApplication = 40;
constexpr int largeFootprint = 302;
// The table and the detail pane of a 900 x 600 window with the sidebar open.
constexpr int tableWidth = 440;
constexpr int paneWidth = 252;
constexpr int pageHeight = 560;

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

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double longest(const std::vector<double>& ms) {
    return *std::max_element(ms.begin(), ms.end());
}

// A package's application: its program, then what its package installed.
InstalledApplication largeApplication(InventorySnapshot& snapshot) {
    InstalledApplication app;
    app.name = "Large Package";
    app.path = RawPath("/usr/bin/large");
    app.version = "9.1-2";
    app.desktop =
        InstalledApplication::Desktop{"large.desktop", RawPath("/usr/share/applications/large.desktop"),
                                      std::nullopt, InstalledApplication::Desktop::Manager::dpkg, "large"};
    ApplicationFootprint footprint{app.path, {}};
    const OwnershipEvidence receipt{OwnershipEvidence::Source::packageReceipt, EvidenceStrength::strong,
                                    "Installed by package large."};
    footprint.items.push_back(FootprintItem{app.path, AssociatedItemKind::bundle, {receipt}, {}, false, {}});
    for (int i = 1; i < largeFootprint; ++i)
        footprint.items.push_back(FootprintItem{RawPath("/usr/share/large/part-" + std::to_string(i)),
                                                AssociatedItemKind::installedByPackage,
                                                {receipt},
                                                {},
                                                i % 3 == 0,
                                                {}});
    snapshot.graph.footprints.emplace(app.path, std::move(footprint));
    return app;
}

// The page's two halves side by side in one window, as the page lays them out.
struct Page {
    QWidget window;
    ApplicationTable* table;
    ApplicationDetail* detail;

    Page(ApplicationsModel& model, CleanupModelInterface& cleanup) {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        table = new ApplicationTable(model, ByteUnitStyle::decimal);
        table->setFixedWidth(tableWidth);
        detail = new ApplicationDetail(model, cleanup, nullptr, ByteUnitStyle::decimal);
        detail->setFixedWidth(paneWidth);
        row->addWidget(table);
        row->addWidget(detail);
        window.resize(tableWidth + paneWidth, pageHeight);
    }
};

// Until what changed is laid out and painted.
void paint(QWidget& window) {
    QCoreApplication::processEvents();
    window.repaint();
}

double millisecondsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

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
    const double landingMedian = median(ms);
    const double landingLongest = longest(ms);

    // A large footprint, measured, beside the small ones.
    const InstalledApplication large = largeApplication(source->snapshot);
    source->snapshot.applications.push_back(large);
    source->snapshot.takenAt = Date::fromSecondsSince1970(1'700'000'100);
    model.refresh();
    if (!QTest::qWaitFor([&] { return model.application(large.path).has_value(); }, 10'000))
        return 1;
    std::vector<RawPath> largeItems;
    for (const FootprintItem& item : source->snapshot.graph.footprint(large.path).items)
        largeItems.push_back(item.path);
    model.measure(largeItems);
    QCoreApplication::processEvents();
    const RawPath small = source->snapshot.applications[1].path;

    bench::NoCleanup cleanup;
    auto page = std::make_unique<Page>(model, cleanup);
    page->window.show();
    if (!QTest::qWaitForWindowExposed(&page->window))
        return 1;
    std::vector<double> selectLarge, selectSmall, returnLarge;
    for (int r = 0; r < rounds; ++r) {
        for (const auto& [path, times] :
             {std::pair{small, &selectSmall}, std::pair{large.path, &selectLarge}}) {
            QElapsedTimer timer;
            timer.start();
            model.setSelectedApp(path);
            page->detail->setApplication(path);
            paint(page->window);
            times->push_back(millisecondsOf(timer));
        }
        // Another page is shown and this one is made again with the selection kept.
        page.reset();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        page = std::make_unique<Page>(model, cleanup);
        page->detail->setApplication(model.selectedApp());
        page->window.show();
        paint(page->window);
        returnLarge.push_back(millisecondsOf(timer));
    }

    std::printf("{\"applications\":%d,\"items_per_application\":%d,\"rows\":%zu,\"rounds\":%d,"
                "\"median_ms\":%.2f,\"max_ms\":%.2f,\"large_items\":%d,"
                "\"select_large_median_ms\":%.1f,\"select_large_max_ms\":%.1f,"
                "\"return_large_median_ms\":%.1f,\"return_large_max_ms\":%.1f,"
                "\"select_small_median_ms\":%.1f,\"select_small_max_ms\":%.1f}\n",
                applicationCount, itemsPerApplication, rows.rows().size(), rounds, landingMedian,
                landingLongest, largeFootprint, median(selectLarge), longest(selectLarge),
                median(returnLarge), longest(returnLarge), median(selectSmall), longest(selectSmall));
    return 0;
}
