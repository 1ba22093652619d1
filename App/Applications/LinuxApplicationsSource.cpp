/*
 * Serves the page's three requests, for the inventory, for sizes and for last-used dates, by
 * handing each to the shared AsyncWork and returning its future. The tasks capture their input by
 * value and never the source object, so they do not depend on it once handed over.
 */
#include "AppInventory/FootprintMeasurer.h"
#include "AppInventory/ProcessListing.h"
#include "Applications/ApplicationsSource.h"
#include "Model/AsyncWork.h"

namespace brevanto {

namespace {

class LiveApplicationsSource final : public ApplicationsSource {
public:
    explicit LiveApplicationsSource(AsyncWork& work)
        : work_(work) {}

    QFuture<InventorySnapshot> readInventory(Date now) override {
        return work_.run([now] {
            std::optional<ApplicationInventory> inventory = ApplicationInventory::live({});
            if (!inventory) {
                // Without an inventory the caller still gets a snapshot, stamped with the
                // requested time and carrying the problem as text, so this case needs no separate
                // error path.
                InventorySnapshot none{.locations =
                                           LibraryLocations(RawPath("/"), std::nullopt, RawPath("/"))};
                none.takenAt = now;
                none.problems.push_back("The home folder is unknown, so no applications were read.");
                return none;
            }
            return inventory->snapshot(now);
        });
    }

    QFuture<std::map<RawPath, ItemMeasurement>>
    measure(std::vector<RawPath> paths, std::shared_ptr<ScanCancellation> cancellation) override {
        // The task owns the paths and shares the cancellation, so both last until it has finished.
        return work_.run([paths = std::move(paths), cancellation = std::move(cancellation)] {
            return FootprintMeasurer(3).measure(paths, cancellation);
        });
    }

    QFuture<std::map<RawPath, Date>> lastUsed(std::vector<RawPath> bundles) override {
        return work_.run([bundles = std::move(bundles)] {
            std::map<RawPath, Date> dates;
            // One listing of the running processes serves every bundle.
            std::optional<ProcessSnapshot> running = ProcProcessListing().runningProcesses();
            // Without a process listing no date is worked out, not even a partial one: the map is
            // empty. A bundle without a known date likewise has no entry.
            if (!running)
                return dates;
            for (const RawPath& bundle : bundles)
                if (std::optional<Date> date = ApplicationUsage::lastUsedDate(bundle, *running))
                    dates.emplace(bundle, *date);
            return dates;
        });
    }

private:
    // Held by reference: it must outlive this source.
    AsyncWork& work_;
};

} // namespace

std::shared_ptr<ApplicationsSource> liveApplicationsSource(AsyncWork& work) {
    return std::make_shared<LiveApplicationsSource>(work);
}

} // namespace brevanto
