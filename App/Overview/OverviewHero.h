#pragma once
// The top block of the Overview page for the startup disk: a wide storage card (how
// full the disk is as a ring, the free space as the headline, used of total, and a bar
// of where the space goes) and under it a row of two cards: System Data (when the
// application has its report) and either the first-scan card (no scan shown yet) or the
// quick wins of the scan on screen. A pure view: it reads the models and hands every
// action to the application model.

#include "Design/StackedBar.h"
#include "Model/AppModel.h"
#include "Overview/OverviewCardSources.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace brevanto {

class OverviewHero final : public QWidget {
    Q_OBJECT

public:
    /// The quick wins that get a row; the card's total counts every one.
    static constexpr size_t quickWinRows = 5;

    /// The up to three System Data buckets the card lists: those that count as System
    /// Data, are identified and have a lower figure above 0, in the summary's order.
    static std::vector<SystemDataSummary::Bucket> leadingBuckets(const SystemDataSummary& summary);
    /// What the explained figure holds beyond the `listed` bytes of the leading buckets:
    /// the buckets the card has no line of its own for. 0 without an explained figure.
    static std::int64_t otherBucketsBytes(const SystemDataSummary& summary, std::int64_t listed);
    /// The bar's segments of a summary, coloured by kind, with what the disk reserves for
    /// the system (its size less every segment) as a segment of its own before "Free".
    static std::vector<StackSegment> storageSegments(const SystemDataSummary& summary);
    /// The summary's bar is shown: it has a scan, segments and the disk's figures.
    static bool showsBar(const std::optional<SystemDataSummary>& summary);
    /// The figures the storage card shows. While the summary's bar is shown they are the
    /// summary's own reading (its size, used and free), so that the headline, the ring and
    /// the bar's "Free" never come from readings taken at different moments; else `listed`,
    /// the volume list's.
    static VolumeCapacity reading(const VolumeCapacity& listed,
                                  const std::optional<SystemDataSummary>& summary);

    /// `systemData` may be absent: the System Data card is then left out.
    OverviewHero(AppModel& model, Volume volume, SystemDataSummarySource* systemData,
                 QWidget* parent = nullptr);
    void setVolume(Volume volume);
    void refresh();

private:
    QWidget* makeStorageCard();
    QWidget* makeSystemDataCard();
    QWidget* makeFirstScanCard();
    QWidget* makeQuickWinsCard();
    /// Asks for a System Data report once the index was tried and none exists.
    void requestReport();

    AppModel& model_;
    Volume volume_;
    SystemDataSummarySource* systemData_;
    QVBoxLayout* content_;
};

} // namespace brevanto
