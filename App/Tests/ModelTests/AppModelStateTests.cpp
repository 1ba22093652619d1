/*
 * Checks the state the application model starts with, what its setters store, and which signals
 * they send. Each model test builds its own fixture and model, so nothing carries over between
 * them. Signal spies count notifications, while the fixture's recording page models and
 * preferences show what the model passed on. The last test needs no model: it covers scan targets
 * as plain values, separating equality, identifier and "same place".
 */
#include "TestSupport/AppModelFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::AppModelFixture;

// The mount path doubles as the name, and the total size is fixed. Free space is the reading tests
// vary: two volumes with the same id and mount but different free bytes stand for one drive read
// at two moments.
Volume volume(std::string id, std::string mount, int64_t free = 1000) {
    Volume v;
    v.id = std::move(id);
    v.name = mount;
    v.mountPath = RawPath(mount);
    v.capacity.totalBytes = 10'000;
    v.capacity.freeBytes = free;
    return v;
}

TEST(AppModelState, AFreshModel) {
    AppModelFixture fixture;
    auto model = fixture.make();
    EXPECT_EQ(model->page(), Page::overview);
    EXPECT_FALSE(model->selection().has_value());
    EXPECT_EQ(model->activity(), AppModel::Activity::idle);
    EXPECT_EQ(model->unitStyle(), ByteUnitStyle::decimal);
    EXPECT_TRUE(model->showHiddenByDefault());
    EXPECT_TRUE(model->explorer().includeHidden());
    EXPECT_EQ(model->fullDiskAccess(), AppModel::FullDiskAccessStatus::unknown);
    EXPECT_EQ(model->metric(), SizeMetric::allocated);
    EXPECT_EQ(model->settingsTab(), SettingsTab::general);
    EXPECT_FALSE(model->index());
    EXPECT_FALSE(model->indexAttempted());
    // Neither a target nor an index is present yet, and scanning needs both.
    EXPECT_FALSE(model->canScan());
    EXPECT_FALSE(model->session().has_value());
    EXPECT_FALSE(model->noticeMessage().has_value());
    // Building the model writes no preference.
    EXPECT_TRUE(fixture.recorded().writes.empty());
}

TEST(AppModelState, PageModelsAreMadeInOrderAndWired) {
    AppModelFixture fixture;
    auto model = fixture.make();
    // The whole list is compared, so adding, removing or reordering a page model means updating
    // it.
    EXPECT_EQ(fixture.pages->made,
              (std::vector<std::string>{"explorer", "space", "systemData", "applications", "updater",
                                        "monitor", "cleanup", "smartCleanup", "tracking"}));
    EXPECT_TRUE(fixture.pages->explorer->hasOnExclude());
    EXPECT_TRUE(fixture.pages->cleanup->hasCallbacks());
    // Compares addresses: the cleanup and tracking pages must share the model's own history
    // object, not hold copies.
    EXPECT_EQ(fixture.pages->cleanup->history(), &model->history());
    EXPECT_EQ(fixture.pages->tracking->history(), &model->history());
    EXPECT_TRUE(fixture.pages->tracking->rescan());
    EXPECT_TRUE(fixture.pages->tracking->startupVolume());
    EXPECT_EQ(fixture.pages->tracking->defaultFolder(), RawPath("/home/tester"));
}

TEST(AppModelState, TheLaunchFolderIsTrackingsDefaultFolder) {
    AppModelFixture fixture;
    // The arguments have to be in place before make(), since the model takes its folder override
    // from them. The option and its value are separate entries.
    fixture.arguments = {"-BrevantoSelectFolder", "/srv/data"};
    auto model = fixture.make();
    EXPECT_EQ(fixture.pages->tracking->defaultFolder(), RawPath("/srv/data"));
    EXPECT_EQ(model->folderOverride(), RawPath("/srv/data"));
}

TEST(AppModelState, MetricGoesToTheExplorerOnEveryAssignment) {
    AppModelFixture fixture;
    auto model = fixture.make();
    QSignalSpy changed(model.get(), &AppModel::metricChanged);
    model->setMetric(SizeMetric::logical);
    model->setMetric(SizeMetric::logical);
    // The second, equal assignment sends no signal, yet the explorer is still given the metric
    // both times.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(fixture.pages->explorer->metricsSet,
              (std::vector<SizeMetric>{SizeMetric::logical, SizeMetric::logical}));
}

TEST(AppModelState, EverySessionAssignmentClearsTheDerivedResults) {
    AppModelFixture fixture;
    auto model = fixture.make();
    ScanSession session;
    session.id = 7;
    model->setQuickWins({QuickWin{}});
    model->setRecommendationError(QStringLiteral("old"));
    // The spies are attached after the old results are planted, so that setup is not counted.
    QSignalSpy sessionChanged(model.get(), &AppModel::sessionChanged);
    QSignalSpy recommendationsChanged(model.get(), &AppModel::recommendationsChanged);
    model->setSession(session);
    EXPECT_TRUE(model->quickWins().empty());
    EXPECT_FALSE(model->recommendationError().has_value());
    model->setQuickWins({QuickWin{}});
    // This assigns an equal session, so sessionChanged stays at one, but the quick wins set just
    // before are cleared all the same. The clearing must not depend on the session having changed.
    model->setSession(session);
    EXPECT_EQ(sessionChanged.count(), 1);
    EXPECT_EQ(recommendationsChanged.count(), 2);
    EXPECT_TRUE(model->quickWins().empty());
}

TEST(AppModelState, SettersTellOnlyOfRealChanges) {
    AppModelFixture fixture;
    auto model = fixture.make();
    QSignalSpy page(model.get(), &AppModel::pageChanged);
    QSignalSpy volumes(model.get(), &AppModel::volumesChanged);
    QSignalSpy selection(model.get(), &AppModel::selectionChanged);
    // Overview is already the starting page, so this sends nothing; the first move to drives is
    // the one change counted.
    model->setPage(Page::overview);
    model->setPage(Page::drives);
    model->setPage(Page::drives);
    model->setVolumes({volume("uuid:A", "/")});
    model->setVolumes({volume("uuid:A", "/")});
    // Only the free space differs, 999 instead of 1000, and that already counts as a change. Of
    // the three assignments, the first and this one are therefore announced.
    model->setVolumes({volume("uuid:A", "/", 999)});
    model->setSelection(ScanTarget::folder(RawPath("/a")));
    model->setSelection(ScanTarget::folder(RawPath("/a")));
    EXPECT_EQ(page.count(), 1);
    EXPECT_EQ(volumes.count(), 2);
    EXPECT_EQ(selection.count(), 1);
}

TEST(AppModelState, BannerDismissalsTellOnlyWhenAMessageWasShown) {
    AppModelFixture fixture;
    auto model = fixture.make();
    QSignalSpy error(model.get(), &AppModel::errorMessageChanged);
    QSignalSpy notice(model.get(), &AppModel::noticeMessageChanged);
    model->dismissError();
    model->dismissNotice();
    model->setErrorMessage(QStringLiteral("e"));
    model->setNoticeMessage(QStringLiteral("n"));
    model->dismissError();
    model->dismissNotice();
    // The dismissal made while no message was shown is silent; setting the message and then
    // dismissing it account for the two signals.
    EXPECT_EQ(error.count(), 2);
    EXPECT_EQ(notice.count(), 2);
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_FALSE(model->noticeMessage().has_value());
}

TEST(AppModelState, CanScanNeedsATargetAnIndexAndNoScan) {
    AppModelFixture fixture;
    auto model = fixture.make();
    model->setSelection(ScanTarget::folder(RawPath("/a")));
    EXPECT_FALSE(model->canScan());
    model->setIndex(std::make_shared<test::FakeStorageIndex>());
    EXPECT_TRUE(model->canScan());
    model->setActivity(AppModel::Activity::scanning);
    EXPECT_FALSE(model->canScan());
    model->setActivity(AppModel::Activity::idle);
    // A background scan, unlike the scanning activity above, does not stop the user from starting
    // a scan.
    model->setIsBackgroundScanning(true);
    EXPECT_TRUE(model->canScan());
}

TEST(ScanTarget, IdentifiersAndEquality) {
    Volume a = volume("uuid:1234", "/media/usb");
    // The identifier is the kind, a colon and then the volume's own id, which may itself contain a
    // colon.
    EXPECT_EQ(ScanTarget::volume(a).id(), "volume:uuid:1234");
    EXPECT_EQ(ScanTarget::folder(RawPath("/home/ann/Films")).id(), "folder:/home/ann/Films");
    // A volume and a folder at one mount path are different targets.
    EXPECT_NE(ScanTarget::volume(a), ScanTarget::folder(RawPath("/media/usb")));
    // The same volume read at another time: the same id, a different target.
    Volume later = volume("uuid:1234", "/media/usb", 5);
    EXPECT_NE(ScanTarget::volume(a), ScanTarget::volume(later));
    EXPECT_EQ(ScanTarget::volume(a).id(), ScanTarget::volume(later).id());
    // Bytes that render alike: one id, two targets.
    ScanTarget raw = ScanTarget::folder(RawPath(std::string("/x\xff")));
    // This path is six plain characters, with a backslash, an x and two letters F, while the one
    // above ends in the single byte 0xFF. That byte is displayed as the same text, so the
    // identifiers match. An identifier alone therefore cannot tell two folders apart.
    ScanTarget typed = ScanTarget::folder(RawPath("/x\\xFF"));
    EXPECT_EQ(raw.id(), typed.id());
    EXPECT_NE(raw, typed);

    // The same place, whatever each record says of it now.
    EXPECT_TRUE(ScanTarget::volume(a).isSameTarget(ScanTarget::volume(later)));
    // Volumes are matched by their id: sharing the mount path /media/usb is not enough.
    EXPECT_FALSE(ScanTarget::volume(a).isSameTarget(ScanTarget::volume(volume("uuid:99", "/media/usb"))));
    // The kinds must agree as well, whichever side the volume is on.
    EXPECT_FALSE(ScanTarget::volume(a).isSameTarget(ScanTarget::folder(RawPath("/media/usb"))));
    EXPECT_FALSE(ScanTarget::folder(RawPath("/media/usb")).isSameTarget(ScanTarget::volume(a)));
    EXPECT_FALSE(raw.isSameTarget(typed)) << "folders by their bytes, not their display text";
    EXPECT_TRUE(raw.isSameTarget(ScanTarget::folder(RawPath(std::string("/x\xff")))));
    // A missing target is not the same as a present one, so callers can pass an empty selection.
    EXPECT_FALSE(ScanTarget::same(std::nullopt, raw));
}

} // namespace
} // namespace brevanto
