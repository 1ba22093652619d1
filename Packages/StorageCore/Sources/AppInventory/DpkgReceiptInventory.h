#pragma once
// The receipts of a Debian system: one per installed package of the dpkg database, with
// its version, the time its file list was written and the top-level paths it owns.

#include "AppInventory/DpkgDatabase.h"
#include "AppInventory/ReceiptReading.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace brevanto {

class DpkgReceiptInventory final : public ReceiptReading {
public:
    /// Every owned path is kept: each listed file then lies in an item of its package.
    static constexpr std::int64_t noItemLimit = std::numeric_limits<std::int64_t>::max();

    explicit DpkgReceiptInventory(std::shared_ptr<const DpkgDatabase> database,
                                  std::int64_t itemLimit = noItemLimit)
        : database_(std::move(database))
        , itemLimit_(itemLimit) {}

    /// The database's own problems first, then one per package whose file list could not
    /// be read (that package has no receipt).
    ReceiptReadResult read() const override;

private:
    std::shared_ptr<const DpkgDatabase> database_;
    std::int64_t itemLimit_;
};

} // namespace brevanto
