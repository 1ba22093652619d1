// The System Data page's frame offscreen: its mode strip and the page of each mode, and
// the refreshes it asks for, counted by the recording page model behind the application
// model: none before the index attempt ends, one when it ends, one for each new scan on
// screen, none for a switch of mode.

#include "Design/PageBar.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "ExplainedFixture.h"
#include "Overview/ActivitySpinner.h"
#include "SystemData/SystemDataLocationsView.h"
#include "SystemData/SystemDataView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

struct PageFrame : ExplainedFixture {
    RecordingSystemDataModel& recording() { return *fixture.pages->systemData; }

    std::unique_ptr<SystemDataView> frame() {
        auto view = std::make_unique<SystemDataView>(*app, *model);
        view->resize(1000, 700);
        view->show();
        return view;
    }

    /// The page's passes and the test's own reached `count`, and no more.
    bool reaches(int count) {
        return QTest::qWaitFor([&] { return recording().passes >= count; }, 30'000) &&
               recording().passes == count;
    }
    /// Runs one refresh of the test's own and answers whether it was the only pass since
    /// `before`: a pass the page started first would have ended by then.
    bool noneStarted(int before) {
        return settle(app->refreshSystemData()) && recording().passes == before + 1;
    }
};

TEST(SystemDataView, TheModeStripAndThePageOfEachMode) {
    PageFrame t;
    auto view = t.frame();
    EXPECT_EQ(view->windowTitle(), "System Data");
    QWidget* picker = view->findChild<QWidget*>("systemData.mode");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->width(), SystemDataView::pickerWidth);
    QList<QAbstractButton*> buttons = view->modePicker()->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Explained");
    EXPECT_EQ(buttons[1]->text(), "All locations");
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(view->spinner()->isVisibleTo(view.get())) << "no inspection runs";

    auto* explained = qobject_cast<SystemDataExplained*>(view->modePage());
    ASSERT_NE(explained, nullptr);
    explained->setSource(t.source());
    t.summary = scannedSummary();
    explained->refresh();
    explained->toggle("caches");

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(t.model->mode(), SystemDataModel::Mode::locations);
    auto* locations = qobject_cast<SystemDataLocationsView*>(view->modePage());
    ASSERT_NE(locations, nullptr);
    EXPECT_EQ(locations->pageBar()->subtitleText()->text(), "Reading…");

    // Back again: a new Explained page, every row closed.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(t.model->mode(), SystemDataModel::Mode::explained);
    explained = qobject_cast<SystemDataExplained*>(view->modePage());
    ASSERT_NE(explained, nullptr);
    EXPECT_TRUE(explained->expanded().empty());

    // The model's mode, set elsewhere, is followed.
    t.model->setMode(SystemDataModel::Mode::locations);
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_NE(qobject_cast<SystemDataLocationsView*>(view->modePage()), nullptr);
}

// The picker's chosen segment can be told from the other at a glance in both
// appearances, and switched while the page is open: filled with the accent against a
// plain segment on the card.
TEST(SystemDataView, TheChosenModeStandsOutInBothAppearances) {
    PageFrame t;
    auto view = t.frame();
    QList<QAbstractButton*> buttons = view->modePicker()->buttons();
    ASSERT_EQ(buttons.size(), 2);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? t.scope.desktop.dark() : t.scope.desktop.light();
        QWidget* picker = view->findChild<QWidget*>("systemData.mode");
        const QImage picture = test::Pictures::grab(*picker, dark ? QStringLiteral("system-data-mode-dark")
                                                                  : QStringLiteral("system-data-mode"));
        auto middleOf = [&](QAbstractButton* segment) {
            // Beside the title, on the segment's fill.
            const QPoint at = segment->mapTo(picker, QPoint(6, segment->height() / 2));
            return test::pixel(picture, at.x(), at.y());
        };
        const QColor chosen = middleOf(buttons[0]);
        const QColor other = middleOf(buttons[1]);
        EXPECT_TRUE(test::near(chosen, Theme::accent.resolve(dark), 8)) << chosen.name().toStdString();
        EXPECT_GT(std::abs(chosen.lightness() - other.lightness()), 60)
            << chosen.name().toStdString() << " against " << other.name().toStdString();
    }
}

TEST(SystemDataView, TheSpinnerShowsWhileAPassRuns) {
    PageFrame t;
    auto view = t.frame();
    t.system->hold();
    QFuture<bool> running = t.model->refresh(nullptr, {}, {}, RawPath("/home/tester"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.model->isLoading(); }, 30'000));
    EXPECT_TRUE(view->spinner()->isVisibleTo(view.get()));
    t.system->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isFinished() && !t.model->isLoading(); }, 30'000));
    EXPECT_FALSE(view->spinner()->isVisibleTo(view.get()));
}

TEST(SystemDataView, RefreshesFollowThePageTheIndexAttemptAndTheShownScan) {
    PageFrame t;
    t.app->setPage(Page::systemData);
    auto view = t.frame();
    t.app->setSession(storedScan(3));
    EXPECT_TRUE(t.noneStarted(0)) << "shown before the index attempt ended";

    t.app->setIndexAttempted(true);
    EXPECT_TRUE(t.reaches(2)) << "its end starts one pass";
    t.app->setSession(storedScan(4));
    EXPECT_TRUE(t.reaches(3)) << "a finished scan, one";
    t.model->setMode(SystemDataModel::Mode::locations);
    t.model->setMode(SystemDataModel::Mode::explained);
    EXPECT_TRUE(t.noneStarted(3)) << "a mode switch, none";
    t.app->setSession(std::nullopt);
    EXPECT_TRUE(t.reaches(5)) << "no scan on screen still starts one";

    // Another page: nothing while it is shown; coming back, a new page starts one.
    t.app->setPage(Page::overview);
    t.app->setSession(storedScan(5));
    EXPECT_TRUE(t.noneStarted(5));
    view.reset();
    t.app->setPage(Page::systemData);
    view = t.frame();
    EXPECT_TRUE(t.reaches(7));
}

} // namespace
} // namespace brevanto::test
