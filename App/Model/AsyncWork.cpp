#include "Model/AsyncWork.h"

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
}

void AsyncWork::Gate::deliver(std::function<void()> onGuiThread) {
    std::lock_guard lock(mutex);
    if (receiver)
        QMetaObject::invokeMethod(receiver, std::move(onGuiThread), Qt::QueuedConnection);
}

} // namespace brevanto
