#pragma once
// What the change-tracking model asks of the desktop: its login item and its
// notification service. Either may be absent; then the model keeps the login item
// unregistered and the notification answer unknown.

#include "Model/LoginItem.h"
#include "Model/NotificationCenter.h"

#include <memory>

namespace brevanto {

struct TrackingSystem {
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<NotificationCenter> notifications;
};

} // namespace brevanto
