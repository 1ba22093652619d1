// The application's registry of views: the pages that exist are built by it, and the
// explorer page, until its own view lands, shows the live scan while a scan of the
// selected target runs or stops.

#include "Design/EmptyState.h"
#include "Design/ScanToolbarButton.h"
#include "Design/WrappedText.h"
#include "Drives/DrivesView.h"
#include "Overview/LiveScanView.h"
#include "Overview/OverviewView.h"
#include "Shell/ContentView.h"
#include "Shell/ExplorerStandIn.h"
#include "Shell/PageHost.h"
#include "ShellFixture.h"
#include "TestSupport/FakeDesktopServices.h"

#include <QPointer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

class ApplicationViewsTest : public testing::Test {
protected:
    void SetUp() override { shell.make(applicationViews(desktop)); }
    AppModel& model() { return *shell.model; }
    QWidget* shown() { return shell.window().content().pageHost()->currentView(); }

    std::shared_ptr<test::FakeDesktopServices> desktop = std::make_shared<test::FakeDesktopServices>();
    test::ShellFixture shell;
};

TEST_F(ApplicationViewsTest, TheDrivesAndOverviewPagesAreTheirViews) {
    model().setPage(Page::drives);
    EXPECT_NE(qobject_cast<DrivesView*>(shown()), nullptr);
    model().setPage(Page::overview);
    EXPECT_NE(qobject_cast<OverviewView*>(shown()), nullptr);
}

TEST_F(ApplicationViewsTest, TheExplorerShowsTheLiveScanWhileATargetIsScanned) {
    model().setPage(Page::explorer);
    auto* page = qobject_cast<ExplorerStandIn*>(shown());
    ASSERT_NE(page, nullptr);
    // The Overview's toolbar items, shown first, are deleted once this turn is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.window().toolbar()->findChildren<ScanToolbarButton*>().size(), 1)
        << "the page's scan button, on every face";
    auto placeholderTitle = [page] {
        auto* empty = qobject_cast<EmptyState*>(page->face());
        return empty ? empty->titleText()->text() : QString();
    };
    EXPECT_EQ(placeholderTitle(), QStringLiteral("Explore"));

    model().setActivity(AppModel::Activity::scanning);
    EXPECT_FALSE(page->showsLiveScan()) << "no target selected";
    model().setSelection(ScanTarget::folder(RawPath("/home/tester")));
    EXPECT_TRUE(page->showsLiveScan());
    QPointer<QWidget> live = page->face();
    EXPECT_NE(qobject_cast<LiveScanView*>(live.data()), nullptr);

    model().setActivity(AppModel::Activity::cancelling);
    EXPECT_EQ(page->face(), live.data()) << "stopping: the same view stays";
    model().setActivity(AppModel::Activity::idle);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(live) << "the scan ended: the live view is gone";
    EXPECT_EQ(placeholderTitle(), QStringLiteral("Explore"));

    model().setActivity(AppModel::Activity::scanning);
    EXPECT_NE(qobject_cast<LiveScanView*>(page->face()), nullptr) << "a new scan, a new live view";
    EXPECT_EQ(shell.window().toolbar()->findChildren<ScanToolbarButton*>().size(), 1);
}

} // namespace
} // namespace brevanto
