#pragma once
// How many listings a scan runs at once. With the full index as its sink the walk is
// the faster stage: the writer takes the batches one by one on a single thread, and
// the workers spend the scan waiting for room in its queue. More listings than it
// takes then buy nothing, and on a busy machine they cost it: every batch the writer
// frees wakes them, and they compete with it for the processors. So each look that
// finds the walk was held back since the last one lowers the limit by one, down to
// `fewest`, and each look that finds nothing waiting for the sink (it keeps up, or the
// disk is what the walk waits for) raises it by one, up to the workers started.

#include <algorithm>

namespace brevanto {

class ListingLimit {
public:
    static constexpr int fewest = 2;

    explicit ListingLimit(int workers)
        : workers_(std::max(workers, 1))
        , limit_(workers_) {}

    int value() const { return limit_; }

    /// One look; true when the limit rose, so that waiting workers may go on.
    bool look(bool walkHeldBack, bool nothingQueued) {
        if (walkHeldBack) {
            limit_ = std::max(std::min(fewest, workers_), limit_ - 1);
            return false;
        }
        if (nothingQueued && limit_ < workers_) {
            ++limit_;
            return true;
        }
        return false;
    }

private:
    int workers_;
    int limit_;
};

} // namespace brevanto
