/*
 * Keeps scheduled calls in a map sorted by due time and then by order of scheduling, and runs them
 * from advance(). Each timer handle removes its entry when destroyed, so dropping the handle
 * cancels the call.
 */
#include "TestSupport/FakeClock.h"

namespace brevanto::test {

namespace {

class FakeTimer final : public ClockTimer {
public:
    FakeTimer(std::weak_ptr<void> owner, std::function<void()> cancel)
        : owner_(std::move(owner))
        , cancel_(std::move(cancel)) {}
    ~FakeTimer() override {
        // The handle may outlive the clock; then there is no map left to erase from.
        if (!owner_.expired())
            cancel_();
    }

private:
    std::weak_ptr<void> owner_;
    std::function<void()> cancel_;
};

} // namespace

FakeClock::FakeClock(Date start)
    : now_(start) {}

std::unique_ptr<ClockTimer> FakeClock::after(double seconds, std::function<void()> fire) {
    Key key{now_.secondsSince1970 + std::max(0.0, seconds), next_++};
    (*pending_)[key] = Pending{std::move(fire)};
    std::weak_ptr<std::map<Key, Pending>> pending = pending_;
    return std::make_unique<FakeTimer>(pending_, [pending, key] {
        if (auto map = pending.lock())
            map->erase(key);
    });
}

void FakeClock::advance(double seconds) {
    double end = now_.secondsSince1970 + seconds;
    // The map is read afresh each round, so calls scheduled by a running call count too: in
    // advance(5), one due at 2 that schedules another 2 seconds later gets both run.
    while (!pending_->empty() && pending_->begin()->first.first <= end) {
        auto first = pending_->begin();
        now_ = Date::fromSecondsSince1970(first->first.first);
        auto fire = std::move(first->second.fire);
        pending_->erase(first);
        fire();
    }
    now_ = Date::fromSecondsSince1970(end);
}

size_t FakeClock::pendingCount() const {
    return pending_->size();
}

} // namespace brevanto::test
