#pragma once
// The removals a page hands to the cleanup review (System Data opportunities, rule
// findings, leftovers). The application model passes them on unchanged and reads only
// how many there are; the cleanup model, which plans them, takes out the list of
// requests it knows.

#include <any>
#include <cstddef>
#include <vector>

namespace brevanto {

class CleanupRequestList {
public:
    CleanupRequestList() = default;
    template <class Request>
    explicit CleanupRequestList(std::vector<Request> requests)
        : count_(requests.size())
        , requests_(std::move(requests)) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    /// The requests, when they are of type `Request`; null otherwise.
    template <class Request>
    const std::vector<Request>* as() const {
        return std::any_cast<std::vector<Request>>(&requests_);
    }

private:
    std::size_t count_ = 0;
    std::any requests_;
};

} // namespace brevanto
