#pragma once
// The question asked before a scan whose results might not fit on the disk that holds
// the index: its title and message from the index space policy's answer. When the
// space is insufficient the alert only informs ("OK"); otherwise the user may scan
// anyway or cancel.

#include "Model/SpaceConfirmation.h"
#include "StorageDomain/ByteFormatting.h"

#include <QString>
#include <optional>

namespace brevanto {

namespace SpaceAlert {

/// Empty without a pending confirmation.
QString title(const std::optional<SpaceConfirmation>& confirmation);
/// Two or three sentences: the index's estimated size, the free space when known, and
/// the limit the scan keeps to.
QString message(const SpaceConfirmation& confirmation, ByteUnitStyle style);
/// Whether the alert offers "Scan Anyway".
bool offersScan(const SpaceConfirmation& confirmation);

} // namespace SpaceAlert

} // namespace brevanto
