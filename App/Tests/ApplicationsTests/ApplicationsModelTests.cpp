// The Applications page's model over a fake source: reading, the bundle-measuring pass
// in chunks, the generation rule of refreshes, the launch key's selection, and the
// lookups the views call.

#include "ApplicationsFixture.h"
#include "TestSupport/TempTree.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

using Progress = ApplicationsModel::Progress;
using Scope = ApplicationsModel::Scope;

// The index makes both name and path, so a test can address the third entry as /opt/app2. A count
// of 0 gives an empty list.
std::vector<InstalledApplication> numbered(int count) {
    std::vector<InstalledApplication> apps;
    for (int i = 0; i < count; ++i)
        apps.push_back(application("App " + std::to_string(i), "/opt/app" + std::to_string(i)));
    return apps;
}

// Records each progress value in the order it is reported. The connection captures this object's
// address and ends with the model, not with the log, so a log must not be moved, and no progress
// signal may follow its end.
struct ProgressLog {
    std::vector<std::optional<Progress>> seen;
    explicit ProgressLog(ApplicationsModel& model) {
        QObject::connect(&model, &ApplicationsModel::bundleProgressChanged, &model,
                         [this, &model] { seen.push_back(model.bundleProgress()); });
    }
};

// Each app count is traced through the pass. With 8, progress starts at 0 of 8, a chunk of six
// moves it to 6, the remaining two move it to 8, and nullopt marks the end. With 6, the only chunk
// is full and no empty one follows. With 0, progress still opens and closes, but nothing is
// measured.
TEST(ApplicationsModelTests, MeasuresBundlesInChunksOfSixAndCountsFailuresAsDone) {
    struct Case {
        int apps;
        std::vector<std::optional<Progress>> progress;
        std::vector<size_t> chunks;
    };
    const std::vector<Case> cases = {
        {8, {Progress{0, 8}, Progress{6, 8}, Progress{8, 8}, std::nullopt}, {6, 2}},
        {0, {Progress{0, 0}, std::nullopt}, {}},
        {6, {Progress{0, 6}, Progress{6, 6}, std::nullopt}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apps);
        ModelUnderTest t;
        t.source->inventory.applications = numbered(c.apps);
        for (int i = 0; i < c.apps; ++i)
            if (i != 1) // the second bundle cannot be measured
                t.source->sizes[RawPath("/opt/app" + std::to_string(i))] = sized(1000 * (i + 1));
        // Connected before the refresh, since the first value, zero of the total, is reported
        // inside that call.
        ProgressLog log(*t.model);
        // Nothing is held in the source, so the reading and every chunk are over when this
        // returns, and the results can be checked without an event loop.
        t.model->refresh();
        EXPECT_EQ(log.seen, c.progress);
        std::vector<size_t> chunks;
        for (const auto& call : t.source->measureCalls)
            chunks.push_back(call.size());
        EXPECT_EQ(chunks, c.chunks);
        // The failed bundle is the one that is absent: 8 applications leave 7 sizes although
        // progress reached 8 of 8. The max keeps the case of 0 applications from turning -1 into a
        // huge size_t.
        EXPECT_EQ(t.model->measurements().size(), static_cast<size_t>(std::max(0, c.apps - 1)));
        if (c.apps > 1) {
            EXPECT_FALSE(t.model->measurements().contains(RawPath("/opt/app1")));
        }
    }
}

// A refresh asked for while the inventory is being read is dropped, not queued: its future comes
// back already finished and is not tied to the running read.
TEST(ApplicationsModelTests, ARefreshWhileReadingStartsNothing) {
    ModelUnderTest t;
    t.source->inventory.applications = numbered(2);
    // Holding the inventory keeps the read open until releaseInventory, which is the only way to
    // see the loading state with a source that otherwise answers at once.
    t.source->holdsInventory = true;
    QFuture<void> first = t.model->refresh();
    EXPECT_TRUE(t.model->isLoading());
    QFuture<void> second = t.model->refresh();
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(t.source->inventoryReads, 1);
    // The first future must still be open here. Otherwise the finished second one could simply
    // mean that the shared read had ended.
    EXPECT_FALSE(first.isFinished());
    t.source->releaseInventory();
    EXPECT_FALSE(t.model->isLoading());
    EXPECT_TRUE(first.isFinished());
    ASSERT_TRUE(t.model->snapshot());
    EXPECT_EQ(t.model->snapshot()->applications.size(), 2u);
}

// Follows a bundle pass that is overtaken between two chunks: the running chunk is cancelled, its
// late result is ignored, and the new pass counts from zero over the new applications.
TEST(ApplicationsModelTests, ARefreshMidChunkDropsItAndRestartsAtZero) {
    ModelUnderTest t;
    t.source->inventory.applications = numbered(8);
    for (int i = 0; i < 8; ++i)
        t.source->sizes[RawPath("/opt/app" + std::to_string(i))] = sized(100);
    // The hold stays on for the whole test, so each chunk waits for its own releaseMeasure. Of the
    // 8 bundles, six land with the first release and two are then pending.
    t.source->holdsMeasure = true;
    t.model->refresh();
    t.source->releaseMeasure(); // the first chunk lands
    EXPECT_EQ(t.model->bundleProgress(), (Progress{6, 8}));
    ASSERT_EQ(t.source->pendingMeasures.size(), 1u);
    // Shared ownership keeps the token readable whatever becomes of the pending entry once the
    // next refresh has begun.
    std::shared_ptr<ScanCancellation> inFlight = t.source->pendingMeasures.front()->token;

    // The new inventory is held as well. That separates the moment the old pass is cancelled from
    // the moment the new one starts, so both can be checked.
    t.source->inventory.applications = numbered(3);
    t.source->holdsInventory = true;
    // Attached only now, so the log holds nothing of the first pass and must stay empty until the
    // new snapshot arrives.
    ProgressLog log(*t.model);
    t.model->refresh();
    EXPECT_TRUE(inFlight->isCancelled());
    // The two bundles of this chunk do have sizes, so a model that accepted the late result would
    // now hold 8 measurements and report progress of 8 of 8.
    t.source->releaseMeasure(); // the chunk of the old pass ends now
    EXPECT_TRUE(log.seen.empty()) << "the cancelled pass's progress stays until the next pass";
    EXPECT_EQ(t.model->measurements().size(), 6u) << "the old sizes stay on screen while reading";

    // The arrival of the new snapshot clears the old sizes and opens the next pass. Its single
    // chunk of three is held, which is why the measurements can be seen empty here.
    t.source->releaseInventory();
    EXPECT_TRUE(t.model->measurements().empty());
    ASSERT_FALSE(log.seen.empty());
    EXPECT_EQ(log.seen.front(), (Progress{0, 3}));
    t.source->releaseMeasure();
    EXPECT_EQ(t.model->measurements().size(), 3u);
    EXPECT_EQ(t.model->bundleProgress(), std::nullopt);
}

// Measurements asked for by path obey the same rule as the bundle pass: a refresh forgets those in
// flight, and whatever they return afterwards is thrown away. Without this, a size taken before a
// cleanup would be shown after it.
TEST(ApplicationsModelTests, AMeasurementBegunBeforeARefreshNeverLands) {
    ModelUnderTest t;
    const RawPath cache("/home/u/.cache/vim");
    t.source->inventory.applications = numbered(1);
    t.model->refresh();
    t.source->holdsMeasure = true;
    t.source->sizes[cache] = sized(5000); // the size before a cleanup
    QFuture<void> asked = t.model->measure({cache});
    EXPECT_TRUE(t.model->measuring().contains(cache));

    // Released from the hold before the refresh, so the new bundle pass ends at once and the old
    // walk is the only one left pending for releaseMeasure.
    t.source->holdsMeasure = false;
    t.model->refresh(); // the re-read after the cleanup
    EXPECT_TRUE(t.model->measuring().empty());

    // The caller's future finishes although its result is dropped, so code waiting for it is not
    // left hanging.
    t.source->releaseMeasure(); // the old walk ends with the old size
    EXPECT_TRUE(asked.isFinished());
    EXPECT_FALSE(t.model->measurements().contains(cache));
    EXPECT_TRUE(t.model->measuring().empty());

    // The path can be asked for again because the refresh emptied the in-flight set and the late
    // result stored nothing. A size of 0 is a real measurement and gets an entry, unlike a
    // failure, which leaves none.
    t.source->sizes[cache] = sized(0);
    t.model->measure({cache});
    ASSERT_TRUE(t.model->measurements().contains(cache));
    EXPECT_EQ(t.model->measurements().at(cache).allocatedBytes, 0);
}

// A refresh has two stages, the inventory read and then the lookup of the dates. Only the first
// refuses another refresh, so two lookups can be open together, and the dates that remain must be
// those of the newer refresh.
TEST(ApplicationsModelTests, OnlyTheLatestRefreshAssignsLastUsedDates) {
    ModelUnderTest t;
    t.source->inventory.applications = numbered(1);
    // Both lookups stay open until released one by one. The source holds 100 when the first
    // refresh starts and 200 when the second does.
    t.source->holdsLastUsed = true;
    const RawPath bundle("/opt/app0");
    t.source->dates = {{bundle, Date::fromSecondsSince1970(100)}};
    QFuture<void> first = t.model->refresh();
    t.source->dates = {{bundle, Date::fromSecondsSince1970(200)}};
    QFuture<void> second = t.model->refresh();
    EXPECT_EQ(t.source->inventoryReads, 2) << "a read ends before its dates are looked up";

    t.source->releaseLastUsed(); // the first lookup ends last-but-one...
    t.source->releaseLastUsed();
    // The overtaken refresh completes its future too, even though it no longer decides the dates.
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(second.isFinished());
    ASSERT_TRUE(t.model->lastUsed().contains(bundle));
    EXPECT_EQ(t.model->lastUsed().at(bundle).secondsSince1970, 200);
}

// Asking for paths again is cheap and silent: measured paths, paths in flight and repeats within
// one request are all left out before the source is called.
TEST(ApplicationsModelTests, MeasureSkipsWhatIsMeasuredOrInFlight) {
    ModelUnderTest t;
    const RawPath a("/home/u/.config/a");
    const RawPath b("/home/u/.config/b");
    // Only a has a size, so it is measured at once, while b will end in failure when its held walk
    // is released.
    t.source->sizes = {{a, sized(10)}};
    t.model->measure({a});
    t.source->holdsMeasure = true;
    t.model->measure({b});
    const size_t calls = t.source->measureCalls.size();
    // The spies are made after the setup, so they count only what the repeated request emits.
    QSignalSpy measuring(t.model.get(), &ApplicationsModel::measuringChanged);
    QSignalSpy measured(t.model.get(), &ApplicationsModel::measurementsChanged);
    // Nothing is left of this list: a is measured, b is in flight, and the last a repeats the
    // first. An empty remainder gives a finished future and no signal.
    QFuture<void> again = t.model->measure({a, b, a});
    EXPECT_TRUE(again.isFinished());
    EXPECT_EQ(t.source->measureCalls.size(), calls);
    EXPECT_EQ(measuring.count(), 0);
    EXPECT_EQ(measured.count(), 0);
    t.source->releaseMeasure(); // b fails: it leaves `measuring` and may be asked again
    EXPECT_FALSE(t.model->measuring().contains(b));
    EXPECT_FALSE(t.model->measurements().contains(b));
}

// Each list loses one entry. For the applications it is the selected one, for the leftovers the
// other one, so both outcomes are seen in a single refresh.
TEST(ApplicationsModelTests, SelectionsSurviveARefreshOnlyWhileTheirPathsDo) {
    ModelUnderTest t;
    t.source->inventory.applications = {application("Vim", "/usr/bin/vim"),
                                        application("Kate", "/usr/bin/kate")};
    t.source->inventory.orphans = {
        OrphanCandidate{RawPath("/home/u/.config/old"), AssociatedItemKind::preferences, "org.old"},
        OrphanCandidate{RawPath("/home/u/.cache/gone"), AssociatedItemKind::caches, "org.gone"}};
    t.model->refresh();
    t.model->setSelectedApp(RawPath("/usr/bin/kate"));
    t.model->setSelectedLeftover(RawPath("/home/u/.cache/gone"));
    t.source->inventory.applications.pop_back();
    t.source->inventory.orphans.erase(t.source->inventory.orphans.begin());
    t.model->refresh();
    EXPECT_EQ(t.model->selectedApp(), std::nullopt);
    // The entry moved from index 1 to index 0 and is still selected, because a selection is a path
    // and not a row.
    EXPECT_EQ(t.model->selectedLeftover(), RawPath("/home/u/.cache/gone"));
}

// The launch key is compared with the whole name and picks the first match in inventory order:
// "vim" finds both Vim and VIM and takes /usr/bin/vim. The prefix "Vi" finds nothing. A selection
// that already exists wins over the key.
TEST(ApplicationsModelTests, TheLaunchKeySelectsByWholeNameIgnoringCase) {
    struct Case {
        std::optional<std::string> key;
        std::optional<RawPath> selectedBefore;
        std::optional<RawPath> expected;
    };
    const std::vector<Case> cases = {
        {"vim", std::nullopt, RawPath("/usr/bin/vim")},
        {"Vi", std::nullopt, std::nullopt},
        {"Nothing Here", std::nullopt, std::nullopt},
        {"vim", RawPath("/usr/bin/kate"), RawPath("/usr/bin/kate")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.value_or("(none)"));
        ModelUnderTest t(c.key);
        t.source->inventory.applications = {application("Kate", "/usr/bin/kate"),
                                            application("Vim", "/usr/bin/vim"),
                                            application("VIM", "/opt/vim")};
        // Set before the first refresh, while there is no snapshot to check the path against. It
        // has to survive until the reading ends for the fourth case to hold.
        t.model->setSelectedApp(c.selectedBefore);
        t.model->refresh();
        EXPECT_EQ(t.model->selectedApp(), c.expected);
    }
}

// The lookups, over one snapshot.
class ApplicationsLookupTests : public testing::Test {
protected:
    // The tests address these applications by index, so their order matters. 0 is protected and
    // has a receipt, 1 and 2 are two copies with one identifier, and 3 has neither identifier nor
    // footprint. No sizes are set, so the refresh at the end leaves every bundle unmeasured.
    void SetUp() override {
        auto& inv = t.source->inventory;
        inv.applications = {
            application("gedit", "/usr/bin/gedit", "org.gnome.gedit",
                        InstalledApplication::Protection::systemVolume),
            application("Calculator", "/var/lib/flatpak/app/org.gnome.Calculator", "org.gnome.Calculator"),
            application("Calculator", "/home/u/.local/share/flatpak/app/org.gnome.Calculator",
                        "org.gnome.Calculator"),
            application("Notes", "/home/u/Applications/Notes.AppImage"),
        };
        inv.orphans = {
            OrphanCandidate{RawPath("/home/u/.config/Slack"), AssociatedItemKind::preferences,
                            "com.slack.Slack"},
            OrphanCandidate{RawPath("/home/u/.cache/zoom"), AssociatedItemKind::caches, "us.zoom.Zoom"}};
        const RawPath calc = inv.applications[1].path;
        // Five items, one for each rule of the support lookups: the bundle itself, a container, a
        // cache nested in that container, an item with weak evidence, and an item shared with
        // gedit. The middle three count as support items.
        inv.graph.footprints[calc] = ApplicationFootprint{
            calc,
            {item(calc.bytes(), AssociatedItemKind::bundle, EvidenceStrength::strong),
             item("/home/u/.var/app/org.gnome.Calculator", AssociatedItemKind::container,
                  EvidenceStrength::strong),
             item("/home/u/.var/app/org.gnome.Calculator/cache", AssociatedItemKind::caches,
                  EvidenceStrength::strong),
             item("/home/u/.config/calc", AssociatedItemKind::preferences, EvidenceStrength::weak),
             item("/home/u/.local/share/shared", AssociatedItemKind::applicationSupport,
                  EvidenceStrength::strong, {RawPath("/usr/bin/gedit")})}};
        const RawPath gedit = inv.applications[0].path;
        // The shared folder is listed from both sides, each footprint naming the other
        // application, so it counts as support for neither.
        inv.graph.footprints[gedit] =
            ApplicationFootprint{gedit,
                                 {item(gedit.bytes(), AssociatedItemKind::bundle, EvidenceStrength::strong),
                                  item("/home/u/.local/share/shared", AssociatedItemKind::applicationSupport,
                                       EvidenceStrength::strong, {calc})}};
        inv.receipts = {PackageReceipt{"gedit", "44", std::nullopt, {}}};
        // Two links but only one receipt in the inventory: gedit-common has no counterpart there
        // and must drop out of the lookup, although it comes first.
        inv.graph.receiptLinks[gedit] = {
            ReceiptLink{"gedit-common", std::nullopt, EvidenceStrength::weak, gedit},
            ReceiptLink{"gedit", "44", EvidenceStrength::strong, gedit}};
        t.model->refresh();
    }

    // The two Calculators have the same name, so the suffix marks entries under /home and lets a
    // table row tell which copy was kept.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& app : t.model->applications())
            out.push_back(app.name + (app.path.bytes().starts_with("/home") ? " (home)" : ""));
        return out;
    }
    std::vector<std::string> leftoverIds() const {
        std::vector<std::string> out;
        for (const auto& o : t.model->leftovers())
            out.push_back(o.bundleIdentifier);
        return out;
    }

    ModelUnderTest t;
};

// The filter narrows both lists, while the scope narrows only the applications: under the system
// scope both leftovers are still listed. Applications come back in inventory order, not sorted by
// name.
TEST_F(ApplicationsLookupTests, FilterAndScopeKeepTheRightApplicationsAndLeftovers) {
    struct Case {
        const char* filter;
        Scope scope;
        std::vector<std::string> apps;
        std::vector<std::string> leftovers;
    };
    // A filter of blanks counts as none. Case is ignored, and matching goes beyond the name:
    // "gnome.calc" occurs only in Calculator's identifier and path, and ".config/sl" only in the
    // path of the Slack leftover.
    const std::vector<Case> cases = {
        {" \t ",
         Scope::all,
         {"gedit", "Calculator", "Calculator (home)", "Notes (home)"},
         {"com.slack.Slack", "us.zoom.Zoom"}},
        {"gnome.calc", Scope::all, {"Calculator", "Calculator (home)"}, {}},
        {"GEDIT", Scope::all, {"gedit"}, {}},
        {"",
         Scope::installed,
         {"Calculator", "Calculator (home)", "Notes (home)"},
         {"com.slack.Slack", "us.zoom.Zoom"}},
        {"", Scope::system, {"gedit"}, {"com.slack.Slack", "us.zoom.Zoom"}},
        {"zoom", Scope::system, {}, {"us.zoom.Zoom"}},
        {".config/sl", Scope::all, {}, {"com.slack.Slack"}},
    };
    // One model serves all cases, so filter and scope are both set each time and nothing carries
    // over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        t.model->setFilterText(QString::fromUtf8(c.filter));
        t.model->setScope(c.scope);
        EXPECT_EQ(names(), c.apps);
        EXPECT_EQ(leftoverIds(), c.leftovers);
    }
}

// These lookups search the whole snapshot and ignore what the list currently shows. Filter and
// scope are set so that together they hide every application.
TEST_F(ApplicationsLookupTests, OneApplicationItsDuplicatesAndReceipts) {
    const auto& apps = t.source->inventory.applications;
    t.model->setFilterText("Notes");
    t.model->setScope(Scope::system);
    ASSERT_TRUE(t.model->application(apps[1].path));
    EXPECT_EQ(t.model->application(apps[1].path)->name, "Calculator")
        << "found though scope and filter hide it";
    EXPECT_FALSE(t.model->application(RawPath("/nowhere")));
    // No path gives no application, so an empty selection can be looked up as it is.
    EXPECT_FALSE(t.model->application(std::nullopt));

    EXPECT_TRUE(t.model->duplicates(apps[3]).empty()) << "no identifier";
    EXPECT_TRUE(t.model->duplicates(apps[0]).empty()) << "no other copy";
    // Copies are matched by identifier and the application asked about is left out, so the answer
    // for index 1 is index 2 alone.
    auto others = t.model->duplicates(apps[1]);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].path, apps[2].path);

    auto receipts = t.model->receipts(apps[0]);
    ASSERT_EQ(receipts.size(), 1u) << "a link without a receipt gives nothing";
    EXPECT_EQ(receipts[0].first.packageIdentifier, "gedit");
    EXPECT_EQ(receipts[0].second, EvidenceStrength::strong);
    EXPECT_TRUE(t.model->receipts(apps[3]).empty());
}

// The support size is the footprint's total without the bundle. It is nullopt while any support
// item is unmeasured, and 0 only when there is nothing to count, so a view can tell unknown from
// empty.
TEST_F(ApplicationsLookupTests, SupportItemsAndBytes) {
    const auto& apps = t.source->inventory.applications;
    const InstalledApplication& calc = apps[1];
    // Container, nested cache and the weak preference item. Weak evidence does not exclude an
    // item; being shared does.
    EXPECT_EQ(t.model->supportItems(calc).size(), 3u) << "neither the bundle nor the shared item";
    EXPECT_EQ(t.model->supportBytes(apps[0]), 0) << "only the bundle and a shared item";
    EXPECT_EQ(t.model->supportBytes(apps[3]), 0) << "no footprint at all";
    EXPECT_EQ(t.model->supportBytes(calc), std::nullopt) << "support items unmeasured";
    EXPECT_EQ(t.model->facts(calc.path).supportCount, 3);

    // Setting sizes in the source changes nothing by itself: the model learns them only through
    // measure or a refresh. The bundle's 4000 stays unknown until it is asked for below.
    t.source->sizes = {{calc.path, sized(4000)},
                       {RawPath("/home/u/.var/app/org.gnome.Calculator"), sized(3000)},
                       {RawPath("/home/u/.var/app/org.gnome.Calculator/cache"), sized(1000)}};
    t.model->measure({RawPath("/home/u/.var/app/org.gnome.Calculator"),
                      RawPath("/home/u/.var/app/org.gnome.Calculator/cache")});
    EXPECT_EQ(t.model->supportBytes(calc), std::nullopt) << "one support item still unmeasured";
    t.source->sizes[RawPath("/home/u/.config/calc")] = sized(500);
    t.model->measure({RawPath("/home/u/.config/calc")});
    // Nested cache counted once: 3000 + 500, the bundle (not measured here) as 0.
    EXPECT_EQ(t.model->supportBytes(calc), 3500);
    EXPECT_EQ(t.model->facts(calc.path).supportBytes, 3500) << "the row facts follow the measurements";

    // The total is now 4000 + 3000 + 500 = 7500, and taking off the bundle's 4000 leaves the same
    // 3500 as before.
    t.model->measure({calc.path});
    EXPECT_EQ(t.model->supportBytes(calc), 3500) << "the bundle counted in the totals and taken off again";

    // A footprint whose bundle is not among its items: the difference is never negative.
    const InstalledApplication& notes = apps[3];
    t.source->inventory.graph.footprints[notes.path] = ApplicationFootprint{
        notes.path,
        {item("/home/u/.config/notes", AssociatedItemKind::preferences, EvidenceStrength::strong)}};
    // Set before the refresh, so the bundle pass itself measures the 4000 of Notes. The total of
    // the footprint is only 100, and 100 - 4000 is raised to 0.
    t.source->sizes = {{notes.path, sized(4000)}, {RawPath("/home/u/.config/notes"), sized(100)}};
    t.model->refresh();
    t.model->measure({RawPath("/home/u/.config/notes")});
    EXPECT_EQ(t.model->supportBytes(notes), 0);
}

TEST_F(ApplicationsLookupTests, RunningAndIconsAreLookedUpOnce) {
    const auto& apps = t.source->inventory.applications;
    EXPECT_FALSE(t.model->facts(apps[3].path).running);
    // The process runs from exactly the application's path, which is what marks it as running. The
    // change shows only after the refresh below has taken a new snapshot.
    t.source->inventory.processes.all = {RunningProcess{42, RawPath("/home/u/Applications/Notes.AppImage")}};
    t.model->setSelectedApp(apps[3].path);
    t.model->refresh();
    EXPECT_TRUE(t.model->facts(apps[3].path).running);
    EXPECT_FALSE(t.model->facts(apps[1].path).running);

    // The image of an entry's icon file; the placeholder until it has been read.
    TempTree tree;
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(tree.path("red.png"))));
    // A copy that the snapshot does not hold: icon() works from the application it is given.
    InstalledApplication withIcon = apps[1];
    withIcon.desktop =
        InstalledApplication::Desktop{"x.desktop", RawPath("/x.desktop"), tree.path("red.png")};
    QSignalSpy icons(t.model.get(), &ApplicationsModel::iconsChanged);
    // The first call returns the placeholder at once and starts the lookup. The second must return
    // the same icon without starting another, which the lookup count at the end confirms.
    const QIcon first = t.model->icon(withIcon);
    EXPECT_EQ(first.cacheKey(), t.model->icon(withIcon).cacheKey()) << "asked once";
    EXPECT_EQ(icons.count(), 0) << "delivered from the event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(icons.count(), 1);
    t.model->refresh(); // kept across refreshes
    const QIcon image = t.model->icon(withIcon);
    EXPECT_NE(image.cacheKey(), first.cacheKey());
    // A pixel from the middle proves that the file's image is drawn, since a different cache key
    // alone would only show that the icon changed.
    EXPECT_EQ(QColor(image.pixmap(16, 16).toImage().pixel(8, 8)), QColor(Qt::red));
    // An application without an image keeps the placeholder and signals nothing.
    t.model->icon(apps[2]);
    QCoreApplication::processEvents();
    // One lookup for the entry with the image, despite three calls and a refresh, and one for the
    // application without.
    EXPECT_EQ(*t.iconLookups, 2);
    EXPECT_EQ(icons.count(), 1);
}

} // namespace
} // namespace brevanto::test
