/*
 * Takes a sample, then waits out the period or a stop, on a thread whose task shares ownership of
 * the sampler; dropping the returned pointer therefore does not end the loop, only stop does.
 */
#include "Activity/FootprintSampler.h"

#include <chrono>

namespace brevanto {

std::shared_ptr<FootprintSampler> FootprintSampler::start(AsyncWork& work, Footprint footprint, double period,
                                                          std::shared_ptr<PeakFootprint> peak) {
    auto sampler = std::make_shared<FootprintSampler>();
    work.runOnThread("brv-footprint", [sampler, footprint = std::move(footprint), period,
                                       peak = std::move(peak)] { sampler->run(footprint, period, *peak); });
    return sampler;
}

void FootprintSampler::stop() {
    {
        std::lock_guard guard(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void FootprintSampler::run(const Footprint& footprint, double period, PeakFootprint& peak) {
    const auto pause = std::chrono::duration<double>(period);
    for (;;) {
        if (std::optional<std::int64_t> sample = footprint())
            peak.raise(*sample);
        // Locked only after the sample, so stop need not wait for one. The predicate is tested
        // before waiting, so a stop that came during the sample is not missed.
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, pause, [this] { return stopped_; }))
            return;
    }
}

} // namespace brevanto
