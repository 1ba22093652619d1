// The app-managed storage sheet: a section per provider report with its availability,
// its resources' sizes, paths, consequences and guidance, and its notes; the placeholder
// before the first reports.

#include "Design/EmptyState.h"
#include "Design/WrappedText.h"
#include "SheetFixture.h"
#include "StorageDomain/Sentence.h"
#include "SystemData/ProviderReportsSheet.h"

namespace brevanto {
namespace {

using ProviderReportsSheetTest = test::SheetTest;

// Builds a resource whose title and consequence text are fixed by the helper, so a test varies
// only sizes, path and guidance. The id "images" gives the title "Resource images", which the
// expected rows below rely on.
ManagedStorageResource resource(std::string id, std::optional<std::int64_t> reported,
                                std::optional<std::int64_t> recoverable, const char* path = nullptr,
                                std::optional<std::string> guidance = std::nullopt) {
    ManagedStorageResource r;
    r.id = id;
    r.title = "Resource " + id;
    r.reportedSize = reported;
    r.estimatedRecoverableSize = recoverable;
    // A null path leaves the field at its default, and the expected row then has no path segment,
    // as with "volumes".
    if (path)
        r.path = RawPath(path);
    r.removalConsequences = "It is downloaded again when needed.";
    r.supportedManagementAction = std::move(guidance);
    return r;
}

ProviderStorageReport provider(std::string title, ProviderAvailability availability,
                               std::vector<ManagedStorageResource> resources,
                               std::vector<std::string> notes = {}) {
    ProviderStorageReport r;
    // The id is copied from the title before the next line moves the string away; swapping the two
    // would read a moved-from string.
    r.providerID = title;
    r.title = std::move(title);
    r.availability = std::move(availability);
    r.resources = std::move(resources);
    r.notes = std::move(notes);
    return r;
}

// Pins the whole row list, so order and count matter as well as text: heading, then resources,
// then notes. A report without resources gets "Nothing found." whatever its availability, and its
// notes still follow, as npm shows.
TEST(ProviderReportsContent, SectionsPerReport) {
    // The four Docker resources cover the size cases. A recoverable estimate wins over the
    // reported size (8 GB reported, 3 GB recoverable: "up to 3.00 GB"); without one the reported
    // size stands alone (500 MB); with neither it is "Unknown". An estimate of zero still counts
    // as an estimate, so "zero" reads "up to 0 bytes" and not 10 bytes.
    const std::vector<ProviderStorageReport> reports{
        provider("Docker", ProviderAvailability::available("24.0.7"),
                 {resource("images", 8'000'000'000, 3'000'000'000, "/var/lib/docker", "docker image prune"),
                  resource("volumes", 500'000'000, std::nullopt),
                  resource("cache", std::nullopt, std::nullopt), resource("zero", 10, 0)},
                 {"Sizes as docker system df reports them."}),
        provider("Ollama", ProviderAvailability::available(), {}),
        provider("npm", ProviderAvailability::notInstalled(), {}, {"No npm cache was found."}),
        provider("Xcode", ProviderAvailability::unsupported("not on Linux"), {}),
        provider("pip", ProviderAvailability::blocked("timed out"), {}),
    };
    const QString gone = QStringLiteral(" | It is downloaded again when needed.");
    // The version is expected in the form Sentence::value gives it, so the heading has to format
    // it the same way.
    EXPECT_EQ(test::shownRows(ProviderReportsSheet::content(reports, ByteUnitStyle::decimal)),
              (QStringList{
                  QString::fromStdString("# [Docker] Available (" + Sentence::value("24.0.7") + ")"),
                  QStringLiteral("Resource images [up to 3.00 GB] | /var/lib/docker") + gone +
                      QStringLiteral(" | Guidance: docker image prune"),
                  QStringLiteral("Resource volumes [500 MB]") + gone,
                  QStringLiteral("Resource cache [Unknown]") + gone,
                  QStringLiteral("Resource zero [up to 0 bytes]") + gone,
                  QStringLiteral("Sizes as docker system df reports them."),
                  QStringLiteral("# [Ollama] Available"),
                  QStringLiteral("Nothing found."),
                  QStringLiteral("# [npm] Not installed"),
                  QStringLiteral("Nothing found."),
                  QStringLiteral("No npm cache was found."),
                  QStringLiteral("# [Xcode] Unsupported: not on Linux"),
                  QStringLiteral("Nothing found."),
                  QStringLiteral("# [pip] Blocked: timed out"),
                  QStringLiteral("Nothing found."),
              }));
    // Binary units divide by 1024, so 2,048 bytes make 2.00 KiB; with no recoverable estimate
    // there is no "up to".
    EXPECT_EQ(ProviderReportsSheet::sizeText(resource("x", 2'048, std::nullopt), ByteUnitStyle::binary),
              QStringLiteral("2.00 KiB"));
}

TEST_F(ProviderReportsSheetTest, NoReportsYet) {
    ProviderReportsSheet sheet(*model, *systemData);
    sheet.show();
    EXPECT_TRUE(sheet.placeholder()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.placeholder()->titleText()->text(), QStringLiteral("No provider reports yet"));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("App-Managed Storage"));
    // Return alone must dismiss the sheet, even while only the placeholder shows.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
}

// The reports a refresh collected replace the placeholder while the sheet is open.
TEST_F(ProviderReportsSheetTest, ShowsTheReportsARefreshCollected) {
    ProviderReportsSheet sheet(*model, *systemData);
    sheet.show();
    // Assigned after the sheet is shown and before publish, so the reports have to reach a sheet
    // that is already open.
    system->providerReports = {
        provider("Docker", ProviderAvailability::available("24.0.7"),
                 {resource("images", 8'000'000'000, 3'000'000'000, "/var/lib/docker", "docker image prune")}),
        provider("Ollama", ProviderAvailability::notInstalled(), {}, {"No models were found."})};
    publish({});
    // Runs the event loop until the list shows, returning as soon as it does; 30 seconds is only
    // the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.list()->isVisibleTo(&sheet); }, 30'000));
    // The first heading is enough here, since the full row layout is pinned by SectionsPerReport.
    EXPECT_EQ(test::shownRows(*sheet.list()->rows()).front(),
              QString::fromStdString("# [Docker] Available (" + Sentence::value("24.0.7") + ")"));
    test::picture(sheet, QStringLiteral("providers"));
}

} // namespace
} // namespace brevanto
