#include "Model/AsyncWork.h"

#include <pthread.h>

namespace brevanto {

AsyncWork::AsyncWork()
    : gate_(std::make_shared<Gate>()) {
    gate_->receiver = new QObject;
}

AsyncWork::~AsyncWork() {
    {
        std::lock_guard lock(gate_->mutex);
        // Calls posted but not yet delivered go with the receiver; their promises are
        // dropped, which cancels their futures.
        delete gate_->receiver;
        gate_->receiver = nullptr;
    }
    pool_.waitForDone();
    std::list<OwnThread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        threads = std::move(threads_);
    }
    // Joined as they go out of scope.
}

void AsyncWork::nameThisThread(const std::string& name) {
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

void AsyncWork::joinEndedThreads() {
    threads_.remove_if([](const OwnThread& own) { return own.done->load(std::memory_order_acquire); });
}

void AsyncWork::Gate::deliver(std::function<void()> onGuiThread) {
    std::lock_guard lock(mutex);
    if (receiver)
        QMetaObject::invokeMethod(receiver, std::move(onGuiThread), Qt::QueuedConnection);
}

} // namespace brevanto
