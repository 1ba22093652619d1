/*
 * Turns the packages of a dpkg database into receipts; a package without a file list becomes a
 * problem message instead.
 */
#include "AppInventory/DpkgReceiptInventory.h"

#include "AppInventory/ReceiptItems.h"

namespace brevanto {

ReceiptReadResult DpkgReceiptInventory::read() const {
    ReceiptReadResult result;
    // With no database the result is empty and names no problem.
    if (!database_)
        return result;
    result.problems = database_->problems();
    for (const DpkgDatabase::Package& package : database_->packages()) {
        if (!package.files) {
            result.problems.push_back("The file list of " + package.identifier + " could not be read.");
            continue;
        }
        // The list is this call's own, so it can be cut to the limit and then moved into the
        // receipt.
        std::vector<RawPath> items = database_->items(package);
        ReceiptItems::keepFirst(items, itemLimit_);
        result.receipts.push_back(
            PackageReceipt{package.identifier, package.version, package.installDate, std::move(items)});
    }
    return result;
}

} // namespace brevanto
