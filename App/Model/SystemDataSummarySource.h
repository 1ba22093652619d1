#pragma once
// What the Overview's System Data card reads of the System Data page's model: the summary
// of the report it shows, and whether an inspection runs. The model keeps one of these
// beside itself (a QObject cannot be two of them), and the Overview gets it only when
// the page's own model exists.

#include "StorageDomain/SystemDataModels.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

/// The summary of the latest System Data report.
struct SystemDataSummary {
    struct AppleSegment {
        enum class Kind {
            applications,
            documents,
            mailAndMessages,
            photosAndMedia,
            iCloudDrive,
            developer,
            iOSFiles,
            trash,
            macOS,
            systemData,
            free,
        };
        Kind kind = Kind::applications;
        std::string title;
        std::int64_t bytes = 0;
    };
    struct Bucket {
        std::string id;
        SystemDataCategory category{};
        std::string title;
        std::optional<std::int64_t> lowerBytes;
        std::optional<std::int64_t> upperBytes;
        bool isLowerBound = false;
        bool countsAsSystemData = false;
    };

    bool hasScan = false;
    /// In display order.
    std::vector<AppleSegment> appleSegments;
    std::optional<std::int64_t> diskSizeBytes;
    std::optional<std::int64_t> derivedSystemDataBytes;
    std::optional<std::int64_t> explainedSystemDataBytes;
    std::optional<std::int64_t> appleSystemDataBytes;
    /// Those that count as System Data first, then largest first, then by title.
    std::vector<Bucket> buckets;
};

class SystemDataSummarySource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<SystemDataSummary> summary() const = 0;
    /// An inspection runs.
    virtual bool isLoading() const = 0;
    /// A report exists.
    virtual bool hasReport() const = 0;

signals:
    void changed();
};

} // namespace brevanto
