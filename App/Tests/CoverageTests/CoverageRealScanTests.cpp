// The inspector and the panel over a real scan stored in a real index: a tree with a
// folder the scan may not enter, scanned by a child that gives up the rights which
// bypass permissions (as a user would run it), then shown through the application
// model's own loading.

#include "Coverage/CoverageView.h"
#include "Coverage/InvestigationActions.h"
#include "Coverage/SelectablePath.h"
#include "CoverageFixture.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Model/StorageIndexAdapter.h"
#include "ScannerTests/Unprivileged.h"
#include "TestSupport/RealScan.h"
#include "TestSupport/TempTree.h"

#include <QTest>
#include <cerrno>

namespace brevanto {
namespace {

using test::scanInto;

using CoverageRealScan = test::CoverageTest;

TEST_F(CoverageRealScan, AFolderTheScanCouldNotEnter) {
    test::TempTree tree;
    std::string data = tree.makeDirectory("data");
    tree.writeFile("data/notes.txt", std::string(40'000, 'n'));
    tree.writeFile("data/open/photo.jpg", std::string(250'000, 'p'));
    std::string locked = test::makeRefusingFolder(tree, "data/locked");
    tree.writeFile("data/locked/secret.bin", std::string(120'000, 's'));

    std::optional<std::string> scanned =
        test::runUnprivileged([&] { return scanInto(data, tree.path("index.sqlite")); });
    if (!scanned)
        GTEST_SKIP() << "the rights that bypass permissions cannot be given up here";
    ASSERT_TRUE(std::all_of(scanned->begin(), scanned->end(), ::isdigit)) << *scanned;
    int64_t scanID = std::stoll(*scanned);

    StorageIndexAdapter::Opener opener(*fixture.work);
    auto opened = test::await(opener.open(RawPath(tree.path("index.sqlite"))));
    ASSERT_TRUE(opened.has_value());
    model->setIndex(*opened);
    model->setSelection(ScanTarget::folder(RawPath(data)));
    ASSERT_TRUE(test::settle(model->show(scanID)));
    ASSERT_TRUE(model->coverage());
    ASSERT_TRUE(test::settle(model->overview().task()));

    CoverageView view(*model);
    view.resize(340, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    test::Pictures::grab(view, "coverage-real-scan");
    auto counts = view.section(CoverageView::Section::coverage)->findChildren<StatRow*>();
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts[0]->label(), "Permission denied");
    EXPECT_EQ(counts[0]->value(), "1");
    QWidget* notMeasured = view.section(CoverageView::Section::notMeasured);
    ASSERT_NE(notMeasured, nullptr);
    auto paths = notMeasured->findChildren<SelectablePath*>();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths[0]->path().toStdString(), locked);
    EXPECT_EQ(notMeasured->findChildren<WrappedText*>()[0]->text(), "Permission denied") << "the reason once";
    EXPECT_NE(view.section(CoverageView::Section::access), nullptr);

    // The panel lists the folder; here, with the rights the scan gave up, it can be
    // measured again.
    InvestigationActions panel(*model);
    panel.resize(520, 240);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(panel.rows().size(), 1u);
    ASSERT_NE(panel.rows()[0].retry, nullptr);
    EXPECT_TRUE(panel.rows()[0].retry->isEnabled());
    EXPECT_EQ(panel.rows()[0].status->text(), "Access denied \u00B7 size unknown");
    test::Pictures::grab(panel, "investigation-real-scan");
    panel.rows()[0].retry->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.retry(); }, 30'000));
    EXPECT_TRUE(panel.rows()[0].status->text().startsWith("Retry measured "))
        << panel.rows()[0].status->text().toStdString();
    QCoreApplication::processEvents();
    test::Pictures::grab(panel, "investigation-real-scan-retried");
}

} // namespace
} // namespace brevanto
