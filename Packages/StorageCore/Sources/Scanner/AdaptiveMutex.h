#pragma once
// The scan engine's one lock. Its workers take it once or twice a listing and hold it for
// a few microseconds; with a plain mutex, a worker that found it taken went to sleep in
// the kernel and the holder paid a second system call to wake it, which cost the walk
// more than the work done under the lock. This one spins for a moment first (glibc's
// adaptive kind), so a short wait ends without either call.

#include <pthread.h>

namespace brevanto {

class AdaptiveMutex {
public:
    AdaptiveMutex() {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~AdaptiveMutex() { pthread_mutex_destroy(&mutex_); }
    AdaptiveMutex(const AdaptiveMutex&) = delete;
    AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;

    // A normal (non-checking) mutex of a live object cannot fail to lock or unlock.
    void lock() { pthread_mutex_lock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

} // namespace brevanto
