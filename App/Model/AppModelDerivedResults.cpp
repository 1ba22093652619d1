// What is derived from the scan on screen: its quick wins, its totals per file type and
// its recommendations, rebuilt in the background on every assignment of the session and
// kept only while that scan is still on screen.

#include "Model/AppModel.h"

namespace brevanto {

void AppModel::rebuildSessionResults() {
    if (recommendationCancellation_)
        recommendationCancellation_->cancel();
    recommendationCancellation_.reset();
    recommendationTask_ = QFuture<void>();
    recommendations_.clear();
    // Observers hear of the list whether or not it held anything.
    emit recommendationsChanged();
    setQuickWins({});
    setFileTypes({});
    setRecommendationError(std::nullopt);
    if (!index_ || !session_)
        return;
    // Quick wins and recommendations look in the cleanup pages' test folder when one is
    // given, else in the user's home folder.
    RawPath home = cleanup_->fixtureRoot().value_or(home_.value_or(RawPath()));
    auto cancellation = std::make_shared<ScanCancellation>();
    recommendationCancellation_ = cancellation;
    recommendationTask_ =
        rebuildDerivedResults(index_, session_->id, std::move(home), std::move(cancellation));
}

Task<void> AppModel::rebuildDerivedResults(std::shared_ptr<StorageIndexInterface> index, int64_t scanID,
                                           RawPath home, std::shared_ptr<ScanCancellation> cancellation) {
    auto stillShown = [this, scanID, cancellation] {
        return !cancellation->isCancelled() && session_ && session_->id == scanID;
    };

    // Brevanto's own databases are no large files to clean up, here as in a cleanup.
    auto reading = cleanup_->ownRecords();
    std::vector<RawPath> records = co_await reading;
    if (!stillShown())
        co_return;
    ownRecords_ = records;
    auto winning = index->quickWins(scanID, home, largeFileBytes, std::move(records));
    auto wins = co_await winning;
    if (!stillShown())
        co_return;
    setQuickWins(wins ? std::move(*wins) : std::vector<QuickWin>());

    auto totalling = index->fileTypeTotals(scanID, cancellation);
    auto totals = co_await totalling;
    if (!stillShown())
        co_return;
    setFileTypes(totals ? std::move(*totals) : std::vector<FileTypeTotal>());

    auto recommending = index->recommendations(scanID, home, cancellation);
    auto found = co_await recommending;
    if (!stillShown())
        co_return;
    if (found)
        setRecommendations(std::move(*found));
    else
        setRecommendationError(
            QStringLiteral("Couldn\u2019t read recommendations from this scan. Try scanning again."));
}

} // namespace brevanto
