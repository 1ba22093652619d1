// The Cleanup page over its model in a temporary home: the states it draws before,
// during and after a look, the look it starts by itself once, its toolbar, the safe-mode
// banner following the setting, its way to Settings and to the cleanup history; its
// pictures, light and dark; and, in what a 900 × 600 window leaves it, nothing cut.

#include "CleanupPageFixture.h"
#include "Design/Banner.h"
#include "Design/ElidedLine.h"
#include "Design/PlainButton.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Overview/ActivitySpinner.h"
#include "SmartCleanup/ScanReviewSection.h"
#include "SmartCleanup/ScheduleFooter.h"
#include "SmartCleanup/SmartCleanupView.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <algorithm>
#include <set>

namespace brevanto {
namespace {

struct PageView : test::CleanupPageFixture {
    int settingsOpened = 0;
    QWidget toolbar;
    std::unique_ptr<SmartCleanupView> view;

    SmartCleanupView& makeView(bool safeMode = false) {
        SmartCleanupModel& smart = makeSmart(safeMode);
        view = std::make_unique<SmartCleanupView>(
            *app, smart, [this] { ++settingsOpened; }, desktop);
        view->addToolbarItems(&toolbar);
        view->resize(1100, 760);
        return *view;
    }
    ~PageView() { view.reset(); }
};

TEST(SmartCleanupView, TheFirstShowingLooksAndASecondOnlyReadsTheFreeSpace) {
    PageView page;
    page.pipFiles(3);
    int reads = 0;
    page.services.readFreeSpace = [&](const RawPath& path) {
        ++reads;
        return FreeSpace::read(path);
    };
    SmartCleanupView& view = page.makeView();
    EXPECT_EQ(view.notDetectedText(), QStringLiteral("Nothing has been looked at yet."));
    EXPECT_TRUE(view.lookNowButton().isVisibleTo(&view));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Cleanup"));

    view.show();
    ASSERT_TRUE(page.smart->isDetecting()) << "shown with nothing looked at, it looks";
    EXPECT_EQ(
        view.notDetectedText(),
        QStringLiteral("Looking in caches, logs, developer folders, Downloads and model folders\u2026"));
    EXPECT_FALSE(view.lookNowButton().isVisibleTo(&view));
    EXPECT_FALSE(view.lookAgainButton()->isEnabled());
    EXPECT_TRUE(view.toolbarSpinner()->isVisibleTo(&page.toolbar));
    ASSERT_TRUE(test::eventually([&] { return !page.smart->isDetecting(); }));
    EXPECT_TRUE(view.notDetectedText().isEmpty());
    EXPECT_TRUE(view.lookAgainButton()->isEnabled());
    EXPECT_FALSE(view.toolbarSpinner()->isVisibleTo(&page.toolbar));
    EXPECT_TRUE(view.group(true).isVisibleTo(&view));
    EXPECT_EQ(view.group(true).rows().size(), 1u);
    EXPECT_EQ(view.group(false).statusText(), QStringLiteral("Nothing found."));
    const std::optional<Date> first = page.smart->detectedAt();

    // A second page over the same model: no look, the free space read again.
    QSignalSpy looking(page.smart.get(), &SmartCleanupModel::isDetectingChanged);
    const int readsBefore = reads;
    SmartCleanupView again(*page.app, *page.smart, {}, page.desktop);
    again.show();
    ASSERT_TRUE(test::eventually([&] { return reads > readsBefore; }));
    EXPECT_EQ(looking.count(), 0);
    EXPECT_EQ(page.smart->detectedAt(), first);
}

TEST(SmartCleanupView, LookNowAndLookAgainLookAndAnEmptyGroupReadsLookingMeanwhile) {
    PageView page;
    SmartCleanupView& view = page.makeView();
    QTest::mouseClick(&view.lookNowButton(), Qt::LeftButton);
    ASSERT_TRUE(page.smart->isDetecting());
    ASSERT_TRUE(test::eventually([&] { return !page.smart->isDetecting(); }));
    ASSERT_TRUE(page.smart->detectedAt());
    EXPECT_EQ(view.group(false).statusText(), QStringLiteral("Nothing found."));

    const Date first = *page.smart->detectedAt();
    page.clock->advance(60);
    view.lookAgainButton()->click();
    ASSERT_TRUE(page.smart->isDetecting());
    EXPECT_EQ(view.group(false).statusText(), QStringLiteral("Looking\u2026"));
    EXPECT_FALSE(view.lookAgainButton()->isEnabled());
    ASSERT_TRUE(test::eventually([&] { return !page.smart->isDetecting(); }));
    EXPECT_GT(page.smart->detectedAt()->secondsSince1970, first.secondsSince1970);
    EXPECT_EQ(view.group(false).statusText(), QStringLiteral("Nothing found."));
}

TEST(SmartCleanupView, TheSafeModeBannerFollowsTheSettingAndOpensSettings) {
    PageView page;
    SmartCleanupView& view = page.makeView(/*safeMode=*/true);
    ASSERT_TRUE(view.safeModeBanner().isVisibleTo(&view));
    ASSERT_NE(view.safeModeBanner().actionButton(), nullptr);
    EXPECT_EQ(view.safeModeBanner().actionButton()->text(), QStringLiteral("Open Settings\u2026"));
    const SettingsTab tab = page.app->settingsTab();
    QTest::mouseClick(view.safeModeBanner().actionButton(), Qt::LeftButton);
    EXPECT_EQ(page.settingsOpened, 1);
    EXPECT_EQ(page.app->settingsTab(), tab) << "the page chooses no tab";

    page.smart->cleanup().setEnabled(true);
    EXPECT_FALSE(view.safeModeBanner().isVisibleTo(&view));
    page.smart->cleanup().setEnabled(false);
    EXPECT_TRUE(view.safeModeBanner().isVisibleTo(&view));
}

TEST(SmartCleanupView, HistoryAndRestoreShowsTheHistoryAndTheStagedItemsComeFirst) {
    PageView page;
    SmartCleanupView& view = page.makeView();
    EXPECT_FALSE(view.staged().isVisibleTo(&view));
    page.smart->stage({{RawPath(page.file("Downloads/big.iso")), 4'096}});
    EXPECT_TRUE(view.staged().isVisibleTo(&view));
    EXPECT_FALSE(view.notDetectedText().isEmpty()) << "beside the card of nothing looked at";
    page.smart->unstage(RawPath(page.homePath("Downloads/big.iso")));
    EXPECT_FALSE(view.staged().isVisibleTo(&view));

    ASSERT_NE(page.app->page(), Page::history);
    QTest::mouseClick(&view.historyButton(), Qt::LeftButton);
    EXPECT_EQ(page.app->page(), Page::history);
}

TEST(SmartCleanupView, TheScheduleCardFollowsTheSettingOnThePageAndOpensSettings) {
    PageView page;
    SmartCleanupView& view = page.makeView();
    ASSERT_TRUE(view.schedule().isVisibleTo(&view));
    EXPECT_EQ(view.schedule().titleText(), QStringLiteral("Automatic cleanup is off"));
    // As the settings window's switch does, with the page on screen.
    page.smart->setScheduleEnabled(true);
    EXPECT_EQ(view.schedule().titleText(), QStringLiteral("Automatic cleanup: weekly, next soon"));
    const SettingsTab tab = page.app->settingsTab();
    QTest::mouseClick(&view.schedule().settingsButton(), Qt::LeftButton);
    EXPECT_EQ(page.settingsOpened, 1);
    EXPECT_EQ(page.app->settingsTab(), tab) << "the card chooses no tab";
}

/// What a scan of the home (scan 3) found worth a look: a Rust debug build it could not
/// read whole.
ScanRecommendation partialRustBuild(const PageView& page) {
    return {.scanID = 3,
            .id = 40,
            .path = RawPath(page.homePath("code/engine/target/debug")),
            .kind = ScanRecommendation::Kind::rustDebug,
            .bytes = 1'900'000'000,
            .partial = true};
}

TEST(SmartCleanupView, Pictures) {
    for (bool dark : {false, true}) {
        PageView page;
        if (dark)
            page.scope.desktop.dark();
        page.scope.desktop.reduceMotion(true);
        page.pipFiles(4, std::string(30'000, 'x'));
        page.aged(".cache/thumbnails/normal/a.png", 2, std::string(9'000, 'p'));
        page.partialProject();
        SmartCleanupView& view = page.makeView(/*safeMode=*/true);
        page.app->setSession(test::storedScan(3));
        page.app->setRecommendations(
            {partialRustBuild(page), ScanRecommendation{.scanID = 3,
                                                        .id = 41,
                                                        .path = RawPath(page.homePath(".vscode/extensions")),
                                                        .kind = ScanRecommendation::Kind::extensions,
                                                        .bytes = 640'000'000,
                                                        .versions = {{"ms-python.python", 3, 210'000'000}}}});
        page.smart->setScheduleEnabled(true);
        page.smart->stage({{RawPath(page.file("Downloads/installer-\xFF.iso")), 2'500'000'000},
                           {RawPath(page.file("Downloads/old-notes.txt")), std::nullopt}});
        QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        test::Pictures::grab(view, QStringLiteral("cleanup-before") + suffix);
        ASSERT_TRUE(page.detected());
        if (RuleRow* pip = test::CleanupPageFixture::row(view.group(true), "pip-cache"))
            pip->setExpanded(true);
        if (RuleRow* modules = test::CleanupPageFixture::row(view.group(false), "node-modules"))
            modules->setExpanded(true);
        view.scanReview().setExpanded(true);
        // The scrolled column lays itself out again on a posted request, the open scan
        // review's card once its rows are in, as on screen.
        view.resize(1100, 1900);
        view.show();
        QCoreApplication::processEvents();
        ScanReviewSection& review = view.scanReview();
        EXPECT_TRUE(
            test::eventually([&] { return review.height() >= review.heightForWidth(review.width()); }));
        test::Pictures::grab(view, QStringLiteral("cleanup-results") + suffix);
        page.toolbar.resize(page.toolbar.sizeHint());
        test::Pictures::grab(page.toolbar, QStringLiteral("cleanup-toolbar") + suffix);
    }
}

/// The scroll area whose content holds `widget`; null outside one.
QScrollArea* scrollAreaOf(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
    return nullptr;
}

/// Every shown text of the page whole: each word on a line of its own text, no line
/// elided, as tall as its lines need, and inside the width of the column it scrolls in.
/// Returns the texts it looked at.
std::set<QString> expectNoTextCut(SmartCleanupView& view) {
    std::set<QString> looked;
    for (WrappedText* text : view.findChildren<WrappedText*>()) {
        if (!text->isVisibleTo(&view) || text->text().isEmpty())
            continue;
        SCOPED_TRACE(text->text().toStdString());
        looked.insert(text->text());
        const std::vector<WrappedText::Line> lines = text->lines();
        QStringList shown;
        for (const WrappedText::Line& line : lines) {
            shown << line.text;
            EXPECT_LE(line.width, text->width() + 0.5);
        }
        if (!text->text().contains(QChar(0x2026))) {
            EXPECT_FALSE(shown.join(QLatin1Char(' ')).contains(QChar(0x2026))) << "elided";
        }
        for (const QString& word :
             text->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            EXPECT_TRUE(std::ranges::any_of(shown, [&](const QString& line) { return line.contains(word); }))
                << "broken: " << word.toStdString();
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        if (QScrollArea* area = scrollAreaOf(text)) {
            const QRect at(text->mapTo(area->viewport(), QPoint(0, 0)), text->size());
            EXPECT_GE(at.left(), 0);
            EXPECT_LE(at.right(), area->viewport()->width() - 1) << "past the column's edge";
        }
    }
    return looked;
}

/// Every shown button of the page scrolled to lies wholly inside what its column shows,
/// and a button with a label has the width the label needs.
void expectEveryButtonReachable(SmartCleanupView& view) {
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&view))
            continue;
        SCOPED_TRACE(
            button->metaObject()->className() + std::string(" ") +
            (button->accessibleName().isEmpty() ? button->text() : button->accessibleName()).toStdString());
        EXPECT_GT(button->width(), 0);
        EXPECT_GT(button->height(), 0);
        if (qobject_cast<PlainButton*>(button) || qobject_cast<StyledButton*>(button) ||
            qobject_cast<CheckBox*>(button)) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << "its label squeezed";
        }
        QScrollArea* area = scrollAreaOf(button);
        ASSERT_NE(area, nullptr);
        area->ensureWidgetVisible(button, 0, 0);
        const QRect at(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(area->viewport()->rect().contains(at))
            << "at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        const QRect inView(button->mapTo(&view, QPoint(0, 0)), button->size());
        EXPECT_TRUE(view.rect().contains(inView));
    }
    for (QScrollArea* area : view.findChildren<QScrollArea*>())
        area->ensureVisible(0, 0);
}

// The page with findings open, items added, the scan's folders and the schedule footer,
// as a 900 × 600 window leaves it, light and then dark while it is open: nothing is cut,
// every button can be scrolled to whole, and a path shortened to fit keeps its name.
TEST(SmartCleanupView, At900By600NothingIsCutLightOrDarkAndAShortPathKeepsItsName) {
    PageView page;
    page.pipFiles(3, std::string(30'000, 'x'));
    page.partialProject();
    SmartCleanupView& view = page.makeView(/*safeMode=*/true);
    page.app->setSession(test::storedScan(3));
    page.app->setRecommendations({partialRustBuild(page)});
    page.smart->setScheduleEnabled(true);
    page.smart->stage({{RawPath(page.file("Downloads/installer-2024.iso")), 2'500'000'000},
                       {RawPath(page.file("Downloads/old-notes.txt")), std::nullopt}});
    // What a 900 × 600 window leaves the page: the sidebar at its ideal 250 and its
    // divider, the window's toolbar above.
    view.resize(900 - 250 - 1, 600 - 52);
    ASSERT_TRUE(page.detected());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    RuleRow* pip = test::CleanupPageFixture::row(view.group(true), "pip-cache");
    RuleRow* modules = test::CleanupPageFixture::row(view.group(false), "node-modules");
    ASSERT_NE(pip, nullptr);
    ASSERT_NE(modules, nullptr);
    pip->setExpanded(true);
    modules->setExpanded(true);
    view.scanReview().setExpanded(true);
    ASSERT_TRUE(view.schedule().isVisibleTo(&view));
    ASSERT_FALSE(view.schedule().detailText().isEmpty());

    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? page.scope.desktop.dark() : page.scope.desktop.light();
        QCoreApplication::processEvents();
        // The scrolled column lays itself out again on posted requests, one more for each
        // text that wraps anew, as on screen: wait until every text has its height.
        test::eventually([&] {
            const QList<WrappedText*> texts = view.findChildren<WrappedText*>();
            return std::ranges::all_of(texts, [&](WrappedText* text) {
                return !text->isVisibleTo(&view) || text->height() >= text->heightForWidth(text->width());
            });
        });
        const QImage picture = test::Pictures::grab(
            view, QStringLiteral("cleanup-900-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
        // And the whole of the scrolled column, for a person to read.
        if (QScrollArea* main = scrollAreaOf(&view.schedule()))
            test::Pictures::grab(*main->widget(),
                                 QStringLiteral("cleanup-900-column-") +
                                     (dark ? QStringLiteral("dark") : QStringLiteral("light")));
        EXPECT_TRUE(test::near(test::pixel(picture, 3, 3), Theme::canvas.resolve(dark), 3)) << "the canvas";
        EXPECT_TRUE(test::near(test::pixel(picture, view.width() - SmartCleanupView::sideWidth + 4, 3),
                               Theme::sidebar.resolve(dark), 3))
            << "the side column";

        const std::set<QString> looked = expectNoTextCut(view);
        for (const QString& text : {view.schedule().titleText(), view.schedule().detailText(),
                                    GroupSection::explanation(CleanupRule::Group::safeToClear),
                                    GroupSection::explanation(CleanupRule::Group::worthALook),
                                    view.safeModeBanner().textView()->text()})
            EXPECT_TRUE(looked.contains(text)) << text.toStdString();
        expectEveryButtonReachable(view);

        // Each path as drawn ends with the whole name above it; those of the findings, the
        // narrowest lines of the page, are shortened to do so.
        struct Shown {
            QString name, nameShown, path, pathShown;
            bool finding;
        };
        std::vector<Shown> shown;
        for (RuleRow* rule : {pip, modules})
            for (FindingRow* finding : rule->findingRows()) {
                const QList<ElidedLine*> lines = finding->findChildren<ElidedLine*>();
                auto line = [&](const QString& text) {
                    auto found = std::ranges::find(lines, text, &ElidedLine::text);
                    return found == lines.end() ? QString() : (*found)->shownText();
                };
                shown.push_back({finding->nameText(), line(finding->nameText()), finding->pathText(),
                                 line(finding->pathText()), true});
            }
        for (const StagedSection::Row& row : view.staged().rows())
            shown.push_back({row.name->text(), row.name->shownText(), row.pathLine->text(),
                             row.pathLine->shownText(), false});
        ASSERT_EQ(shown.size(), 3u + 1u + 2u) << "three pip files, the modules folder and two added";
        for (const Shown& item : shown) {
            SCOPED_TRACE(item.path.toStdString());
            EXPECT_EQ(item.nameShown, item.name) << "the name whole";
            EXPECT_TRUE(item.pathShown.endsWith(QLatin1Char('/') + item.name))
                << item.pathShown.toStdString();
            if (item.finding) {
                EXPECT_TRUE(item.pathShown.contains(QChar(0x2026))) << item.pathShown.toStdString();
            }
        }
    }
}

} // namespace
} // namespace brevanto
