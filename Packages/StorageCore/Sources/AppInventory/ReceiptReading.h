#pragma once
// A source of installed-package receipts: which packages the system's package manager
// installed, and the top-level paths each put on disk. The inventory reads them once per
// run; what cannot be read becomes problem texts, never a failure.

#include "StorageDomain/AppInventoryRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace brevanto {

class DpkgDatabase;

struct ReceiptReadResult {
    std::vector<PackageReceipt> receipts; // ascending by package identifier
    std::vector<std::string> problems;    // in the same order

    bool operator==(const ReceiptReadResult&) const = default;
};

class ReceiptReading {
public:
    virtual ~ReceiptReading() = default;
    /// Blocks until every receipt is read; never fails.
    virtual ReceiptReadResult read() const = 0;

    /// This system's receipts: dpkg's, read from the loaded database, when there is one;
    /// else none at all (null), so that no inventory reports a package tool it never had.
    static std::shared_ptr<const ReceiptReading> live(std::shared_ptr<const DpkgDatabase> packages);
};

} // namespace brevanto
