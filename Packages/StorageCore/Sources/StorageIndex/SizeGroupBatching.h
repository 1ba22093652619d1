#pragma once
// Cutting a stream of rows that arrive grouped by size into batches that never split a
// group: a batch is filled to at least the target and then up to the end of the group
// its last row belongs to. The first row of the next group is held back for the next
// batch.

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

namespace brevanto {

template <class Row>
class SizeGroupBatching {
public:
    /// The next batch. `next()` yields `std::expected<std::optional<Row>, E>`: a row,
    /// the end of the rows (`std::nullopt`), or a failure, which ends the call with it
    /// and drops the rows of this batch, the held-back one included. `sizeOf(row)`
    /// gives a row's group key. `ended` is set when the rows ran out.
    template <class Next, class SizeOf>
    auto nextBatch(int64_t target, Next&& next, SizeOf&& sizeOf, bool& ended)
        -> std::expected<std::vector<Row>, typename decltype(next())::error_type> {
        ended = false;
        std::vector<Row> batch;
        if (target <= 0)
            return batch;
        if (pending_) {
            batch.push_back(std::move(*pending_));
            pending_.reset();
        }
        while (true) {
            auto step = next();
            if (!step)
                return std::unexpected(std::move(step.error()));
            if (!*step) {
                ended = true;
                return batch;
            }
            Row& row = **step;
            if (static_cast<int64_t>(batch.size()) >= target && sizeOf(batch.back()) != sizeOf(row)) {
                pending_ = std::move(row);
                return batch;
            }
            batch.push_back(std::move(row));
        }
    }

    bool hasPending() const { return pending_.has_value(); }

private:
    std::optional<Row> pending_;
};

} // namespace brevanto
