// The scan request: roots, the object estimate and the index space policy's answer,
// with the free space and the estimate given by fakes.

#include "TestSupport/AppModelFixture.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::AppModelFixture;
using test::settle;
using Verdict = SpacePreflight::Verdict;

// A model with a real folder selected and fakes for the index, the free space and the estimate.
// Tests use it as the base of their fixture, and the tests with tables make a fresh one for each
// row. As the index holds back its answer, a started scan stays at its beginning, where the test
// can look at what it asked for.
struct RequestSetup {
    test::TempTree tree;
    std::string folder = tree.makeDirectory("photos");
    AppModelFixture fixture;
    std::unique_ptr<AppModel> model = fixture.make();

    test::FakeStorageIndex& index = *fixture.indexOpener->index;

    RequestSetup() {
        model->setIndex(fixture.indexOpener->index);
        model->setSelection(ScanTarget::folder(RawPath(folder)));
        // A scan that starts waits for its row.
        index.beginScanCall.holds = true;
    }
    std::vector<ScanRoot> roots() const { return {ScanRoot{RawPath(folder)}}; }
    // Counts the scans that have asked the index for a row, including those still waiting for the
    // answer.
    size_t started() const { return index.begun.size(); }
    // The options of the scan and the volume record given with them. The position is not checked,
    // so tests first assert how many have started.
    const std::pair<ScanOptions, std::optional<Volume>>& start(size_t i) const { return index.begun[i]; }
};

struct ScanRequestTest : testing::Test, RequestSetup {};

TEST_F(ScanRequestTest, TheVerdictDecidesWhetherTheScanStartsOrWaits) {
    struct Case {
        const char* name;
        // An empty value stands for a disk whose free space cannot be read, which by itself does
        // not hold a scan back.
        std::optional<int64_t> freeBytes;
        std::optional<int64_t> objects;
        Verdict verdict;
        bool parked;
        // Has a meaning only for parked rows: whether the scan begins once the user confirms.
        bool confirmingStarts;
    };
    // The minimum is 1,000,000,000 bytes: 900 and 500 million fall below it and are insufficient,
    // with or without an estimate. Without an estimate, the verdict is unknown for both 3 and 6
    // billion, but only the smaller, below the warning limit, makes the model ask.
    const Case cases[] = {
        {"plenty", 100'000'000'000, 1000, Verdict::ok, false, false},
        {"tight", 4'000'000'000, 1000, Verdict::tight, true, true},
        {"insufficient", 900'000'000, 1000, Verdict::insufficient, true, false},
        {"no estimate on a disk below the warning", 3'000'000'000, std::nullopt, Verdict::unknown, true,
         true},
        {"no estimate on a disk above the warning", 6'000'000'000, std::nullopt, Verdict::unknown, false,
         false},
        {"no estimate below the minimum", 500'000'000, std::nullopt, Verdict::insufficient, true, false},
        {"free space unreadable", std::nullopt, 1000, Verdict::unknown, false, false},
        {"nothing readable", std::nullopt, std::nullopt, Verdict::unknown, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestSetup t;
        t.fixture.probes->setAvailableBytes(c.freeBytes);
        if (c.objects)
            t.fixture.probes->setEstimate(ObjectCountEstimate{*c.objects, true});
        ASSERT_TRUE(settle(t.model->requestScan()));
        // The probe is asked once, with exactly the selected roots.
        EXPECT_EQ(t.fixture.probes->estimatedRoots(), std::vector<std::vector<ScanRoot>>{t.roots()});
        // The space that matters is on the disk that holds the index file, not on the one being
        // scanned.
        EXPECT_EQ(t.fixture.probes->spaceAskedFor(),
                  std::vector<RawPath>{RawPath("/fake/Index/index.sqlite")});
        EXPECT_FALSE(t.model->errorMessage().has_value());
        if (!c.parked) {
            EXPECT_FALSE(t.model->spaceConfirmation().has_value());
            ASSERT_EQ(t.started(), 1u);
            EXPECT_EQ(t.start(0).first.roots, t.roots());
            EXPECT_FALSE(t.start(0).second.has_value());
            EXPECT_EQ(t.model->activity(), AppModel::Activity::scanning);
            // The verdict can be read only from a parked request, so the rows whose scan has
            // started end here.
            continue;
        }
        ASSERT_TRUE(t.model->spaceConfirmation().has_value());
        // A copy, because confirming clears the one in the model.
        SpaceConfirmation parked = *t.model->spaceConfirmation();
        EXPECT_EQ(t.started(), 0u);
        EXPECT_EQ(parked.preflight.verdict, c.verdict);
        EXPECT_EQ(parked.preflight.availableBytes, c.freeBytes);
        EXPECT_EQ(parked.preflight.estimatedObjects, c.objects);
        EXPECT_EQ(parked.preflight.minimumFreeBytes, 1'000'000'000);
        EXPECT_EQ(parked.roots, t.roots());
        EXPECT_FALSE(parked.volume.has_value());
        // The fake marks its estimate as an upper bound; without an estimate there is nothing to
        // mark.
        EXPECT_EQ(parked.estimateIsUpperBound, c.objects.has_value());
        t.model->confirmScan(parked);
        EXPECT_FALSE(t.model->spaceConfirmation().has_value());
        // Confirming closes the question in any case, but an insufficient verdict cannot be
        // overruled: no scan starts.
        EXPECT_EQ(t.started(), c.confirmingStarts ? 1u : 0u);
    }
}

TEST_F(ScanRequestTest, ANewRequestReplacesTheParkedOne) {
    // 4 billion bytes is the table's "tight" amount, so both requests are parked and their ids can
    // be compared.
    fixture.probes->setAvailableBytes(4'000'000'000);
    ASSERT_TRUE(settle(model->requestScan()));
    Uuid first = model->spaceConfirmation()->id;
    ASSERT_TRUE(settle(model->requestScan()));
    ASSERT_TRUE(model->spaceConfirmation().has_value());
    EXPECT_NE(model->spaceConfirmation()->id, first);
}

TEST_F(ScanRequestTest, TheScanOnScreenOfTheSameRootsCountsExactly) {
    // A session with the same roots as the selection, whose counts the model can use in place of
    // an estimate.
    ScanSession shown;
    shown.id = 3;
    shown.roots = roots();
    shown.totals.files = 1000;
    shown.totals.directories = 200;
    shown.issueCount = 5;
    model->setSession(shown);
    fixture.probes->setAvailableBytes(4'000'000'000);
    ASSERT_TRUE(settle(model->requestScan()));
    ASSERT_TRUE(model->spaceConfirmation().has_value());
    const SpacePreflight& preflight = model->spaceConfirmation()->preflight;
    // 1000 files, 200 directories and 5 issues make 1205 objects. At 160 bytes for each, the index
    // needs 192,800.
    EXPECT_EQ(preflight.estimatedObjects, 1205);
    EXPECT_EQ(preflight.estimatedIndexBytes, 192'800);
    EXPECT_FALSE(model->spaceConfirmation()->estimateIsUpperBound);
    // The file systems were not asked.
    EXPECT_TRUE(fixture.probes->estimatedRoots().empty());
}

TEST_F(ScanRequestTest, AFolderThatIsGoneSaysSoAndAsksNothing) {
    model->setSelection(ScanTarget::folder(RawPath(tree.path("removed"))));
    ASSERT_TRUE(settle(model->requestScan()));
    // The user asked for this scan, so the refusal is reported, with the path and the system's
    // reason. It comes before the file systems are asked for an estimate.
    EXPECT_EQ(model->errorMessage(), QString::fromStdString("Cannot access " + tree.path("removed") +
                                                            ": No such file or directory"));
    EXPECT_FALSE(model->spaceConfirmation().has_value());
    EXPECT_EQ(started(), 0u);
    EXPECT_TRUE(fixture.probes->estimatedRoots().empty());
}

TEST_F(ScanRequestTest, AVolumeIsScannedWithItsRecord) {
    Volume usb = test::volume("uuid:USB", tree.root());
    model->setSelection(ScanTarget::volume(usb));
    ASSERT_TRUE(settle(model->requestScan()));
    ASSERT_EQ(started(), 1u);
    EXPECT_EQ(start(0).first.roots, (std::vector<ScanRoot>{ScanRoot{RawPath(tree.root())}}));
    // The index is given the whole volume record along with the root; for a folder this second
    // value is empty.
    EXPECT_EQ(start(0).second, usb);
}

TEST_F(ScanRequestTest, NothingHappensUnlessAScanCanStart) {
    struct Case {
        const char* name;
        std::function<void(AppModel&)> arrange;
    };
    // These cases end without an error message, unlike a folder that is gone, and before the
    // probes are asked.
    const Case cases[] = {
        {"no selection", [](AppModel& m) { m.setSelection(std::nullopt); }},
        {"no index", [](AppModel& m) { m.setIndex(nullptr); }},
        {"a scan runs", [](AppModel& m) { m.setActivity(AppModel::Activity::scanning); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestSetup t;
        c.arrange(*t.model);
        ASSERT_TRUE(settle(t.model->requestScan()));
        EXPECT_EQ(t.started(), 0u);
        EXPECT_FALSE(t.model->spaceConfirmation().has_value());
        EXPECT_FALSE(t.model->errorMessage().has_value());
        EXPECT_TRUE(t.fixture.probes->estimatedRoots().empty());
    }
}

TEST_F(ScanRequestTest, AnAnswerForARequestThatNoLongerStandsIsDropped) {
    struct Case {
        const char* name;
        std::function<void(RequestSetup&)> meanwhile;
    };
    const Case cases[] = {
        {"a scan started", [](RequestSetup& t) { t.model->setActivity(AppModel::Activity::scanning); }},
        {"another target",
         [](RequestSetup& t) { t.model->setSelection(ScanTarget::folder(RawPath("/srv"))); }},
        {"the index went", [](RequestSetup& t) { t.model->setIndex(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestSetup t;
        // Holds the estimate back, so that the change falls in the middle of the request. When the
        // answer arrives, the model has to compare it with its present state and drop it.
        t.fixture.probes->estimateGate.close();
        QFuture<void> request = t.model->requestScan();
        // Waits until the estimate has really been asked for; a change made earlier would only
        // test the checks at the start of the request.
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.fixture.probes->estimateGate.arrived() == 1; }));
        c.meanwhile(t);
        t.fixture.probes->estimateGate.open();
        ASSERT_TRUE(settle(request));
        EXPECT_EQ(t.started(), 0u);
        EXPECT_FALSE(t.model->spaceConfirmation().has_value());
    }
}

TEST_F(ScanRequestTest, AReListingOfTheSelectedVolumeKeepsTheRequestAndItsFreshRecord) {
    struct Case {
        const char* name;
        int64_t indexDiskFree;
        bool parked;
    };
    const Case cases[] = {
        {"room enough: the scan starts", 100'000'000'000, false},
        {"little room: the alert asks, then the scan starts", 4'000'000'000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestSetup t;
        // Every listing brings a fresh record of the volume (its free space changed), as
        // the Drives page, the space refresh and the end of a scan do.
        auto record = [&t](int64_t freeBytes) {
            // Identifier and root stay the same and only the free space differs, so a fresh record
            // is unequal to the old one although it is the same volume.
            return test::volume("uuid:USB", t.tree.root(), {VolumeRole::userVolume}, freeBytes);
        };
        auto relist = [&t](const Volume& fresh) {
            t.fixture.volumes->set(std::vector<Volume>{fresh});
            EXPECT_TRUE(settle(t.model->refreshVolumes()));
            // The selection takes over the fresh record, so the model must recognize the request's
            // target by something other than equal records.
            EXPECT_EQ(t.model->selection(), ScanTarget::volume(fresh));
        };
        t.model->setSelection(ScanTarget::volume(record(1000)));
        // This is the space on the index's disk, which decides about parking; the number in the
        // volume's record plays no part in it.
        t.fixture.probes->setAvailableBytes(c.indexDiskFree);
        t.fixture.probes->estimateGate.close();
        QFuture<void> request = t.model->requestScan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.fixture.probes->estimateGate.arrived() == 1; }));
        // The request began with the record of 1000 free bytes, and the listing replaces it while
        // the estimate is still held.
        relist(record(2000));
        t.fixture.probes->estimateGate.open();
        ASSERT_TRUE(settle(request));
        EXPECT_FALSE(t.model->errorMessage().has_value());
        if (c.parked) {
            ASSERT_TRUE(t.model->spaceConfirmation().has_value());
            EXPECT_EQ(t.model->spaceConfirmation()->volume, record(2000));
            EXPECT_EQ(t.started(), 0u);
            // Listed once more while the alert is up.
            relist(record(3000));
            // The confirmation was made with the record of 2000, but the scan must start with the
            // 3000 listed since, so the record is looked up again on confirming.
            t.model->confirmScan(*t.model->spaceConfirmation());
        }
        ASSERT_EQ(t.started(), 1u);
        EXPECT_EQ(t.start(0).first.roots, (std::vector<ScanRoot>{ScanRoot{RawPath(t.tree.root())}}));
        EXPECT_EQ(t.start(0).second, record(c.parked ? 3000 : 2000)) << "the fresh capacity";
    }
}

TEST_F(ScanRequestTest, AConfirmationAfterAnotherScanStartedDoesNothing) {
    fixture.probes->setAvailableBytes(4'000'000'000);
    ASSERT_TRUE(settle(model->requestScan()));
    // Keeps the request as an open alert would, so that it can still be confirmed after the model
    // has moved on.
    SpaceConfirmation parked = *model->spaceConfirmation();
    model->setActivity(AppModel::Activity::scanning);
    model->confirmScan(parked);
    EXPECT_EQ(started(), 0u);
}

TEST_F(ScanRequestTest, ScanningTheStartupDisk) {
    Volume system = test::volume("uuid:ROOT", tree.root(), {VolumeRole::systemSealed});
    // The startup disk comes second in the list, so it has to be found by its role and not by its
    // place.
    model->setVolumes({test::volume("uuid:USB", "/media/usb"), system});
    model->setPage(Page::activity);
    // Each scan fails at once, so that the next may start.
    index.beginScanCall.holds = false;
    // The index refuses the row. The model has to return to idle and show the error's number and
    // text.
    index.beginScanCall.answer = std::unexpected(SQLiteError{13, "database or disk is full"});
    // Without a page the model stays where it is; the call below names one and switches to it.
    ASSERT_TRUE(settle(model->scanMac(std::nullopt)));
    EXPECT_EQ(model->selection(), ScanTarget::volume(system));
    EXPECT_EQ(model->page(), Page::activity);
    ASSERT_EQ(started(), 1u);
    EXPECT_EQ(start(0).second, system);
    // The request finishes before the failure is dealt with, so the test waits for idle before it
    // reads the message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->activity() == AppModel::Activity::idle; }));
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("Scan failed: SQLite error 13: database or disk is full"));

    ASSERT_TRUE(settle(model->scanMac(Page::overview)));
    EXPECT_EQ(model->page(), Page::overview);
    EXPECT_EQ(started(), 2u);

    // While a scan runs nothing happens, not even the page switch.
    model->setActivity(AppModel::Activity::scanning);
    ASSERT_TRUE(settle(model->scanMac(Page::explorer)));
    EXPECT_EQ(model->page(), Page::overview);
    EXPECT_EQ(started(), 2u);
}

TEST_F(ScanRequestTest, ACleanupUnderTheSelectedFolderScansItAgain) {
    ScanSession shown;
    // The session on screen covers the selected folder, and the removed file lies in it, so what
    // is shown is out of date after the cleanup.
    shown.roots = roots();
    model->setSession(shown);
    CleanupReceiptSummary receipt;
    receipt.entries.push_back(
        {RawPath(folder + "/old.iso"), true, CleanupReceiptSummary::Outcome::movedToTrash});
    receipt.movedCount = 1;
    fixture.pages->cleanup->finish(receipt);
    // Finishing a cleanup returns nothing to wait for, so the test watches for the row of the new
    // scan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started() == 1; }));
    EXPECT_EQ(start(0).first.roots, roots());
    EXPECT_FALSE(model->noticeMessage().has_value());
}

} // namespace
} // namespace brevanto
