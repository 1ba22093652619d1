#pragma once
// A job that waits, on its own thread, until the test lets it go, and then runs the
// executor as the application does; it keeps the progress function the model gave it.

#include "Cleanup/CleanupModel.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace brevanto::test {

class HeldJob {
public:
    HeldJob() = default;
    HeldJob(const HeldJob&) = delete;
    HeldJob& operator=(const HeldJob&) = delete;
    /// Lets a job still held go, so that the pool can end.
    ~HeldJob() { release(); }

    /// The seam for the model: while `holding` is set, each job waits before it starts,
    /// or, `duringFirstMove`, once its first item is about to be renamed into the Trash.
    CleanupModel::RunJob runner(bool duringFirstMove = false) {
        return [state = state_, duringFirstMove](
                   CleanupExecutor executor, const CleanupPlan& plan, const CleanupConfirmation& confirmation,
                   const ScanCancellation& cancellation, const CleanupExecutor::Progress& progress) {
            {
                std::lock_guard lock(state->mutex);
                state->progress = progress;
            }
            if (!duringFirstMove)
                state->wait();
            else
                executor.hooks.beforeMove =
                    [state](const CleanupItem& item) -> std::expected<void, CleanupError> {
                    if (item.id == 0)
                        state->wait();
                    return {};
                };
            return executor.run(plan, confirmation, cancellation, progress);
        };
    }

    void hold() {
        std::lock_guard lock(state_->mutex);
        state_->holding = true;
    }
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->holding = false;
        state_->changed.notify_all();
    }
    int started() const {
        std::lock_guard lock(state_->mutex);
        return state_->started;
    }
    /// The progress function of the last job.
    CleanupExecutor::Progress progress() const {
        std::lock_guard lock(state_->mutex);
        return state_->progress;
    }

private:
    struct State {
        mutable std::mutex mutex; // guards the fields below
        std::condition_variable changed;
        bool holding = false;
        int started = 0; // the jobs that came to the point where they are held
        CleanupExecutor::Progress progress;

        void wait() {
            std::unique_lock lock(mutex);
            ++started;
            changed.wait(lock, [this] { return !holding; });
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace brevanto::test
