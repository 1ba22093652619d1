#pragma once
// A clock whose time moves only when a test advances it; due calls run in the order of
// their due times, on the calling thread.

#include "Model/Clock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace brevanto::test {

class FakeClock final : public Clock {
public:
    explicit FakeClock(Date start = Date::fromSecondsSince1970(1'700'000'000));

    Date now() const override { return now_; }
    std::unique_ptr<ClockTimer> after(double seconds, std::function<void()> fire) override;

    /// Moves time on by `seconds`, running every call that falls due on the way.
    void advance(double seconds);
    /// Calls still waiting.
    size_t pendingCount() const;

private:
    struct Pending {
        std::function<void()> fire;
    };
    using Key = std::pair<double, std::uint64_t>; // due time, then order of scheduling

    Date now_;
    std::uint64_t next_ = 0;
    std::shared_ptr<std::map<Key, Pending>> pending_ = std::make_shared<std::map<Key, Pending>>();
};

} // namespace brevanto::test
