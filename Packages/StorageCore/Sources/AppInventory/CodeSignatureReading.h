#pragma once
// Who signed a bundle and what its signature declares, asked through an interface so
// that bundle discovery and the cleanup engine's owner checks can be given another
// reader (a fake in tests).

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/RawPath.h"

namespace brevanto {

class CodeSignatureReading {
public:
    virtual ~CodeSignatureReading() = default;
    /// The signing facts of the bundle (or other code) at `bundle`, read from its
    /// signature on disk. Never fails: an unreadable signature is `invalidOrUnreadable`.
    virtual CodeSigningInfo signingInfo(const RawPath& bundle) const = 0;
};

} // namespace brevanto
