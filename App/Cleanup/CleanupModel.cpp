#include "Cleanup/CleanupModel.h"

#include "Cleanup/ItemKind.h"
#include "CleanupEngine/PlanDigest.h"
#include "Model/ModelTexts.h"
#include "Model/Observed.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace brevanto {

namespace {

CleanupModel::JobResult runExecutor(const CleanupExecutor& executor, const CleanupPlan& plan,
                                    const CleanupConfirmation& confirmation,
                                    const ScanCancellation& cancellation,
                                    const CleanupExecutor::Progress& progress) {
    return executor.run(plan, confirmation, cancellation, progress);
}

/// A plan, and what lies at each path it refused, as the review shows them.
struct MadePlan {
    CleanupPlan plan;
    std::vector<std::optional<NodeKind>> blockedKinds;
};

/// Carries the executor's progress to the GUI thread: the latest report only, with at
/// most one on its way at a time, so that a job of many small items does not flood the
/// event loop.
struct ProgressRelay {
    std::mutex mutex; // guards the three fields
    std::int64_t done = 0;
    std::int64_t total = 0;
    bool posted = false;
};

} // namespace

CleanupModel::CleanupModel(std::shared_ptr<Preferences> defaults, AsyncWork& work,
                           std::shared_ptr<Clock> clock, CleanupSetup setup, Seams seams, QObject* parent)
    : CleanupModelInterface(parent)
    , defaults_(std::move(defaults))
    , work_(work)
    , clock_(std::move(clock))
    , setup_(std::move(setup))
    , seams_(std::move(seams)) {
    if (!seams_.runJob)
        seams_.runJob = &runExecutor;
    if (!seams_.readHistory)
        seams_.readHistory = &readJournal;
    if (!seams_.readFreeSpace)
        seams_.readFreeSpace = &FreeSpace::read;
    // An absent or mistyped value is safe mode.
    isEnabled_ = defaults_->boolean(allowMovingKey).value_or(false);
}

CleanupModel::~CleanupModel() {
    cancellation_->cancel();
}

// MARK: State

std::optional<CleanupModelInterface::Stage> CleanupModel::sessionStage() const {
    if (!session_)
        return std::nullopt;
    return session_->stage.kind;
}

const std::vector<CleanupReceipt>& CleanupModel::receipts() const {
    static const std::vector<CleanupReceipt> none;
    return receipts_ ? *receipts_ : none;
}

void CleanupModel::setSelectedReceipt(std::optional<Uuid> job) {
    assignObserved(this, selectedReceipt_, std::move(job), &CleanupModel::selectedReceiptChanged);
}

void CleanupModel::setEnabled(bool enabled) {
    assignObserved(this, isEnabled_, enabled, &CleanupModel::isEnabledChanged);
    defaults_->setValue(allowMovingKey, enabled);
}

CleanupSetup CleanupModel::setup() const {
    CleanupSetup setup = setup_;
    setup.isEnabled = isEnabled_;
    return setup;
}

QFuture<std::vector<RawPath>> CleanupModel::ownRecords() {
    return work_.run([setup = setup_] { return setup.ownData(); });
}

void CleanupModel::setSession(std::optional<CleanupSession> session) {
    assignObserved<CleanupModelInterface>(this, session_, std::move(session),
                                          &CleanupModelInterface::sessionChanged);
}

void CleanupModel::changeSession(const std::function<void(CleanupSession&)>& change) {
    // In place: a session holds its whole plan, which is not copied for a change of stage.
    change(*session_);
    emit sessionChanged();
}

void CleanupModel::setIsPlanning(bool planning) {
    assignObserved<CleanupModelInterface>(this, isPlanning_, planning,
                                          &CleanupModelInterface::isPlanningChanged);
}

void CleanupModel::setHistoryMessage(std::optional<QString> message) {
    assignObserved<CleanupModelInterface>(this, historyMessage_, std::move(message),
                                          &CleanupModelInterface::historyMessageChanged);
}

void CleanupModel::setRecheckMessage(std::optional<QString> message) {
    assignObserved(this, recheckMessage_, std::move(message), &CleanupModel::recheckMessageChanged);
}

CleanupReceiptSummary CleanupModel::summary(const CleanupReceipt& receipt) {
    CleanupReceiptSummary summary;
    summary.id = receipt.id;
    summary.planTitle = receipt.plan.title;
    summary.isScheduled = receipt.isScheduled;
    for (const CleanupReceipt::Entry& entry : receipt.entries) {
        CleanupReceiptSummary::Entry kept;
        kept.path = entry.item.path();
        kept.isManualSelection =
            std::holds_alternative<CleanupOrigin::ManualSelection>(entry.item.origin.value);
        if (entry.outcome) {
            using Outcome = CleanupReceiptSummary::Outcome;
            static constexpr Outcome byCase[] = {Outcome::movedToTrash, Outcome::skipped, Outcome::failed,
                                                 Outcome::unknown};
            kept.outcome = byCase[entry.outcome->value.index()];
        }
        summary.entries.push_back(std::move(kept));
    }
    summary.movedCount = receipt.movedCount();
    summary.bytesMovedToTrash = receipt.bytesMovedToTrash();
    return summary;
}

// MARK: Reviews

QFuture<void> CleanupModel::review(QString title, CleanupRequestList requests, std::set<RawPath> optIn,
                                   QStringList guidance, bool closesWhenDone) {
    CleanupReview review;
    review.title = title.toStdString();
    // Removals of a kind this model does not plan give a plan with nothing in it.
    if (const auto* known = requests.as<CleanupRequest>())
        review.requests = *known;
    review.optIn = std::move(optIn);
    review.guidance = std::move(guidance);
    review.closesWhenDone = closesWhenDone;
    return makePlan(std::move(review));
}

QFuture<void> CleanupModel::review(CleanupReview review) {
    return makePlan(std::move(review));
}

QFuture<void> CleanupModel::reviewManualSelection(std::vector<RawPath> paths) {
    return makePlan(CleanupReviews::manualSelection(paths));
}

QFuture<void> CleanupModel::reviewUninstall(const UninstallPlan& plan) {
    auto review = CleanupReviews::uninstall(plan);
    if (!review)
        return readyFuture();
    return makePlan(std::move(*review));
}

QFuture<void> CleanupModel::reviewLeftover(const OrphanCandidate& candidate) {
    return makePlan(CleanupReviews::leftover(candidate));
}

QFuture<void> CleanupModel::reviewCaches(const InstalledApplication& application,
                                         const ApplicationFootprint& footprint) {
    return makePlan(CleanupReviews::caches(application, footprint));
}

Task<void> CleanupModel::makePlan(CleanupReview review) {
    if (isPlanning_)
        co_return;
    if (session_ && !session_->stage.is(Stage::finished))
        co_return;
    setIsPlanning(true);
    // Walking and measuring the items reads the disk: the plan is made on the pool.
    auto planning = work_.run([setup = setup(), title = review.title, requests = std::move(review.requests),
                               now = clock_->now()]() mutable {
        CleanupPlanner planner(setup.scope(), setup.policy());
        // Shared, so that a plan of many items is not copied on its way to the GUI thread.
        auto made = std::make_shared<MadePlan>();
        made->plan = planner.makePlan(std::move(title), std::move(requests), now);
        for (const BlockedItem& refused : made->plan.blocked)
            made->blockedKinds.push_back(ItemKind::at(refused.path));
        return made;
    });
    std::shared_ptr<MadePlan> made = co_await planning;
    CleanupPlan plan = std::move(made->plan);
    setIsPlanning(false);

    CleanupSession session;
    session.id = Uuid::random();
    session.blockedKinds = std::move(made->blockedKinds);
    for (const CleanupItem& item : plan.items)
        if (review.optIn.contains(item.path()))
            session.excluded.insert(item.id);
    session.plan = std::move(plan);
    session.guidance = std::move(review.guidance);
    session.closesWhenDone = review.closesWhenDone;
    setSession(std::move(session));
}

void CleanupModel::toggle(const CleanupItem& item) {
    if (!session_ || !session_->stage.is(Stage::reviewing))
        return;
    changeSession([&item](CleanupSession& session) {
        if (!session.excluded.erase(item.id))
            session.excluded.insert(item.id);
    });
}

void CleanupModel::dismiss() {
    if (session_ && session_->stage.is(Stage::running))
        return;
    setSession(std::nullopt);
}

// MARK: The job

void CleanupModel::confirm() {
    if (!session_ || !session_->stage.is(Stage::reviewing))
        return;
    const bool anySelected =
        std::any_of(session_->plan.items.begin(), session_->plan.items.end(),
                    [this](const CleanupItem& item) { return session_->isSelected(item); });
    if (!anySelected)
        return;
    cancellation_ = std::make_shared<ScanCancellation>();
    changeSession([](CleanupSession& session) {
        session.stage =
            CleanupSession::Stage::running(0, static_cast<std::int64_t>(session.plan.items.size()));
        // A refusal of an earlier confirmation says nothing about this job.
        session.error.reset();
    });
    // The switch counts as it stands now; the executor is built from it on the job's thread.
    runJob(session_->plan, session_->excluded, clock_->now(), setup(), cancellation_);
}

Task<void> CleanupModel::runJob(CleanupPlan plan, std::set<std::int64_t> excluded, Date confirmedAt,
                                CleanupSetup setup, std::shared_ptr<ScanCancellation> token) {
    const Uuid planID = plan.id;
    auto relay = std::make_shared<ProgressRelay>();
    CleanupExecutor::Progress progress = [relay, model = QPointer<CleanupModel>(this), work = &work_,
                                          planID](std::int64_t done, std::int64_t total) {
        std::lock_guard lock(relay->mutex);
        relay->done = done;
        relay->total = total;
        if (relay->posted)
            return;
        relay->posted = true;
        work->post([relay, model, planID] {
            std::int64_t done = 0;
            std::int64_t total = 0;
            {
                std::lock_guard lock(relay->mutex);
                relay->posted = false;
                done = relay->done;
                total = relay->total;
            }
            if (model)
                model->updateProgress(done, total, planID);
        });
    };
    auto job =
        work_.runOnThread("brv-cleanup", [plan = std::move(plan), excluded = std::move(excluded), confirmedAt,
                                          setup = std::move(setup), token, progress = std::move(progress),
                                          run = seams_.runJob]() mutable {
            // The digest is taken of the plan exactly as it was reviewed: the session never
            // changes its plan.
            CleanupConfirmation confirmation = confirmationOf(plan, confirmedAt, std::move(excluded), false);
            JobResult result = run(setup.executor(), plan, confirmation, *token, progress);
            if (!result && result.error().kind == CleanupError::Kind::anotherJobRunning) {
                // The lock may be this process's own, held by a history read settling
                // interrupted jobs: once it is done, the job tries again.
                journalTurn().unlock();
                result = run(setup.executor(), plan, confirmation, *token, progress);
            }
            // Shared, so that a receipt of many items is not copied on its way to the GUI thread.
            return std::make_shared<JobResult>(std::move(result));
        });
    std::shared_ptr<JobResult> result = co_await job;
    auto finishing = finish(planID, std::move(*result));
    co_await finishing;
}

void CleanupModel::updateProgress(std::int64_t done, std::int64_t total, const Uuid& plan) {
    if (!session_ || session_->plan.id != plan || !session_->stage.is(Stage::running))
        return;
    const auto stage = CleanupSession::Stage::running(done, total);
    if (session_->stage != stage)
        changeSession([&stage](CleanupSession& session) { session.stage = stage; });
}

Task<void> CleanupModel::finish(Uuid plan, JobResult outcome) {
    if (!session_ || session_->plan.id != plan)
        co_return;
    if (!outcome) {
        const QString message = qtText(outcome.error().description());
        // The job may have started and journalled items before it failed.
        auto reading = work_.run([journal = setup_.journal, plan]() -> std::optional<CleanupReceipt> {
            for (CleanupReceipt& receipt : journal.receipts())
                if (receipt.plan.id == plan)
                    return std::move(receipt);
            return std::nullopt;
        });
        std::optional<CleanupReceipt> receipt = co_await reading;
        if (!session_ || session_->plan.id != plan)
            co_return;
        changeSession([&](CleanupSession& session) {
            session.error = message;
            session.receipt = receipt;
            // A job refused before it started goes back to the review, to be confirmed again.
            session.stage = receipt ? CleanupSession::Stage::finished() : CleanupSession::Stage::reviewing();
        });
        if (receipt)
            report(endOf(*receipt));
    } else {
        // Only the items the user kept selected count: a deselected one is skipped by design.
        const bool everySelectedMoved = std::all_of(
            outcome->entries.begin(), outcome->entries.end(), [this](const CleanupReceipt::Entry& entry) {
                return !session_->isSelected(entry.item) || (entry.outcome && entry.outcome->isMoved());
            });
        JobEnd end = endOf(*outcome);
        if (session_->closesWhenDone && outcome->movedCount() > 0 && everySelectedMoved)
            setSession(std::nullopt);
        else
            changeSession([&outcome](CleanupSession& session) {
                session.receipt = std::move(*outcome);
                session.stage = CleanupSession::Stage::finished();
            });
        report(std::move(end));
    }
    loadHistory();
}

CleanupModel::JobEnd CleanupModel::endOf(const CleanupReceipt& receipt) const {
    return {summary(receipt), measurementOf(receipt)};
}

void CleanupModel::reportScheduled(const CleanupReceipt& receipt) {
    JobEnd end = endOf(receipt);
    if (auto onFinished = onFinished_)
        onFinished(end.summary);
    keepMeasurement(std::move(end.measurement));
}

void CleanupModel::report(JobEnd end) {
    // Copies: a callback may install others.
    if (auto onFinished = onFinished_)
        onFinished(end.summary);
    if (auto onCompleted = onCompleted_)
        onCompleted(end.summary);
    keepMeasurement(std::move(end.measurement));
}

} // namespace brevanto
