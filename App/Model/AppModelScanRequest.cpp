// The scan request: the selected target's roots, an estimate of what its scan stores,
// and the index space policy's answer, after which the scan starts or waits for the
// user's confirmation.

#include "Model/AppModel.h"
#include "Model/ModelTexts.h"

namespace brevanto {

namespace {

/// What the pool finds out for one request.
struct Preflight {
    std::expected<std::vector<ScanRoot>, ScanScopeResolver::ResolutionError> roots;
    SpacePreflight space{};
    bool estimateIsUpperBound = false;
};

} // namespace

bool AppModel::canScan() const {
    return selection_.has_value() && index_ != nullptr && activity_ == Activity::idle;
}

QFuture<void> AppModel::requestScan() {
    return preflightScan();
}

Task<void> AppModel::preflightScan() {
    if (!canScan())
        co_return;
    ScanTarget target = *selection_;
    RawPath indexURL = index_->url();
    std::optional<ScanSession> shown = session_;
    // Resolving a folder, counting the objects of its file system and reading the free
    // space of the index's may each wait on a dead mount: all three run on the pool.
    QFuture<Preflight> asking = work_->run([target, shown, indexURL, resolver = resolver_,
                                            estimate = objectEstimate_, policy = spacePolicy_] {
        Preflight result;
        if (const Volume* volume = target.volumeValue())
            result.roots = resolver.roots(*volume);
        else
            result.roots = resolver.roots(*target.folderPath());
        if (!result.roots)
            return result;
        std::optional<int64_t> objects;
        if (shown && shown->roots == *result.roots) {
            // The scan on screen of the same roots counts exactly what the next one meets.
            const ScanTotals& totals = shown->totals;
            objects =
                totals.files + totals.directories + totals.symlinks + totals.otherObjects + shown->issueCount;
        } else if (auto estimated = estimate(*result.roots)) {
            objects = estimated->objects;
            result.estimateIsUpperBound = estimated->isUpperBound;
        }
        result.space = policy.preflight(objects, indexURL);
        return result;
    });
    Preflight answer = co_await asking;
    // Meanwhile another scan may have started or the user may have chosen another target:
    // this answer is then for a request that no longer stands. A re-listing of the
    // volumes only brought a fresh record of the same one, which the scan then keeps.
    if (!canScan() || !ScanTarget::same(selection_, target))
        co_return;
    if (!answer.roots) {
        setErrorMessage(qtText(answer.roots.error().description()));
        co_return;
    }
    std::optional<Volume> volume;
    if (const Volume* selected = selection_->volumeValue())
        volume = *selected;
    if (spacePolicy_.decision(answer.space) == SpaceDecision::start) {
        startScan(std::move(*answer.roots), std::move(volume));
        co_return;
    }
    SpaceConfirmation confirmation;
    confirmation.id = Uuid::random();
    confirmation.preflight = answer.space;
    confirmation.roots = std::move(*answer.roots);
    confirmation.volume = std::move(volume);
    confirmation.estimateIsUpperBound = answer.estimateIsUpperBound;
    setSpaceConfirmation(std::move(confirmation));
}

void AppModel::confirmScan(const SpaceConfirmation& confirmation) {
    SpaceConfirmation confirmed = confirmation;
    setSpaceConfirmation(std::nullopt);
    // The volumes may have been listed again while the alert was up.
    if (confirmed.volume && ScanTarget::same(selection_, ScanTarget::volume(*confirmed.volume)))
        confirmed.volume = *selection_->volumeValue();
    if (confirmed.preflight.verdict != SpacePreflight::Verdict::insufficient)
        startScan(std::move(confirmed.roots), std::move(confirmed.volume));
}

QFuture<void> AppModel::scanMac(std::optional<Page> stayOn) {
    return scanStartupVolume(stayOn);
}

Task<void> AppModel::scanStartupVolume(std::optional<Page> stayOn) {
    std::optional<Volume> volume = startupVolume();
    if (!volume || activity_ != Activity::idle)
        co_return;
    QFuture<void> selecting = select(ScanTarget::volume(std::move(*volume)), stayOn.value_or(page_));
    co_await selecting;
    Task<void> requesting = preflightScan();
    co_await requesting;
}

} // namespace brevanto
