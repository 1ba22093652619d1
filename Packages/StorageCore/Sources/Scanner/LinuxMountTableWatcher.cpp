// The mount list's change mark: poll(2) reports POLLPRI | POLLERR on an open
// /proc/<pid>/mountinfo once the namespace's mounts have changed since the last poll,
// and an eventfd wakes the thread to stop it.

#include "Scanner/MountTableWatcher.h"
#include "Scanner/UniqueFd.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace brevanto {

struct MountTableWatcher::State {
    UniqueFd table;
    UniqueFd wake;
    std::function<void()> changed;
    std::jthread thread;

    void run() {
        pthread_setname_np(pthread_self(), "brv-mounts");
        while (true) {
            std::array<pollfd, 2> fds{{{table.get(), POLLPRI, 0}, {wake.get(), POLLIN, 0}}};
            int count = ::poll(fds.data(), fds.size(), -1);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            if (fds[0].revents & (POLLPRI | POLLERR))
                changed();
            else if (fds[0].revents & POLLNVAL)
                return;
        }
    }
};

MountTableWatcher::MountTableWatcher(std::function<void()> changed, RawPath table)
    : state_(std::make_unique<State>()) {
    state_->changed = std::move(changed);
    if (table.containsNul() || !state_->changed)
        return;
    state_->table.reset(::open(table.bytes().c_str(), O_RDONLY | O_CLOEXEC));
    state_->wake.reset(::eventfd(0, EFD_CLOEXEC));
    if (!state_->table || !state_->wake)
        return;
    state_->thread = std::jthread([state = state_.get()] { state->run(); });
}

MountTableWatcher::~MountTableWatcher() {
    if (state_->thread.joinable()) {
        const uint64_t one = 1;
        // A full counter still wakes the thread: it is readable either way.
        [[maybe_unused]] ssize_t written = ::write(state_->wake.get(), &one, sizeof one);
        state_->thread.join();
    }
}

bool MountTableWatcher::isWatching() const {
    return state_->thread.joinable();
}

} // namespace brevanto
