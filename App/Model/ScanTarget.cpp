#include "Model/ScanTarget.h"

namespace brevanto {

std::string ScanTarget::id() const {
    if (const auto* volume = volumeValue())
        return "volume:" + volume->id;
    return "folder:" + folderPath()->displayString();
}

} // namespace brevanto
