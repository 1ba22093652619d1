#pragma once
// The state of the Age Map pane apart from drawing: the age histogram of the current
// folder and the big files of the whole scan untouched for a year, loaded through the
// explorer whenever the current folder or the scan changes, and the rules the pane draws
// them by. A load that a newer one replaced is cancelled and its answer dropped, so the
// figures shown are always those of the folder shown. Qt Core only.

#include "Explorer/ExplorerIndex.h"
#include "Model/Clock.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"
#include "StorageIndex/OverviewRecords.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

class AppModel;
class ExplorerModel;

class AgeMapModel final : public QObject {
    Q_OBJECT

public:
    /// What the figures are loaded for; a change of either field loads again.
    struct TaskKey {
        std::optional<std::int64_t> folder;
        std::optional<std::int64_t> scanID;

        bool operator==(const TaskKey&) const = default;
    };

    /// Files at least this large (allocated bytes) can be listed as untouched.
    static constexpr std::int64_t untouchedMinimum = 100'000'000;
    /// The month grid shows this many calendar years, the current one last.
    static constexpr int yearsShown = 6;

    static inline const QString untouchedNote =
        QStringLiteral("Files over 100 MB anywhere in this scan that haven't changed in a year.");
    static inline const QString noneFound = QStringLiteral("None found.");

    /// `clock` gives the current year of the month grid.
    AgeMapModel(AppModel& app, ExplorerModel& explorer, std::shared_ptr<Clock> clock,
                QObject* parent = nullptr);
    ~AgeMapModel() override;

    const std::optional<AgeHistogram>& histogram() const { return histogram_; }
    const std::vector<FileNode>& untouched() const { return untouched_; }
    bool loading() const { return loading_; }
    const TaskKey& key() const { return key_; }

    /// Whether the band and month cards show: a histogram with at least one byte.
    bool showsHistogram() const { return histogram_ && histogram_->totalBytes >= 1; }
    /// "Files in " and the current folder's name, or "Files in this scan" without one.
    QString bandsTrailing() const;
    /// The calendar years of the month grid, oldest first, ending with the current one.
    std::array<int, yearsShown> years() const;
    /// The formatted sum of the untouched files' sizes; none when the list is empty.
    std::optional<QString> untouchedTrailing() const;
    std::int64_t size(const FileNode& node) const;
    QString bytesText(std::int64_t bytes) const;

    /// The largest value, raised to 1 when it is below 1 or there are none.
    template <class Key>
    static std::int64_t scaleOf(const std::map<Key, std::int64_t>& values) {
        std::int64_t scale = 1;
        for (const auto& [key, bytes] : values)
            scale = std::max(scale, bytes);
        return scale;
    }
    /// The accent opacity of a month cell with `bytes` out of the busiest month's `scale`:
    /// √(bytes ÷ scale) × 0.85 + 0.15, so that a month with a few bytes still shows.
    static double heatOpacity(std::int64_t bytes, std::int64_t scale);
    /// The years y − 5 … y of the month grid for the instant `now`, in the local calendar.
    static std::array<int, yearsShown> yearsEnding(Date now);
    /// The very short name of month 1 to 12 in the default locale ("J", "F", …).
    static QString monthLetter(int month);
    /// "J 2024: 3.00 MB": the cell's tooltip.
    static QString cellToolTip(int year, int month, std::int64_t bytes, ByteUnitStyle style);
    /// "2024 month 1: 3.00 MB": the cell's spoken name.
    static QString cellAccessibleName(int year, int month, std::int64_t bytes, ByteUnitStyle style);
    /// "Changed " and the date without the time; none without a modification time.
    static std::optional<QString> changedText(const FileNode& node);

signals:
    /// The figures, the loading flag, the trail or the unit style changed.
    void changed();

private:
    void refreshKey();
    TaskKey currentKey() const;

    AppModel& app_;
    ExplorerModel& explorer_;
    std::shared_ptr<Clock> clock_;
    std::optional<AgeHistogram> histogram_;
    std::vector<FileNode> untouched_;
    bool loading_ = true;
    TaskKey key_;
    bool started_ = false;
    std::int64_t generation_ = 0;
    /// Set when the load it belongs to is replaced, so the index gives the query up.
    std::shared_ptr<ScanCancellation> cancellation_;
};

} // namespace brevanto
