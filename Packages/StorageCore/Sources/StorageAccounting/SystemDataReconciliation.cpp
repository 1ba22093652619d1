/*
 * Compares what a volume reports as used with what a scan measured, and records the unexplained
 * rest as a range with notes for the user. `ledger` fills the result in stages: the reported
 * figure, then the independent reading, then the scan, returning early when a later stage has
 * nothing to work on. The helpers above it only word the notes and convert numbers. The two volume
 * readings are kept in separate fields, and the residual is computed from the reported figure
 * alone.
 */
#include "StorageAccounting/SystemDataReconciliation.h"

#include "StorageAccounting/NumberText.h"
#include "StorageAccounting/UnreadableTotal.h"
#include "StorageAccounting/VolumeUsageAgreement.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <cmath>
#include <limits>
#include <string>

namespace brevanto::SystemDataReconciliation {

namespace {

std::string agreementNote(const VolumeUsageMeasurement& reading, std::int64_t reported) {
    auto [difference, relative] = VolumeUsageAgreement::compare(reading.usedBytes, reported);
    if (difference == 0)
        return "The volume's own attributes report the same consumption as " +
               std::string(layoutSource.shown()) + ".";
    // Only the plus sign is added by hand, for a positive difference; a negative one is left to
    // the formatter.
    std::string note = "The volume's own attributes report " + std::string(difference > 0 ? "+" : "") +
                       ByteFormatting::string(difference, ByteUnitStyle::decimal);
    // Against a figure of 0 no share can be given; "0.0000%" would call any difference none.
    if (reported != 0)
        note += " (" + NumberText::fixed(relative * 100, 4) + "%)";
    return note + " compared with " + std::string(layoutSource.shown()) +
           "; they were read at different moments. The figures are compared, never added.";
}

// Percentage with two decimals: 1 of 8 gives 12.50. The conversion to double comes before the
// division, which would otherwise cut the fraction off. `whole` must not be 0; `ledger` checks the
// volume size before it asks for these shares.
std::string share(std::int64_t part, std::int64_t whole) {
    return NumberText::fixed(static_cast<double>(part) / static_cast<double>(whole) * 100, 2);
}

/// The shares of the independent reading. Linux's free space is what the user can write
/// (`f_bavail`), as every page shows it; the blocks kept for the administrator stand apart.
std::string readingNote(const VolumeUsageMeasurement& reading) {
    std::string note = "Independent reading: " + share(reading.usedBytes, reading.sizeBytes) +
                       "% of the volume's size in use, ";
#ifdef __linux__
    note += share(reading.availableBytes, reading.sizeBytes) + "% free";
    // What is free but not available to the user. With 100 free and 95 available of a size of
    // 1000, the note says 9.50% free and 0.50% reserved; a difference of 0 or less adds nothing.
    if (const std::int64_t reserved = saturatingSubtract(reading.freeBytes, reading.availableBytes);
        reserved > 0)
        note += ", " + share(reserved, reading.sizeBytes) + "% reserved for the system";
    return note + ".";
#else
    return note + share(reading.freeBytes, reading.sizeBytes) + "% free.";
#endif
}

/// Whole minutes of a distance in seconds, fraction cut off, held inside the Int64 range.
std::int64_t wholeMinutes(double seconds) {
    double minutes = std::trunc(seconds / 60);
    // The Int64 maximum rounds up to 2^63 as a double, so `>=` catches every value too large for
    // the cast, which would be undefined. Only the upper end is checked, as the caller passes a
    // distance that is not negative. 119 seconds give 1 minute.
    if (minutes >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(minutes);
}

} // namespace

PhysicalLedger ledger(const APFSVolume& volume, bool isStartupData, Date observedAt,
                      const std::optional<VolumeUsageMeasurement>& reading,
                      const std::optional<VolumeUsage>& measurement, bool coversWholeVolume,
                      bool isScanComplete, std::optional<Date> scanFinishedAt) {
    PhysicalLedger result;
    result.deviceIdentifier = volume.deviceIdentifier;
    result.volumeUUID = volume.uuid;
    result.volumeName = volume.name;
    result.isStartupData = isStartupData;
    result.reportedBytes = volume.capacityInUse;
    result.isScanComplete = isScanComplete;
    result.scanFinishedAt = scanFinishedAt;
    result.observedAt = observedAt;
    std::int64_t reported = volume.capacityInUse;

    // Without a reading the independent fields stay unset, but the comparison with the scan below
    // still goes ahead, since it needs only the reported figure.
    if (!reading) {
        result.notes.push_back("The volume's own attributes could not be read; " +
                               std::string(layoutSourceFigure.shown()) + " stands alone.");
    } else {
        result.independentReportedBytes = reading->usedBytes;
        result.volumeSizeBytes = reading->sizeBytes;
        result.independentFreeBytes = reading->freeBytes;
        result.independentAvailableBytes = reading->availableBytes;
        result.notes.push_back(agreementNote(*reading, reported));
        if (reading->sizeBytes > 0)
            result.notes.push_back(readingNote(*reading));
    }

    if (!measurement) {
        result.notes.push_back("No scan covers this volume yet; scan the startup disk to measure its files.");
        return result;
    }
    // Recorded before the coverage test, so a scan that began below the volume's root still
    // reports its unreadable items even though it gets no residual.
    std::int64_t unreadable = unreadableTotal(*measurement);
    result.unreadableItems = unreadable;
    if (!coversWholeVolume) {
        result.notes.push_back("The scan did not start at this volume's root, so no residual is computed.");
        return result;
    }

    // Full clones count once; blocks that partially cloned files may share give the range.
    std::int64_t upper = measurement->occupiedBytesUpperBound();
    std::int64_t lower = measurement->occupiedBytesLowerBound();
    result.measuredLowerBytes = lower;
    result.measuredUpperBytes = upper;
    // The bounds cross over: the largest measurement leaves the smallest residual. Reported 100
    // with measured 80 to 90 gives 10 to 20. Each end is held at 0, so measured 95 to 105 gives 0
    // to 5.
    result.residualRange = Int64Range{std::max<std::int64_t>(saturatingSubtract(reported, upper), 0),
                                      std::max<std::int64_t>(saturatingSubtract(reported, lower), 0)};
    // Tested against the upper bound only, so an overcount and a residual above 0 can stand
    // together: with measured 95 to 105 against 100, the overcount is 5 while the residual still
    // reaches 5.
    if (upper > reported) {
        std::int64_t overcount = saturatingSubtract(upper, reported);
        result.overcountBytes = overcount;
        result.notes.push_back(
            "The scan measured " + ByteFormatting::string(overcount, ByteUnitStyle::decimal) +
            " more than the volume reports. Files changed after the scan, or blocks shared "
            "between files were counted for each of them.");
    }
    if (!isScanComplete)
        result.notes.push_back("The scan did not finish, so the residual includes folders it never reached.");
    if (unreadable > 0)
        result.notes.push_back(
            std::to_string(unreadable) +
            " folders could not be read; their contents are part of the residual and their sizes "
            "are unknown.");
    if (scanFinishedAt) {
        // The absolute value is taken because the scan may have finished before or after the
        // volume was read.
        double distance = std::fabs(scanFinishedAt->secondsSince(observedAt));
        if (distance > readingDistanceNoteSeconds)
            result.notes.push_back(
                "The scan finished " + std::to_string(wholeMinutes(distance)) +
                " minutes away from the volume reading; changes in between move the residual.");
    }
    return result;
}

} // namespace brevanto::SystemDataReconciliation
