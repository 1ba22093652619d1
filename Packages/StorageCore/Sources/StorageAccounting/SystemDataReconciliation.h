#pragma once
// The physical ledger of one APFS volume: the consumption the disk layout reports, the
// volume's own reading taken at another moment, and what a scan measured there, side by
// side, with the residual the scan did not find and notes on how far each figure can be
// trusted. The figures are compared, never added.

#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/StorageLayout.h"
#include "StorageDomain/SystemDataModels.h"

#include <optional>

namespace brevanto::SystemDataReconciliation {

/// Where the volume's reported consumption comes from, as the notes name it: the disk
/// tool on macOS; on Linux the disk layout's record of the file system's own figures.
inline constexpr PlatformText layoutSource{"diskutil", "the disk layout"};
inline constexpr PlatformText layoutSourceFigure{"diskutil's figure", "the disk layout's figure"};

/// Scan figures further than this from the layout's reading get a note.
inline constexpr double readingDistanceNoteSeconds = 600;

PhysicalLedger ledger(const APFSVolume& volume, bool isStartupData, Date observedAt,
                      const std::optional<VolumeUsageMeasurement>& reading,
                      const std::optional<VolumeUsage>& measurement, bool coversWholeVolume,
                      bool isScanComplete, std::optional<Date> scanFinishedAt);

} // namespace brevanto::SystemDataReconciliation
