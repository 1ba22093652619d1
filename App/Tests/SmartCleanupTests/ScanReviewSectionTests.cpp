// The scan review of the Cleanup page over an application model with a recording
// explorer: rows built only while open, the header's count, "Partial · " and version
// lines only where they belong, "Inspect" opening the folder in the explorer's list (and
// doing nothing for another scan's folder), the section starting closed after the list
// empties; the page showing it only with recommendations; and its pictures.

#include "CleanupPageFixture.h"
#include "Design/RowButton.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "SmartCleanup/ScanReviewSection.h"
#include "SmartCleanup/SmartCleanupView.h"

namespace brevanto {
namespace {

using Kind = ScanRecommendation::Kind;

// Drives the scan section with real clicks and model changes, then reads its texts and rows back.
// A test builds a ReviewHome, hands it the list from found() and constructs the section on the
// application model. From there the section follows the model with no refresh call, so a test
// changes the list, the session or the unit style and checks the result right after. The scan
// number links the two sides: recommendations carry 7 unless told otherwise, and show() puts a
// stored scan with that number on screen. Opening a folder depends on that match; listing it does
// not.
constexpr std::int64_t shownScan = 7;

// The scan comes last with a default, so a test needs to spell it out only for a folder that
// belongs to another scan.
ScanRecommendation recommendation(std::int64_t id, Kind kind, std::string path, std::int64_t bytes,
                                  bool partial = false,
                                  std::vector<ScanRecommendation::Versions> versions = {},
                                  std::int64_t scan = shownScan) {
    return {.scanID = scan,
            .id = id,
            .path = RawPath(std::move(path)),
            .kind = kind,
            .bytes = bytes,
            .partial = partial,
            .versions = std::move(versions)};
}

// The order is deliberate test data: by falling size the ids would be 12, 14, 13, 11, so a section
// that sorted its rows would be noticed. One entry (12) is partial and one (14) has versions,
// which gives both details a case with and a case without. Tests reach the entries by position, so
// a new one belongs at the end.
std::vector<ScanRecommendation> found() {
    return {
        recommendation(11, Kind::logs, "/home/ana/.config/Code/logs", 48'000'000),
        recommendation(12, Kind::rustDebug, "/home/ana/code/engine/target/debug", 2'400'000'000, true),
        recommendation(13, Kind::swiftBuild, "/home/ana/code/kit/.build", 730'000'000),
        recommendation(14, Kind::extensions, "/home/ana/.vscode/extensions", 1'100'000'000, false,
                       {{"ms-python.python", 3, 310'000'000}, {"rust-lang.rust-analyzer", 2, 96'000'000}}),
    };
}

struct ReviewHome : test::CleanupPageFixture {
    // The cast is unchecked and relies on the fixture having given the application a recording
    // explorer; with another explorer behind it, the behaviour would be undefined.
    test::RecordingExplorerModel& explorer() const {
        return static_cast<test::RecordingExplorerModel&>(app->explorer());
    }
    // The session goes first, so that the list arrives when its scan is already on screen.
    void show(std::vector<ScanRecommendation> list) {
        app->setSession(test::storedScan(shownScan));
        app->setRecommendations(std::move(list));
    }
};

TEST(ScanReviewSection, RowsAreBuiltOnlyWhileOpenAndTheHeaderCountsThem) {
    ReviewHome home;
    home.show(found());
    ScanReviewSection section(*home.app);
    EXPECT_EQ(section.headerText(), QStringLiteral("From your scan \u00B7 4 folders"));
    EXPECT_EQ(section.noteText(),
              QStringLiteral("Review only. Sizes show disk use and may overlap the groups "
                             "below. Scan again to update these folders."));
    EXPECT_FALSE(section.isExpanded());
    EXPECT_TRUE(section.rows().empty()) << "nothing built while closed";

    // A click on the disclosure button, not setExpanded(), so that the button's connection is
    // tested along with the rows.
    QTest::mouseClick(&section.disclosure(), Qt::LeftButton);
    ASSERT_TRUE(section.isExpanded());
    ASSERT_EQ(section.rows().size(), 4u);
    // The index's order, not sorted by size.
    std::vector<std::int64_t> ids;
    for (const ScanReviewSection::Row& row : section.rows())
        ids.push_back(row.recommendation.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{11, 12, 13, 14}));

    // Replacing the list while the section is open has to rebuild the rows at once: four become
    // one, and the header changes to the singular.
    home.app->setRecommendations({found()[1]});
    EXPECT_EQ(section.headerText(), QStringLiteral("From your scan \u00B7 1 folder"));
    EXPECT_EQ(section.rows().size(), 1u);
    // Closing drops the rows, but the header counts the model's folders and not the rows, so it
    // still says 1.
    section.setExpanded(false);
    EXPECT_TRUE(section.rows().empty());
    EXPECT_EQ(section.headerText(), QStringLiteral("From your scan \u00B7 1 folder")) << "kept while closed";
    EXPECT_FALSE(section.noteText().isEmpty());
}

TEST(ScanReviewSection, PartialSizesAndVersionLinesAppearOnlyWhereTheyBelong) {
    ReviewHome home;
    home.show(found());
    ScanReviewSection section(*home.app);
    section.setExpanded(true);
    // An assertion, because the rows are indexed without a bounds check further down.
    ASSERT_EQ(section.rows().size(), 4u);
    for (const ScanReviewSection::Row& row : section.rows()) {
        const ScanRecommendation& r = row.recommendation;
        SCOPED_TRACE(r.id);
        // The expected size comes from the formatter with the application's own unit style, so
        // this test is about the prefix and the place of the size, not about how bytes are
        // written.
        const QString size = QString::fromStdString(ByteFormatting::string(r.bytes, home.app->unitStyle()));
        EXPECT_EQ(row.size->text(), r.partial ? QStringLiteral("Partial \u00B7 ") + size : size);
        EXPECT_EQ(row.title->text(), ScanReviewSection::guidance(r.kind).title);
        EXPECT_EQ(row.advice->text(), ScanReviewSection::guidance(r.kind).advice);
        EXPECT_EQ(row.inspect->toolTip(), QStringLiteral("Open this folder in Explorer"));
        // The label may shorten the path in a narrow window; the tooltip has to carry it whole.
        EXPECT_EQ(row.path->toolTip(), QString::fromStdString(r.path.displayString()));
        // Two version lines for folder 14, which was given two entries, and none for the other
        // three.
        EXPECT_EQ(row.versions.size(), r.kind == Kind::extensions ? 2u : 0u);
    }
    const ScanReviewSection::Row& extensions = section.rows()[3];
    EXPECT_EQ(extensions.versions[0]->text(),
              QStringLiteral("ms-python.python \u00B7 3 versions \u00B7 ") +
                  QString::fromStdString(ByteFormatting::string(310'000'000, home.app->unitStyle())) +
                  QStringLiteral(" included"));

    // The unit style follows the preference.
    home.app->setUnitStyle(ByteUnitStyle::binary);
    // The row is fetched again through rows(), not through a reference taken before the change, so
    // the check holds whether the section updates its labels or builds new rows.
    EXPECT_EQ(section.rows()[1].size->text(),
              QStringLiteral("Partial \u00B7 ") +
                  QString::fromStdString(ByteFormatting::string(2'400'000'000, ByteUnitStyle::binary)));
}

// The guidance is static, so neither a model nor a section is needed. The loop covers just the
// kinds written in the table; a new kind has to be added here by hand.
TEST(ScanReviewSection, EveryKindHasItsTitleAndAdvice) {
    const std::pair<Kind, const char*> titles[] = {
        {Kind::rustDebug, "Rust debug build"},
        {Kind::swiftBuild, "Swift package build"},
        {Kind::testLogs, "Xcode test results"},
        {Kind::verificationBuild, "Xcode verification build"},
        {Kind::releaseBuild, "Xcode release build"},
        {Kind::extensions, "VS Code extensions"},
        {Kind::simulatorRuntime, "iOS simulator assets"},
        {Kind::installers, "VS Code extension installers"},
        {Kind::logs, "VS Code logs"},
        {Kind::codeCache, "VS Code cache"},
    };
    for (const auto& [kind, title] : titles) {
        SCOPED_TRACE(title);
        EXPECT_EQ(ScanReviewSection::guidance(kind).title, QString::fromUtf8(title));
        EXPECT_FALSE(ScanReviewSection::guidance(kind).advice.isEmpty());
    }
    // Two texts are compared whole, one with an arrow and one with a curly apostrophe. For the
    // other kinds the loop above asks only that there is some advice.
    EXPECT_EQ(
        ScanReviewSection::guidance(Kind::simulatorRuntime).advice,
        QStringLiteral("Review unused runtimes in Xcode Settings \u2192 Components. Leave system assets in "
                       "place."));
    EXPECT_EQ(
        ScanReviewSection::guidance(Kind::logs).advice,
        QStringLiteral("Quit VS Code first. Keep recent logs if you\u2019re troubleshooting a problem."));
}

TEST(ScanReviewSection, InspectOpensTheFolderInTheExplorersListOnlyForTheScanOnScreen) {
    ReviewHome home;
    std::vector<ScanRecommendation> list = found();
    // The fifth row, at index 4, belongs to scan 6 while scan 7 is on screen.
    list.push_back(
        recommendation(99, Kind::rustDebug, "/home/ana/old/target/debug", 10, false, {}, shownScan - 1));
    home.show(list);
    // The starting page and mode both differ from what a successful Inspect sets, so doing nothing
    // and doing the whole job can be told apart.
    home.app->setPage(Page::cleanup);
    home.explorer().setMode(ExplorerModelInterface::Mode::treemap);
    ScanReviewSection section(*home.app);
    section.setExpanded(true);
    ASSERT_EQ(section.rows().size(), 5u);

    // Another scan's folder: nothing at all.
    QTest::mouseClick(section.rows()[4].inspect, Qt::LeftButton);
    // Navigation can arrive after the click has returned, so pending events run before the test
    // concludes that none was asked for.
    QCoreApplication::processEvents();
    EXPECT_TRUE(home.explorer().navigations.empty());
    EXPECT_EQ(home.app->page(), Page::cleanup);
    EXPECT_EQ(home.explorer().mode(), ExplorerModelInterface::Mode::treemap);

    QTest::mouseClick(section.rows()[1].inspect, Qt::LeftButton);
    EXPECT_EQ(home.explorer().mode(), ExplorerModelInterface::Mode::list);
    EXPECT_EQ(home.app->page(), Page::explorer);
    // Mode and page have changed by the time the click returns, but the navigation may come later
    // and is waited for.
    ASSERT_TRUE(test::eventually([&] { return !home.explorer().navigations.empty(); }));
    ASSERT_EQ(home.explorer().navigations.size(), 1u);
    const test::RecordingExplorerModel::Navigation& navigation = home.explorer().navigations[0];
    // The target is the recommendation's id, 12 for the row at index 1, not its path.
    EXPECT_EQ(navigation.target, 12);
    EXPECT_TRUE(navigation.recordHistory);
    EXPECT_FALSE(navigation.select);
    EXPECT_EQ(navigation.pageLimit, 1000);

    // With no scan on screen, nothing either.
    home.app->setSession(std::nullopt);
    // Called directly, without a row to click. The folder carries scan 7, but there is no session
    // to match it, so the count stays at the one navigation from before.
    section.inspect(found()[0]);
    QCoreApplication::processEvents();
    EXPECT_EQ(home.explorer().navigations.size(), 1u);
}

TEST(ScanReviewSection, TheSectionStartsClosedWhenTheListComesBackAndThePageShowsItOnlyWithFolders) {
    ReviewHome home;
    // The view takes a reference to the page's model, so the model has to exist first.
    home.makeSmart();
    SmartCleanupView view(*home.app, *home.smart, {}, home.desktop);
    // The view itself is not shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the section would appear if the view did.
    EXPECT_FALSE(view.scanReview().isVisibleTo(&view)) << "no recommendations, no section";
    home.show(found());
    EXPECT_TRUE(view.scanReview().isVisibleTo(&view));
    // Opened here so that the closed state at the end proves a reset and not just the initial
    // state.
    view.scanReview().setExpanded(true);
    // Another scan empties the list at once; its folders come later.
    home.app->setSession(test::storedScan(shownScan + 1));
    home.app->setRecommendations({});
    EXPECT_FALSE(view.scanReview().isVisibleTo(&view));
    // These folders still carry scan 7 while scan 8 is on screen. The section lists them all the
    // same.
    home.app->setRecommendations(found());
    EXPECT_TRUE(view.scanReview().isVisibleTo(&view));
    EXPECT_FALSE(view.scanReview().isExpanded());
    EXPECT_TRUE(view.scanReview().rows().empty());
}

// Takes six pictures: closed, open and narrow, in light and in dark.
TEST(ScanReviewSection, Pictures) {
    for (bool dark : {false, true}) {
        ReviewHome home;
        if (dark)
            home.scope.desktop.dark();
        // Set before the section is built, so that opening it cannot leave a picture partway
        // through an animation.
        home.scope.desktop.reduceMotion(true);
        home.show(found());
        ScanReviewSection section(*home.app);
        section.show();
        // As tall as it needs at `width`, once the rows' layout has settled.
        auto fit = [&](int width) {
            // Resizing can itself cause new layout requests, so one pass may not be enough. The
            // step repeats until the height matches what the width asks for and the layout fills
            // that height.
            EXPECT_TRUE(test::eventually([&] {
                // The posted layout requests first.
                QCoreApplication::processEvents();
                section.resize(width, section.heightForWidth(width));
                QCoreApplication::processEvents();
                return section.height() == section.heightForWidth(width) &&
                       section.layout()->geometry().height() == section.height();
            }));
        };
        QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        fit(860);
        test::Pictures::grab(section, QStringLiteral("scan-review-closed") + suffix);
        section.setExpanded(true);
        fit(860);
        test::Pictures::grab(section, QStringLiteral("scan-review-open") + suffix);
        // Narrow: the advice wraps, the path gives up its middle.
        fit(520);
        test::Pictures::grab(section, QStringLiteral("scan-review-narrow") + suffix);
    }
}

} // namespace
} // namespace brevanto
