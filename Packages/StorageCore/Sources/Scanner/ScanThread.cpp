/*
 * Wraps pthread creation so that a name, a stack size and the detached state can be set. Both
 * public functions go through launch, which hands name and body to the new thread in a heap
 * object; startDetached only reports whether that worked, while runJoined waits or runs the body
 * itself.
 */
#include "Scanner/ScanThread.h"

#include <memory>
#include <pthread.h>
#include <utility>

namespace brevanto::ScanThread {
namespace {

struct Start {
    std::string name;
    std::function<void()> body;
};

void* threadMain(void* argument) {
    // Takes over the object released by launch, so it is freed when the body returns.
    std::unique_ptr<Start> start(static_cast<Start*>(argument));
    // Names longer than 15 bytes are refused outright, so cut rather than lose it.
    pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
    start->body();
    return nullptr;
}

std::optional<pthread_t> launch(const std::string& name, std::optional<std::size_t> stackSize, bool detached,
                                std::function<void()> body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return std::nullopt;
    // A refused stack size or detach state means no thread at all, rather than one with other
    // settings.
    bool ready = true;
    if (stackSize)
        ready = pthread_attr_setstacksize(&attributes, *stackSize) == 0;
    if (ready && detached)
        ready = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0;
    std::optional<pthread_t> result;
    if (ready) {
        auto start = std::make_unique<Start>(Start{name, std::move(body)});
        pthread_t thread;
        if (pthread_create(&thread, &attributes, threadMain, start.get()) == 0) {
            // The thread may already have freed the object here; release only forgets the pointer
            // and does not touch it.
            start.release(); // the thread owns it now
            result = thread;
        }
    }
    pthread_attr_destroy(&attributes);
    return result;
}

} // namespace

bool startDetached(const std::string& name, std::optional<std::size_t> stackSize,
                   std::function<void()> body) {
    return launch(name, stackSize, true, std::move(body)).has_value();
}

void runJoined(const std::string& name, std::function<void()> body) {
    // Keep a handle so the body can still run here when no thread starts.
    auto shared = std::make_shared<std::function<void()>>(std::move(body));
    auto thread = launch(name, std::nullopt, false, [shared] { (*shared)(); });
    if (!thread) {
        (*shared)();
        return;
    }
    pthread_join(*thread, nullptr);
}

} // namespace brevanto::ScanThread
