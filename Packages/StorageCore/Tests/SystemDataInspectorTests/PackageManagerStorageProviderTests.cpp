/*
 * Checks the package manager provider against a home folder held in memory, so the outcome does
 * not depend on which tools the machine has. A test makes folders exist and gives some a size,
 * then takes an environment from the fake home and asks the provider for its report. The
 * environment copies the fake's folders at that moment, so the home has to be filled before the
 * provider is built. Explanations and recovery plans are then asked for resources taken from that
 * report, which ties the three answers together.
 */
#include "ProviderFakes.h"
#include "SystemDataInspector/PackageManagerStorageProvider.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brevanto {

namespace {

using test::FakeHome;
using Tool = PackageManagerStorageProvider::Tool;

// Three notes, the first two split over several literals that the compiler joins; a comma inside
// one of them would turn it into two entries. The same list is expected with a tool present and
// with an empty home, so the notes do not depend on what was found.
const std::vector<std::string> packageNotes{
    "Custom tool cache locations (set in shell profiles) are not read, because Brevanto never executes shell "
    "startup files.",
    "Installed toolchains, package store data shared by active projects and project sources are never "
    "offered "
    "automatically.",
    "No command here is executed; the listed actions are the tools' own documented commands.",
};

// Passes the Darwin table explicitly, so these expectations hold whatever platform the test is
// built on. A failed inspection makes value() throw, which fails the test instead of passing on an
// empty report.
ProviderStorageReport inspectDarwin(const FakeHome& home) {
    return PackageManagerStorageProvider(home.environment(), PackageManagerStorageProvider::darwinTools())
        .inspect()
        .value();
}

/// Each tool as "name: folder, folder".
std::vector<std::string> rows(std::span<const Tool> tools) {
    std::vector<std::string> out;
    for (const Tool& tool : tools) {
        // Each folder is appended after a space, so two folders read "Cargo: .cargo/registry
        // .cargo/git".
        std::string row = std::string(tool.name) + ":";
        for (std::string_view folder : tool.paths())
            row += " " + std::string(folder);
        // The suffix brings the rebuildable flag into the compared text, so a tool that changes
        // sides fails the table test even when its folders stay the same.
        out.push_back(row + (tool.rebuildable ? "" : " (toolchain)"));
    }
    return out;
}

} // namespace

// Whole lists are compared, so the order of tools and of folders within a tool is fixed too;
// reports list their resources in that order.
TEST(PackageManagerStorageProvider, TheToolsOfEachPlatform) {
    EXPECT_EQ(rows(PackageManagerStorageProvider::darwinTools()),
              (std::vector<std::string>{
                  "Homebrew: Library/Caches/Homebrew",
                  "npm: .npm/_cacache",
                  "Yarn: Library/Caches/Yarn .yarn/berry/cache",
                  "pnpm: .local/share/pnpm/store Library/pnpm",
                  "Bun: .bun/install/cache",
                  "pip: Library/Caches/pip",
                  "uv: .cache/uv",
                  "Poetry: Library/Caches/pypoetry",
                  "Gradle: .gradle/caches",
                  "Maven: .m2/repository",
                  "Cargo: .cargo/registry .cargo/git",
                  "CocoaPods: Library/Caches/CocoaPods .cocoapods",
                  "Rustup: .rustup/toolchains (toolchain)",
                  "Android Studio: Library/Android .android/avd (toolchain)",
              }));
    EXPECT_EQ(rows(PackageManagerStorageProvider::linuxTools()),
              (std::vector<std::string>{
                  "Homebrew: .cache/Homebrew",
                  "npm: .npm/_cacache",
                  "Yarn: .cache/yarn .yarn/berry/cache",
                  "pnpm: .local/share/pnpm/store",
                  "Bun: .bun/install/cache",
                  "pip: .cache/pip",
                  "uv: .cache/uv",
                  "Poetry: .cache/pypoetry",
                  "Gradle: .gradle/caches",
                  "Maven: .m2/repository",
                  "Cargo: .cargo/registry .cargo/git",
                  "Rustup: .rustup/toolchains (toolchain)",
                  "Android Studio: Android/Sdk .android/avd (toolchain)",
                  "Go: go/pkg/mod .cache/go-build",
              }));
    // Comparing the data pointers asks for the same table, not for one with equal rows.
    // LinuxFolders below gives the constructor no table and expects Linux rows.
    EXPECT_EQ(PackageManagerStorageProvider::platformTools().data(),
              PackageManagerStorageProvider::linuxTools().data());
}

// Cargo has two folders in the table and one exists here, so the single resource shows that a
// resource stands for a folder, not for a tool.
TEST(PackageManagerStorageProvider, OneCargoFolder) {
    FakeHome home;
    home.folder(".cargo/git");
    home.size(".cargo/git", 12'000);
    PackageManagerStorageProvider provider(home.environment(), PackageManagerStorageProvider::darwinTools());
    EXPECT_EQ(provider.identifier(), "packages");
    EXPECT_EQ(provider.title(), "Developer tools");
    EXPECT_EQ(provider.detect(), ProviderAvailability::available());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(report.providerID, "packages");
    EXPECT_EQ(report.title, "Developer tools");
    // The time is the fixed one that the fake environment carries, so the report takes its stamp
    // from there and not from the clock.
    EXPECT_EQ(report.observedAt, Date::fromSecondsSince1970(1'700'000'000));
    EXPECT_EQ(report.availability, ProviderAvailability::available());
    EXPECT_EQ(report.notes, packageNotes);
    // Stops the test here when the count is wrong, since the next line binds a reference to the
    // first element.
    ASSERT_EQ(report.resources.size(), 1u);
    const ManagedStorageResource& cargo = report.resources[0];
    // The identifier joins provider, tool and the folder relative to the home, which keeps two
    // folders of one tool apart.
    EXPECT_EQ(cargo.id, "packages:Cargo:.cargo/git");
    EXPECT_EQ(cargo.providerID, "packages");
    EXPECT_EQ(cargo.title, "Cargo \u2014 .cargo/git");
    EXPECT_EQ(cargo.resourceType, "downloadedDependency");
    EXPECT_EQ(cargo.path, home.at(".cargo/git"));
    EXPECT_EQ(cargo.reportedSize, 12'000);
    // For a rebuildable tool the whole measured size counts as recoverable; the toolchain in the
    // next test shows the other case.
    EXPECT_EQ(cargo.estimatedRecoverableSize, 12'000);
    // No value is different from false here: the report leaves open whether the folder is in use.
    EXPECT_EQ(cargo.isInUse, std::nullopt);
    EXPECT_EQ(cargo.isShared, false);
    EXPECT_EQ(cargo.removalConsequences,
              "Downloaded Rust crates and git checkouts; Cargo fetches them again. "
              "Installed tools are elsewhere.");
    EXPECT_EQ(cargo.supportedManagementAction, "Review in Cleanup");
    EXPECT_FALSE(cargo.canExecute);
    EXPECT_EQ(provider.explain(cargo),
              (StorageExplanation{cargo.id, "Developer tool cache or toolchain measured from the scan index.",
                                  cargo.removalConsequences, true, false}));
}

TEST(PackageManagerStorageProvider, FoldersInTableOrder) {
    // The folders are made out of table order, with Yarn's second folder first and Homebrew last,
    // so the expected order cannot come from the order of creation.
    FakeHome home;
    home.folder(".yarn/berry/cache");
    home.folder("Library/Caches/Yarn");
    home.folder(".local/share/pnpm/store");
    home.folder(".rustup/toolchains");
    home.folder("Library/Caches/Homebrew");
    // Two of the five folders get a size; the other three stay unmeasured.
    home.size(".rustup/toolchains", 5'000'000);
    home.size("Library/Caches/Homebrew", 3'000'000);
    ProviderStorageReport report = inspectDarwin(home);
    std::vector<std::string> ids;
    for (const ManagedStorageResource& resource : report.resources)
        ids.push_back(resource.id);
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "packages:Homebrew:Library/Caches/Homebrew", "packages:Yarn:Library/Caches/Yarn",
                       "packages:Yarn:.yarn/berry/cache", "packages:pnpm:.local/share/pnpm/store",
                       "packages:Rustup:.rustup/toolchains"}));
    // Comparing the flag with the prefix test checks both directions: the pnpm store is shared,
    // and the other four folders are not.
    for (const ManagedStorageResource& resource : report.resources)
        EXPECT_EQ(resource.isShared, resource.id.starts_with("packages:pnpm:")) << resource.id;

    const ManagedStorageResource& rustup = report.resources.back();
    EXPECT_EQ(rustup.resourceType, "toolchain");
    EXPECT_EQ(rustup.reportedSize, 5'000'000);
    // The size of a toolchain is reported, but none of it is offered as recoverable, because it is
    // not a rebuildable cache.
    EXPECT_EQ(rustup.estimatedRecoverableSize, std::nullopt);
    EXPECT_EQ(rustup.supportedManagementAction, "rustup toolchain uninstall <toolchain>");
    PackageManagerStorageProvider provider(home.environment(), PackageManagerStorageProvider::darwinTools());
    EXPECT_EQ(provider.explain(rustup).rebuildable, false);

    // Unmeasured: reported without figures.
    EXPECT_EQ(report.resources[1].reportedSize, std::nullopt);
    // The second resource is Library/Caches/Yarn, which was given no size. An absent figure keeps
    // it distinct from a folder measured as 0 bytes.
    EXPECT_EQ(report.resources[1].estimatedRecoverableSize, std::nullopt);

    // One rebuildable cache and one toolchain: 3'000'000 from Homebrew counts and Rustup's
    // 5'000'000 does not, yet both identifiers stay in the plan.
    auto plan = provider.previewRecovery({report.resources.front(), rustup});
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->estimatedRecoverableBytes, 3'000'000);
    EXPECT_EQ(plan->resourceIDs, (std::vector<std::string>{report.resources.front().id, rustup.id}));
    EXPECT_EQ(plan->steps,
              (std::vector<std::string>{"Quit builds and package manager commands that are running.",
                                        "Use each tool's documented cleanup command, or the Cleanup "
                                        "page rules."}));
    EXPECT_EQ(plan->notes, (std::vector<std::string>{"Toolchains and Android SDK images are review-only."}));
    EXPECT_FALSE(plan->canExecute);
    // With nothing but a toolchain the estimate is 0, so a missing recoverable size adds nothing
    // to the sum and does not make the plan fail.
    EXPECT_EQ(provider.previewRecovery({rustup})->estimatedRecoverableBytes, 0);
}

// Finding no tool is not an error: inspect() still returns a report, marked as not installed.
TEST(PackageManagerStorageProvider, AnEmptyHomeStillCarriesTheNotes) {
    FakeHome home;
    PackageManagerStorageProvider provider(home.environment());
    EXPECT_EQ(provider.detect(), ProviderAvailability::notInstalled());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(report.availability, ProviderAvailability::notInstalled());
    EXPECT_TRUE(report.resources.empty());
    EXPECT_EQ(report.notes, packageNotes);
}

TEST(PackageManagerStorageProvider, LinuxFolders) {
    FakeHome home;
    home.folder("go/pkg/mod");
    home.folder(".cache/go-build");
    home.folder(".m2/repository");
    home.folder("Android/Sdk");
    home.folder("Library/Caches/CocoaPods"); // not a Linux folder
    home.size("go/pkg/mod", 800);
    ProviderStorageReport report = PackageManagerStorageProvider(home.environment()).inspect().value();
    // Five folders were made and four are reported, because the CocoaPods folder has no row in the
    // Linux table.
    ASSERT_EQ(report.resources.size(), 4u);
    EXPECT_EQ(report.resources[0].id, "packages:Maven:.m2/repository");
    EXPECT_EQ(report.resources[0].supportedManagementAction, "mvn dependency:purge-local-repository");
    // Android Studio comes before Go although its folder was made later; its other folder,
    // .android/avd, is absent and yields no resource.
    EXPECT_EQ(report.resources[1].id, "packages:Android Studio:Android/Sdk");
    EXPECT_EQ(report.resources[1].resourceType, "toolchain");
    const ManagedStorageResource& go = report.resources[2];
    EXPECT_EQ(go.id, "packages:Go:go/pkg/mod");
    EXPECT_EQ(go.title, "Go \u2014 go/pkg/mod");
    EXPECT_EQ(go.resourceType, "downloadedDependency");
    EXPECT_EQ(go.estimatedRecoverableSize, 800);
    EXPECT_EQ(go.supportedManagementAction, "go clean -modcache");
    // Go's second folder follows its first, as in the table row, and is listed although it has no
    // size.
    EXPECT_EQ(report.resources[3].id, "packages:Go:.cache/go-build");
}

} // namespace brevanto
