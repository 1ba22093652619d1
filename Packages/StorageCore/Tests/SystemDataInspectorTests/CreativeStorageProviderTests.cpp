/*
 * Checks the provider that reports the folders of creative applications and of Steam from a fixed
 * table per platform. A FakeHome says which folders exist and how large they are; inspect turns
 * the table rows whose folder exists into resources, and explain and previewRecovery work on
 * those. Sizes are reported but no recoverable estimate is made, because generated and original
 * media can share a folder. One test pins the tables themselves, so adding or moving a row means
 * changing it too.
 */
#include "ProviderFakes.h"
#include "SystemDataInspector/CreativeStorageProvider.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brevanto {

namespace {

using test::FakeHome;
using Item = CreativeStorageProvider::Item;

// Adobe's applications are named only where they exist.
const std::vector<std::string> creativeNotes{
    "Proxy media, optimized media and original assets are never assumed disposable; manage them inside the "
    "application.",
#ifdef __linux__
    "No creative cache is preselected; DaVinci Resolve and Steam rebuild their caches only when they next "
    "need them.",
#else
    "No creative cache is preselected; Adobe apps rebuild caches only when they next open a project.",
#endif
};

} // namespace

TEST(CreativeStorageProvider, TheFoldersOfEachPlatform) {
    std::vector<std::string> darwin;
    // Rows are compared in order as well as by path, because the report follows the table: the
    // test below finds the media cache at index 0 and its parent folder at index 1.
    for (const Item& item : CreativeStorageProvider::darwinItems()) {
        darwin.emplace_back(item.relativePath);
        // Every macOS row must be marked for review only, so a new row without that mark fails
        // here.
        EXPECT_TRUE(item.reviewOnly);
    }
    EXPECT_EQ(darwin, (std::vector<std::string>{
                          "Library/Application Support/Adobe/Common/Media Cache Files",
                          "Library/Application Support/Adobe/Common/Media Cache",
                          "Library/Application Support/Adobe/Common",
                          "Library/Application Support/Blackmagic Design",
                          "Library/Application Support/Blackmagic Design/DaVinci Resolve",
                          "Library/Application Support/ProApps",
                          "Movies/Final Cut Pro",
                          "Library/Application Support/Logic",
                          "Library/Application Support/Steam/steamapps",
                      }));
    std::vector<std::string> linux;
    for (const Item& item : CreativeStorageProvider::linuxItems())
        linux.push_back(std::string(item.title) + " " + std::string(item.relativePath));
    EXPECT_EQ(linux, (std::vector<std::string>{"DaVinci Resolve data .local/share/DaVinciResolve",
                                               "Steam library .local/share/Steam/steamapps"}));
    // Comparing data pointers shows that the platform's table is the Linux table itself, not an
    // equal copy.
    EXPECT_EQ(CreativeStorageProvider::platformItems().data(), CreativeStorageProvider::linuxItems().data());
}

TEST(CreativeStorageProvider, NestedAdobeFoldersEachReported) {
    FakeHome home;
    home.folder("Library/Application Support/Adobe/Common");
    home.folder("Library/Application Support/Adobe/Common/Media Cache Files");
    // The outer folder contains the inner one. Both keep their measured size, 9'000 and 7'000,
    // with nothing subtracted, so adding the two would count the inner folder twice.
    home.size("Library/Application Support/Adobe/Common", 9'000);
    home.size("Library/Application Support/Adobe/Common/Media Cache Files", 7'000);
    // The macOS table is passed explicitly, so the test does not depend on the platform's default
    // table.
    CreativeStorageProvider provider(home.environment(), CreativeStorageProvider::darwinItems());
    EXPECT_EQ(provider.identifier(), "creative");
    EXPECT_EQ(provider.title(), "Creative applications");
    EXPECT_EQ(provider.detect(), ProviderAvailability::available());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(report.providerID, "creative");
    EXPECT_EQ(report.title, "Creative applications");
    EXPECT_EQ(report.availability, ProviderAvailability::available());
    // The notes follow the platform of the build, not the table: a Linux build expects its own
    // wording even with the macOS rows.
    EXPECT_EQ(report.notes, creativeNotes);
    ASSERT_EQ(report.resources.size(), 2u);

    const ManagedStorageResource& inner = report.resources[0];
    // The identifier uses the path from the table, relative to the home folder, while the path
    // field is absolute. The browser provider puts the absolute path in its identifiers.
    EXPECT_EQ(inner.id, "creative:Library/Application Support/Adobe/Common/Media Cache Files");
    EXPECT_EQ(inner.providerID, "creative");
    EXPECT_EQ(inner.title, "Adobe media cache");
    EXPECT_EQ(inner.resourceType, "creativeData");
    EXPECT_EQ(inner.path, home.at("Library/Application Support/Adobe/Common/Media Cache Files"));
    EXPECT_EQ(inner.reportedSize, 7'000);
    // Known size, empty estimate: 7'000 bytes measured are not a promise that they can be
    // recovered. Use is left empty too, meaning unknown rather than false.
    EXPECT_EQ(inner.estimatedRecoverableSize, std::nullopt);
    EXPECT_EQ(inner.isInUse, std::nullopt);
    EXPECT_EQ(inner.isShared, false);
    EXPECT_EQ(inner.supportedManagementAction,
              "Clear caches inside the Adobe app or review rule adobe-media-cache");
    EXPECT_FALSE(inner.canExecute);
    const ManagedStorageResource& outer = report.resources[1];
    EXPECT_EQ(outer.title, "Adobe Premiere/After Effects user caches");
    EXPECT_EQ(outer.reportedSize, 9'000);
    // The parent folder mixes settings and presets with caches and is marked shared; the pure
    // cache folder inside it is not.
    EXPECT_EQ(outer.isShared, true);
    EXPECT_EQ(outer.removalConsequences,
              "Shared settings, presets and caches; settings and presets can be lost.");

    // The empty value in the explanation is unknown, where the browser provider gives a definite
    // true for its caches.
    EXPECT_EQ(provider.explain(outer), (StorageExplanation{outer.id,
                                                           "Creative application storage measured "
                                                           "from the scan index.",
                                                           outer.removalConsequences, std::nullopt, false}));
    auto plan = provider.previewRecovery(report.resources);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->estimatedRecoverableBytes, std::nullopt) << "measured folders carry no estimate either";
    // The plan keeps the selected resources in the order given, including those without an
    // estimate.
    EXPECT_EQ(plan->resourceIDs, (std::vector<std::string>{inner.id, outer.id}));
    EXPECT_EQ(plan->steps,
              (std::vector<std::string>{"Use each application's own cache management and project cleanup."}));
    EXPECT_EQ(plan->notes, (std::vector<std::string>{
                               "Review only: generated and original media can live in the same folder."}));
    EXPECT_FALSE(plan->canExecute);
}

TEST(CreativeStorageProvider, NothingThereAndAFolderNamedTwice) {
    FakeHome home;
    // With no table passed, the platform's own is used. A home without any of its folders is a
    // successful report marked as not installed, and the notes are still there.
    CreativeStorageProvider provider(home.environment());
    EXPECT_EQ(provider.detect(), ProviderAvailability::notInstalled());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(report.availability, ProviderAvailability::notInstalled());
    EXPECT_TRUE(report.resources.empty());
    EXPECT_EQ(report.notes, creativeNotes);

    // Linux's Steam folder; one path named by two rows is reported once.
    home.folder(".local/share/Steam/steamapps");
    // The doubled slash makes the second path a different string for the same folder, so comparing
    // the raw text would report it twice. The first row wins, which is why the title must be
    // "Steam" and not "Steam again".
    const Item twice[] = {{"Steam", ".local/share/Steam/steamapps", "Games.", "Steam"},
                          {"Steam again", ".local/share/Steam//steamapps", "Games.", "Steam"}};
    ProviderStorageReport once = CreativeStorageProvider(home.environment(), twice).inspect().value();
    ASSERT_EQ(once.resources.size(), 1u);
    EXPECT_EQ(once.resources[0].title, "Steam");
    // The same home read through the platform's table: the identifier and the advice now come from
    // its Steam row, not from the two rows above.
    ProviderStorageReport steam = CreativeStorageProvider(home.environment()).inspect().value();
    ASSERT_EQ(steam.resources.size(), 1u);
    EXPECT_EQ(steam.resources[0].id, "creative:.local/share/Steam/steamapps");
    EXPECT_EQ(steam.resources[0].supportedManagementAction, "Uninstall games from Steam");
}

} // namespace brevanto
