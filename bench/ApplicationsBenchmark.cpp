// This machine's installed applications and dpkg receipts as the inventory finds them:
// the time to load dpkg's database, to make its receipts and to discover the desktop's
// applications, each the median of RUNS rounds; the last line is one JSON object.
// With --list, every application found, one a line.

#include "AppInventory/DesktopApplicationDiscovery.h"
#include "AppInventory/DpkgDatabase.h"
#include "AppInventory/DpkgReceiptInventory.h"
#include "AppInventory/FileProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace brevanto;

namespace {

// Takes its own copy to sort, so the caller's rounds keep their order. With an even count the
// upper of the two middle values is given, not their mean: four values give index 2, the third
// smallest. No values give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Times one call on the steady clock, which changes to the system's time don't move. What `work`
// returns is dropped, so the lambdas below hand their results out through captured references.
template <class F>
double seconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    bool list = false;
    int runs = 5;
    // The last number given wins. Text that is no number reads as 0 and is raised to 1, so at
    // least one round runs and the results printed below are filled.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    const std::optional<RawPath> home = FileProbe::currentHomeFolder();
    if (!home) {
        std::fprintf(stderr, "no home folder\n");
        return 1;
    }
    // Made once, outside the timed work, and shared by the discoveries of all rounds.
    const auto runner = std::make_shared<SystemCommandRunner>(
        DesktopApplicationDiscovery::flatpakTimeout, DesktopApplicationDiscovery::flatpakOutputLimit);
    std::vector<double> loads, receiptTimes, discoveries;
    std::shared_ptr<const DpkgDatabase> database;
    ReceiptReadResult receipts;
    std::vector<InstalledApplication> applications;
    for (int run = 0; run < runs; ++run) {
        // The load comes first because the receipts and the discovery of the same round read this
        // database. Each round replaces the last one's results, so the counts and the list
        // describe the final round, while the times cover all of them.
        loads.push_back(seconds([&] { database = DpkgDatabase::live(); }));
        receiptTimes.push_back(seconds([&] { receipts = DpkgReceiptInventory(database).read(); }));
        // Built before the timer starts, so working out the locations is not counted as discovery.
        const DesktopApplicationDiscovery discovery(
            DesktopApplicationDiscovery::Locations::forHome(*home, XdgFolders::processEnvironment()),
            database, runner);
        discoveries.push_back(seconds(
            [&] { applications = discovery.discover(DesktopApplicationDiscovery::defaultRoots(*home)); }));
    }
    // Printed ahead of the figures so that the JSON object stays the last line; "-" stands for an
    // absent version or package.
    if (list)
        for (const InstalledApplication& app : applications)
            std::printf("%s\t%s\t%s\t%s\n", app.name.c_str(), app.path.displayString().c_str(),
                        app.version.value_or("-").c_str(),
                        app.desktop && app.desktop->package ? app.desktop->package->c_str() : "-");
    size_t items = 0, largest = 0, files = 0;
    for (const PackageReceipt& receipt : receipts.receipts) {
        items += receipt.items.size();
        largest = std::max(largest, receipt.items.size());
    }
    // Without a database, both the package count and the listed paths are reported as 0; a package
    // without a file list adds nothing.
    if (database)
        for (const DpkgDatabase::Package& package : database->packages())
            files += package.files ? package.files->size() : 0;
    std::printf("{\"runs\": %d, \"packages\": %zu, \"listed_paths\": %zu, \"receipts\": %zu, \"items\": %zu, "
                "\"largest_receipt_items\": %zu, \"problems\": %zu, \"applications\": %zu, "
                "\"dpkg_load_seconds\": %.4f, \"receipts_seconds\": %.4f, \"discovery_seconds\": %.4f}\n",
                runs, database ? database->packages().size() : 0, files, receipts.receipts.size(), items,
                largest, receipts.problems.size(), applications.size(), median(loads), median(receiptTimes),
                median(discoveries));
    return 0;
}
