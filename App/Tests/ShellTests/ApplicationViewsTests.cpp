// The application's registry of views: the pages that exist are built by it, and the
// explorer page shows the application's live scan view while a scan of the selected
// target runs.

#include "Design/EmptyState.h"
#include "Design/ScanToolbarButton.h"
#include "Design/WrappedText.h"
#include "Drives/DrivesView.h"
#include "Explorer/ExplorerPage.h"
#include "Overview/LiveScanView.h"
#include "Overview/OverviewView.h"
#include "Shell/ContentView.h"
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

TEST_F(ApplicationViewsTest, TheExplorerPageShowsTheLiveScanWhileATargetIsScanned) {
    model().setPage(Page::explorer);
    auto* page = qobject_cast<ExplorerPage*>(shown());
    ASSERT_NE(page, nullptr);
    // The Overview's toolbar items, shown first, are deleted once this turn is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.window().toolbar()->findChildren<ScanToolbarButton*>().size(), 1)
        << "the page's scan button, on every face";
    EXPECT_EQ(page->face(), ExplorerPage::Face::noTarget);

    model().setSelection(ScanTarget::folder(RawPath("/home/tester")));
    model().setActivity(AppModel::Activity::scanning);
    EXPECT_EQ(page->face(), ExplorerPage::Face::liveScan);
    EXPECT_NE(qobject_cast<LiveScanView*>(page->faceWidget()), nullptr) << "the application's live view";
    EXPECT_EQ(shell.window().toolbar()->findChildren<ScanToolbarButton*>().size(), 1);
}

} // namespace
} // namespace brevanto
