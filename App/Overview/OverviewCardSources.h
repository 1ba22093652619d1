#pragma once
// What the Overview's cleanup card and its System Data card read of two page models (the
// cleanup rules' one, in Model/CleanupSummarySource.h, and the System Data report's, which
// comes later). Each card stands on the page only when the application hands it a
// source, so that no card shows a state that nothing produces.

#include "Model/CleanupSummarySource.h"
#include "StorageAccounting/OverviewUsage.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/SystemDataModels.h"

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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

/// The views of the usage section's investigation block that the Coverage page family
/// makes (it builds on this one, so it is handed in). Either may be empty.
struct InvestigationViews {
    /// What a volume scan measured against the space in use.
    std::function<QWidget*(const OverviewUsage&)> summary;
    /// The folders the scan missed, each measurable again, and the ways on.
    std::function<QWidget*()> actions;
};

/// The sources the application has; a card without its source is not placed.
struct OverviewCardSources {
    CleanupSummarySource* cleanup = nullptr;
    SystemDataSummarySource* systemData = nullptr;
    InvestigationViews investigation;
};

} // namespace brevanto
