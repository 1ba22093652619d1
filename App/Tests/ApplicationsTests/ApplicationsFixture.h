/*
 * Answers the model's three asynchronous reads, of the inventory, of sizes and of last use, from
 * public fields that a test fills in. By default a future is already finished when the call
 * returns, so tests need no event loop. With a `holds` flag set the promise is kept instead, and
 * the matching release method answers it later with what the fields contain at that moment.
 * `ModelUnderTest` joins this source to a model and a fake clock, and the small builders make the
 * records put into it.
 */
#pragma once
// A fake of what the Applications page reads of the machine, whose calls the test
// answers (or holds until it releases them), and small builders of inventory records.

#include "Applications/ApplicationIcon.h"
#include "Applications/ApplicationsModel.h"
#include "Applications/ApplicationsSource.h"
#include "Model/AsyncWork.h"
#include "TestSupport/FakeClock.h"
#include "TestSupport/QtPrinters.h"

#include <QPromise>
#include <map>
#include <memory>
#include <vector>

namespace brevanto::test {

class FakeApplicationsSource final : public ApplicationsSource {
public:
    using Sizes = std::map<RawPath, ItemMeasurement>;

    // Keeps what is needed to answer later. The cancellation token is only stored for a test to
    // look at: a held call is answered even after it was cancelled.
    struct MeasureCall {
        std::vector<RawPath> paths;
        std::shared_ptr<ScanCancellation> token;
        QPromise<Sizes> promise;
    };

    InventorySnapshot inventory{.locations =
                                    LibraryLocations(RawPath("/home/u"), std::nullopt, RawPath("/var/lib"))};
    Sizes sizes; // a path without an entry fails to measure
    std::map<RawPath, Date> dates;
    bool holdsInventory = false;
    bool holdsMeasure = false;
    bool holdsLastUsed = false;
    int inventoryReads = 0;
    std::vector<std::vector<RawPath>> measureCalls; // every call's paths, in order
    std::vector<std::unique_ptr<MeasureCall>> pendingMeasures;

    QFuture<InventorySnapshot> readInventory(Date) override {
        ++inventoryReads;
        QPromise<InventorySnapshot> promise;
        promise.start();
        QFuture<InventorySnapshot> future = promise.future();
        if (holdsInventory) {
            // The promise has to be kept alive, since Qt cancels the future of a promise that is
            // destroyed unfinished.
            pendingInventory_.push_back(std::move(promise));
        } else {
            // The result is a copy, so later changes to `inventory` stay unseen until the next
            // read.
            promise.addResult(inventory);
            promise.finish();
        }
        return future;
    }

    QFuture<Sizes> measure(std::vector<RawPath> paths, std::shared_ptr<ScanCancellation> token) override {
        // Recorded before the paths are moved into the call on the next line, and whether or not
        // the answer is held.
        measureCalls.push_back(paths);
        auto call = std::make_unique<MeasureCall>(MeasureCall{std::move(paths), std::move(token), {}});
        call->promise.start();
        // Taken before the call may be moved into the pending list, after which `call` is empty.
        QFuture<Sizes> future = call->promise.future();
        if (holdsMeasure) {
            pendingMeasures.push_back(std::move(call));
        } else {
            answer(*call);
        }
        return future;
    }

    QFuture<std::map<RawPath, Date>> lastUsed(std::vector<RawPath>) override {
        QPromise<std::map<RawPath, Date>> promise;
        promise.start();
        QFuture<std::map<RawPath, Date>> future = promise.future();
        if (holdsLastUsed) {
            pendingLastUsed_.push_back(std::move(promise));
        } else {
            promise.addResult(dates);
            promise.finish();
        }
        return future;
    }

    // Answers all held reads, unlike the other two release methods. The list is moved out first
    // because finishing a promise can run code that reads again and adds to the list while it is
    // being walked.
    void releaseInventory() {
        auto pending = std::move(pendingInventory_);
        pendingInventory_.clear();
        for (auto& promise : pending) {
            promise.addResult(inventory);
            promise.finish();
        }
    }
    /// Answers the oldest held measurement with the current `sizes`.
    void releaseMeasure() {
        if (pendingMeasures.empty())
            return;
        std::unique_ptr<MeasureCall> call = std::move(pendingMeasures.front());
        // Removed from the list before it is answered, so a new request made in response finds the
        // list in order.
        pendingMeasures.erase(pendingMeasures.begin());
        answer(*call);
    }
    /// Answers the oldest held last-used lookup with the current `dates`.
    void releaseLastUsed() {
        if (pendingLastUsed_.empty())
            return;
        QPromise<std::map<RawPath, Date>> promise = std::move(pendingLastUsed_.front());
        pendingLastUsed_.erase(pendingLastUsed_.begin());
        promise.addResult(dates);
        promise.finish();
    }

private:
    // A path without a size is left out of the result and raises no error, so the caller gets a
    // partial map and has to notice the gap.
    void answer(MeasureCall& call) {
        Sizes found;
        for (const RawPath& path : call.paths)
            if (auto size = sizes.find(path); size != sizes.end())
                found.emplace(path, size->second);
        call.promise.addResult(found);
        call.promise.finish();
    }

    std::vector<QPromise<InventorySnapshot>> pendingInventory_;
    std::vector<QPromise<std::map<RawPath, Date>>> pendingLastUsed_;
};

inline InstalledApplication
application(std::string name, std::string path, std::optional<std::string> identifier = std::nullopt,
            std::optional<InstalledApplication::Protection> protection = std::nullopt) {
    InstalledApplication app;
    app.name = std::move(name);
    app.path = RawPath(path);
    app.bundleIdentifier = std::move(identifier);
    app.protection = protection;
    return app;
}

// Allocated and logical size are the same, so a test cannot tell which of them a text was made
// from. By default the measurement is complete and holds one file.
inline ItemMeasurement sized(std::int64_t allocated, bool complete = true, std::int64_t files = 1) {
    ItemMeasurement m;
    m.allocatedBytes = allocated;
    m.logicalBytes = allocated;
    m.files = files;
    m.isComplete = complete;
    return m;
}

// Gives the item exactly one piece of evidence, so its strength is the one passed in.
inline FootprintItem item(std::string path, AssociatedItemKind kind, EvidenceStrength strength,
                          std::vector<RawPath> otherOwners = {}) {
    FootprintItem item;
    item.path = RawPath(path);
    item.kind = kind;
    item.evidence.push_back(
        OwnershipEvidence{OwnershipEvidence::Source::exactBundleIdentifier, strength, "named"});
    item.otherOwners = std::move(otherOwners);
    return item;
}

/// A model over `source` whose icons are counted in `iconLookups`.
struct ModelUnderTest {
    // Declared before the model, and so built before it and destroyed after it.
    std::shared_ptr<FakeApplicationsSource> source = std::make_shared<FakeApplicationsSource>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<int> iconLookups = std::make_shared<int>(0);
    std::unique_ptr<ApplicationsModel> model;

    explicit ModelUnderTest(std::optional<std::string> selectApp = std::nullopt) {
        // The counter is captured as a shared copy and not through `this`, so the callback stays
        // valid even if the struct is moved.
        auto lookups = iconLookups;
        model = std::make_unique<ApplicationsModel>(source, clock, std::move(selectApp),
                                                    [lookups](const InstalledApplication& app) {
                                                        ++*lookups;
                                                        // The empty search has no theme folders, so an icon
                                                        // given by theme name finds no image, whatever is
                                                        // installed on the machine.
                                                        return readyFuture(applicationImage(app, {}));
                                                    });
    }
};

} // namespace brevanto::test
