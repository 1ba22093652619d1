#pragma once
// The home of the cleanup model's tests: a temporary home folder (HOME and the data
// folder point into it), the application's pool, a fake clock, preferences in memory,
// and a model over the real engine, whose journal and Trash are then the home's own.
// Callbacks and observed changes are recorded.

#include "Cleanup/CleanupModel.h"
#include "CleanupEngine/CleanupExecutor.h"
#include "CleanupEngine/CleanupPlanner.h"
#include "CleanupEngine/PlanDigest.h"
#include "CleanupEngineTests/CleanupJobFixture.h"
#include "Model/LaunchKeys.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeClock.h"
#include "TestSupport/RecordingPreferences.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/ToolOutput.h"

#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brevanto::test {

inline bool exists(const std::string& path) {
    return entryExists(path);
}

inline std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// Runs the event loop until `done` holds; false when it did not within 30 seconds.
template <class Predicate>
bool eventually(Predicate done) {
    return QTest::qWaitFor(done, 30'000);
}

struct CleanupHome {
    TempTree tree;
    std::string home = tree.makeDirectory("home");
    ScopedEnvironment homeVariable{"HOME", home};
    ScopedEnvironment dataVariable{"XDG_DATA_HOME", home + "/.local/share"};
    // Made before the model, so that the model goes first and the pool then waits for
    // what still runs; a test may end it earlier.
    std::unique_ptr<AsyncWork> work = std::make_unique<AsyncWork>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingPreferences> preferences = std::make_shared<RecordingPreferences>();
    /// Launch arguments of the run ("-Key", "value", ...).
    std::vector<std::string> arguments;
    CleanupModel::Seams seams;
    std::unique_ptr<CleanupModel> model;

    std::vector<CleanupReceiptSummary> finished;
    std::vector<CleanupReceiptSummary> completed;
    /// "finished" and "completed" in the order the callbacks came.
    std::vector<std::string> callbacks;
    /// Every stage the session passed through, in order; "none" for no session.
    std::vector<std::string> stages;

    CleanupHome() = default;
    CleanupHome(const CleanupHome&) = delete;
    CleanupHome& operator=(const CleanupHome&) = delete;

    /// The model, with moving to the Trash allowed unless `safeMode`.
    CleanupModel& make(bool safeMode = false) {
        if (!safeMode)
            preferences->setValue(CleanupModel::allowMovingKey, true);
        model = std::make_unique<CleanupModel>(
            preferences, *work, clock,
            CleanupSetup::forRun(LaunchKeys::fromArguments(arguments), RawPath(home)), seams);
        model->setOnFinished([this](const CleanupReceiptSummary& receipt) {
            finished.push_back(receipt);
            callbacks.push_back("finished");
        });
        model->setOnCompleted([this](const CleanupReceiptSummary& receipt) {
            completed.push_back(receipt);
            callbacks.push_back("completed");
        });
        QObject::connect(model.get(), &CleanupModelInterface::sessionChanged,
                         [this] { stages.push_back(stageText(model->session())); });
        return *model;
    }

    static std::string stageText(const std::optional<CleanupSession>& session) {
        if (!session)
            return "none";
        const CleanupSession::Stage& stage = session->stage;
        switch (stage.kind) {
        case CleanupModelInterface::Stage::reviewing:
            return "reviewing";
        case CleanupModelInterface::Stage::running:
            return "running(" + std::to_string(stage.done) + ", " + std::to_string(stage.total) + ")";
        case CleanupModelInterface::Stage::finished:
            return "finished";
        }
        return {};
    }

    /// A file in the home folder.
    std::string file(const std::string& relative, const std::string& contents = "data") const {
        return tree.writeFile("home/" + relative, contents);
    }
    std::string homePath(const std::string& relative) const { return home + "/" + relative; }
    std::string journalFolder() const { return home + "/.local/share/Brevanto/Cleanup"; }
    std::string trashFolder() const { return home + "/.local/share/Trash"; }
    /// What trash-list prints of the home's Trash; absent when it is not installed.
    std::optional<QString> trashList() const {
        return toolOutput(
            QStringLiteral("trash-list"), {},
            {QStringLiteral("HOME=") + QString::fromStdString(home),
             QStringLiteral("XDG_DATA_HOME=") + QString::fromStdString(home + "/.local/share")});
    }
    /// The job files of the journal.
    std::vector<std::string> jobFiles() const {
        std::vector<std::string> files;
        for (const std::string& name : namesIn(journalFolder()))
            if (name.ends_with(".jsonl"))
                files.push_back(journalFolder() + "/" + name);
        return files;
    }
    /// The kind of each line of a job file ("started", "intent", ...).
    static std::vector<std::string> lineKinds(const std::string& jobFile) {
        std::vector<std::string> kinds;
        for (const std::string& line : linesOf(jobFile)) {
            auto quote = line.find('"');
            auto end = line.find('"', quote + 1);
            kinds.push_back(quote == std::string::npos ? line : line.substr(quote + 1, end - quote - 1));
        }
        return kinds;
    }

    /// Opens the review of the paths and waits until it is open.
    const CleanupSession& reviewed(std::vector<std::string> paths) {
        std::vector<RawPath> raw;
        for (std::string& path : paths)
            raw.emplace_back(std::move(path));
        EXPECT_TRUE(settle(model->reviewManualSelection(std::move(raw))));
        EXPECT_TRUE(model->session().has_value());
        static const CleanupSession none;
        return model->session() ? *model->session() : none;
    }
    /// Confirms the review and waits until its job has ended.
    bool confirmed() {
        model->confirm();
        return eventually([this] {
            return model->session() ? !model->session()->stage.is(CleanupModelInterface::Stage::running)
                                    : true;
        });
    }
};

/// Jobs that stopped in the middle of a move, as a crash leaves them.
inline void interruptedJobs(CleanupHome& world, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string item = world.file("work/stuck" + std::to_string(i) + ".log");
        CleanupSetup setup = world.model->setup();
        CleanupPlan plan =
            CleanupPlanner(setup.scope(), setup.policy())
                .makePlan("Stuck", {CleanupRequest{RawPath(item), {}, RiskLevel::reviewRequired, {}, {}}},
                          Date::now());
        ASSERT_EQ(plan.items.size(), 1u);
        CleanupExecutor executor = setup.executor();
        executor.hooks.beforeMove = [](const CleanupItem&) -> std::expected<void, CleanupError> {
            return std::unexpected(CleanupError::journalWriteFailed("the power went"));
        };
        ASSERT_FALSE(executor.run(plan, confirmationOf(plan, Date::now(), {}, false), ScanCancellation()));
    }
}

} // namespace brevanto::test
