#pragma once
// The world of a cleanup job for the tests: a marked fixture root holding the items,
// and a Trash and a journal beside it, all in one temporary folder; plans are made by
// the planner, as the application makes them, and confirmed unchanged.

#include "AppInventory/ProcessListing.h"
#include "CleanupEngine/ApplicationRegistry.h"
#include "CleanupEngine/CleanupExecutor.h"
#include "CleanupEngine/CleanupJournal.h"
#include "CleanupEngine/CleanupPlanner.h"
#include "CleanupEngine/CleanupRecovery.h"
#include "CleanupEngine/PlanDigest.h"
#include "CleanupEngine/TrashInfo.h"
#include "CleanupEngine/TrashLocating.h"
#include "FakeFileOperations.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/TimeZoneScope.h"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace brevanto {

// Outcomes show as their JSON forms in failure messages.
inline void PrintTo(const ItemOutcome& outcome, std::ostream* out) {
    *out << encodeJson(outcome);
}
inline void PrintTo(const RestoreOutcome& outcome, std::ostream* out) {
    *out << encodeJson(outcome);
}

} // namespace brevanto

namespace brevanto::test {

/// A process list that says what the test put in it; absent: it cannot be read.
class FixedProcessListing final : public ProcessListing {
public:
    explicit FixedProcessListing(std::optional<ProcessSnapshot> snapshot = ProcessSnapshot{})
        : snapshot_(std::move(snapshot)) {}
    std::optional<ProcessSnapshot> runningProcesses() const override { return snapshot_; }

private:
    std::optional<ProcessSnapshot> snapshot_;
};

inline std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

/// The names in a folder, sorted; empty when it cannot be listed.
inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

inline FileIdentity identityOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return FileIdentity{st.st_dev, st.st_ino};
}

/// One temporary folder with a fixture root, a Trash and a journal, and the engine's
/// objects working on them. Its members are open to the tables of cases that change the
/// world between planning and moving.
class CleanupWorld {
public:
    /// 2023-11-14 22:13:20 UTC: Trash names carry "22.13.20".
    static constexpr double fixedTime = 1'700'000'000;

    CleanupWorld() {
        tree.makeDirectory("BrevantoFixtures/root");
        tree.writeFile("BrevantoFixtures/root/.brevanto-fixture");
        tree.makeDirectory("trash");
    }

    std::string item(std::string_view relative) const {
        return tree.path("BrevantoFixtures/root/" + std::string(relative));
    }
    std::string trashed(std::string_view name) const { return tree.path("trash/files/" + std::string(name)); }
    std::string infoFile(std::string_view name) const {
        return tree.path("trash/info/" + std::string(name) + ".trashinfo");
    }
    RawPath rootPath() const { return RawPath(tree.path("BrevantoFixtures/root")); }

    MutationScope scope() const { return MutationScope::fixtures({rootPath()}); }
    ProtectedPathPolicy policy() const { return ProtectedPathPolicy({RawPath(tree.path("journal"))}); }

    CleanupJournal journal() {
        CleanupJournal j(RawPath(tree.path("journal")), 0);
        j.operations = &operations;
        return j;
    }

    /// A plan of the items at these paths below the root, every one accepted.
    CleanupPlan plan(const std::vector<std::string>& relatives) const {
        std::vector<CleanupRequest> requests;
        for (const std::string& relative : relatives)
            requests.push_back(CleanupRequest{
                RawPath(item(relative)), CleanupOrigin{}, RiskLevel::reviewRequired, std::nullopt, {}});
        CleanupPlanner planner(scope(), policy(), [](const std::vector<RawPath>&) {
            return std::map<RawPath, ItemMeasurement>{};
        });
        CleanupPlan made =
            planner.makePlan("Test", std::move(requests), Date::fromSecondsSince1970(fixedTime));
        EXPECT_TRUE(made.blocked.empty()) << made.blocked.front().reason;
        return made;
    }

    static CleanupConfirmation confirm(const CleanupPlan& plan, std::set<std::int64_t> excluded = {},
                                       bool scheduled = false) {
        return confirmationOf(plan, Date::fromSecondsSince1970(fixedTime), std::move(excluded), scheduled);
    }

    CleanupExecutor executor(std::shared_ptr<const TrashLocating> trash = nullptr) {
        if (!trash)
            trash = std::make_shared<FixedTrashLocator>(RawPath(tree.path("trash")), operations);
        CleanupExecutor e(scope(), policy(), journal(), std::move(trash),
                          std::make_shared<FixedProcessListing>(), ApplicationRegistry::live());
        e.operations = &operations;
        e.clock = [] { return Date::fromSecondsSince1970(fixedTime); };
        return e;
    }

    CleanupRecovery recovery() {
        CleanupRecovery r(journal());
        r.operations = &operations;
        r.clock = [] { return Date::fromSecondsSince1970(fixedTime + 60); };
        return r;
    }

    /// Runs the job to its end; its receipt.
    CleanupReceipt runJob(const CleanupPlan& plan, std::set<std::int64_t> excluded = {}) {
        ScanCancellation never;
        auto receipt = executor().run(plan, confirm(plan, std::move(excluded)), never);
        EXPECT_TRUE(receipt) << (receipt ? "" : receipt.error().description());
        return receipt ? *receipt : CleanupReceipt{};
    }

    /// The kinds of the job file's lines, in order.
    std::vector<std::string> lineKinds(const Uuid& job) {
        std::vector<std::string> kinds;
        std::istringstream lines(contentsOf(tree.path("journal/" + CleanupJournal::fileName(job))));
        for (std::string line; std::getline(lines, line);)
            kinds.push_back(line.substr(2, line.find('"', 2) - 2));
        return kinds;
    }

    TimeZoneScope zone{"UTC"};
    TempTree tree;
    FakeFileOperations operations;
};

class CleanupJobTest : public ::testing::Test, public CleanupWorld {};

} // namespace brevanto::test
