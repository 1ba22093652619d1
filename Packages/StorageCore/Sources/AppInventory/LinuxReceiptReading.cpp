// Linux has no installer receipts of the macOS kind and no pkgutil: the receipts here
// are dpkg's, and a system without dpkg has none, without a problem to report.

#include "AppInventory/DpkgReceiptInventory.h"
#include "AppInventory/ReceiptReading.h"

namespace brevanto {

std::shared_ptr<const ReceiptReading> ReceiptReading::live(std::shared_ptr<const DpkgDatabase> packages) {
    if (!packages)
        return nullptr;
    return std::make_shared<const DpkgReceiptInventory>(std::move(packages));
}

} // namespace brevanto
