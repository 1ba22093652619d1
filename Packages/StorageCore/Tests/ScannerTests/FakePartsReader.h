#pragma once
// A reader that lists the made-up directories of a `FakeDirectoryReader` in parts, as
// the bulk reader lists real ones, so that scan tests can make one part of a listing
// fail, hang or wait without privileges and without a huge folder on disk. Opening a
// directory is the fake reader's listing (with its failures, hangs and pauses); its
// names then come a part at a time and their status from the listing's entries.

#include "FakeDirectoryReader.h"
#include "Scanner/ListingInParts.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace brevanto::test {

class FakePartsReader final : public DirectoryReading, public DirectoryPartsReading {
public:
    /// What one directory's listing in parts does beyond the fake reader's listing.
    struct Behaviour {
        /// The 1-based call of `readNames` (the first comes with the opening) that fails.
        std::optional<int> failingRead{};
        int error = EIO;
        /// The 1-based parts whose status calls hang until `release`.
        std::set<int> hangingParts{};
        /// Cancels this token when the status of the given 1-based part is read.
        std::optional<int> cancelAtPart{};
        std::shared_ptr<ScanCancellation> cancel{};
    };

    explicit FakePartsReader(std::shared_ptr<FakeDirectoryReader> inner)
        : inner_(std::move(inner))
        , state_(std::make_shared<State>()) {}

    DirectoryReaderKind kind() const override { return inner_->kind(); }
    std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& path) const override {
        return inner_->list(path);
    }

    std::expected<Opened, DirectoryReadError> open(const RawPath& path) const override {
        std::expected<DirectoryListing, DirectoryReadError> listing = inner_->list(path);
        if (!listing)
            return std::unexpected(listing.error());
        if (listing->usedFallback)
            return Opened(std::move(*listing));
        Behaviour behaviour;
        {
            std::lock_guard lock(state_->mutex);
            if (auto found = state_->behaviours.find(path); found != state_->behaviours.end())
                behaviour = found->second;
        }
        return Opened(std::make_shared<Session>(state_, std::move(*listing), behaviour));
    }

    void set(const RawPath& path, Behaviour behaviour) {
        std::lock_guard lock(state_->mutex);
        state_->behaviours[path] = std::move(behaviour);
    }
    /// Blocks until `count` parts hang at the same time.
    void waitUntilHanging(int count) const {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->hanging >= count; });
    }
    /// Lets every hung part return, now and from now on.
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }
    /// Parts read as names whose status was not yet asked for, at most, over all listings.
    int mostPartsAhead() const {
        std::lock_guard lock(state_->mutex);
        return state_->mostAhead;
    }
    int partsStatted() const {
        std::lock_guard lock(state_->mutex);
        return state_->statted;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<RawPath, Behaviour> behaviours;
        int hanging = 0;
        bool released = false;
        int ahead = 0;
        int mostAhead = 0;
        int statted = 0;
    };

    class Session final : public DirectorySession {
    public:
        Session(std::shared_ptr<State> state, DirectoryListing listing, Behaviour behaviour)
            : state_(std::move(state))
            , listing_(std::move(listing))
            , behaviour_(std::move(behaviour)) {
            identity = listing_.identity;
            ownAllocatedBytes = listing_.ownAllocatedBytes;
            for (std::size_t i = 0; i < listing_.entries.size(); ++i)
                index_.emplace(listing_.entries[i].name, i);
        }

        std::expected<bool, DirectoryReadError> readNames(DirectoryNames& out, std::size_t limit) override {
            ++reads_;
            if (behaviour_.failingRead && reads_ == *behaviour_.failingRead)
                return std::unexpected(DirectoryReadError{behaviour_.error, "getdents64"});
            std::size_t before = out.size();
            while (out.size() < limit && next_ < listing_.entries.size()) {
                const DirectoryEntry& entry = listing_.entries[next_++];
                out.add(entry.name, 0, entry.identity.inode);
            }
            if (out.size() > before) {
                std::lock_guard lock(state_->mutex);
                state_->mostAhead = std::max(state_->mostAhead, ++state_->ahead);
            }
            return next_ < listing_.entries.size();
        }

        void readStatus(const DirectoryNames& names, std::vector<DirectoryEntry>& out) const override {
            int part = 0;
            {
                std::unique_lock lock(state_->mutex);
                part = ++partsStatted_;
                if (!names.empty())
                    --state_->ahead;
                ++state_->statted;
                if (behaviour_.hangingParts.contains(part)) {
                    ++state_->hanging;
                    state_->changed.notify_all();
                    state_->changed.wait(lock, [&] { return state_->released; });
                    --state_->hanging;
                }
            }
            if (behaviour_.cancelAtPart == part && behaviour_.cancel)
                behaviour_.cancel->cancel();
            // Names are unique in a listing.
            for (std::size_t i = 0; i < names.size(); ++i) {
                out.push_back(listing_.entries[index_.at(std::string(names.view(names[i])))]);
                ListingProgress::entriesRead(1);
            }
        }

    private:
        std::shared_ptr<State> state_;
        const DirectoryListing listing_;
        const Behaviour behaviour_;
        std::unordered_map<std::string, std::size_t> index_;
        std::size_t next_ = 0;
        int reads_ = 0;
        mutable int partsStatted_ = 0; // guarded by the state's mutex
    };

    std::shared_ptr<FakeDirectoryReader> inner_;
    std::shared_ptr<State> state_;
};

} // namespace brevanto::test
