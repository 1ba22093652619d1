#pragma once
// Samples the program's memory footprint on a thread of its own ("brv-footprint") while
// a background rescan runs, raising a shared peak with every figure it gets, until it
// is stopped.

#include "Activity/PeakFootprint.h"
#include "Model/AsyncWork.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace brevanto {

class FootprintSampler {
public:
    using Footprint = std::function<std::optional<std::int64_t>()>;

    /// Takes a sample at once, then one every `period` seconds.
    static std::shared_ptr<FootprintSampler> start(AsyncWork& work, Footprint footprint, double period,
                                                   std::shared_ptr<PeakFootprint> peak);

    /// Ends the sampling at its next wait, or at once while it waits; safe to repeat.
    void stop();

private:
    void run(const Footprint& footprint, double period, PeakFootprint& peak);

    std::mutex mutex_; // guards stopped_
    std::condition_variable wake_;
    bool stopped_ = false;
};

} // namespace brevanto
