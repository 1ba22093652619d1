#pragma once
// The Activity page's "What changed between scans" card: two pickers of stored scans of
// one place (the newer of every place, the older of the newer's place), and, once the
// history model has compared them, the change of the total, the caveats that limit the
// comparison and the folders that changed most. The picks go to the history model, which
// builds the comparison; the card only writes what it holds. Rebuilt whenever the
// snapshots, the picks, the comparison or the unit style change.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/HistoryModels.h"
#include "StorageDomain/RawPath.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QTableView;
class QVBoxLayout;

namespace brevanto {

class AppModel;
class ComparisonRows;
class TitledCard;
class WrappedText;

class ComparisonSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int pickersWidth = 720;
    static constexpr int totalsSpacing = 18;
    static constexpr int tableHeight = 240;
    /// The table grows with its rows up to this height, then scrolls.
    static constexpr int tableMaximumHeight = 420;
    static constexpr int beforeWidth = 110;
    static constexpr int afterWidth = 110;
    static constexpr int changeWidth = 170;

    /// A picker's text of a snapshot: its title, " · " and when it was taken (to the
    /// minute, or to the second), then " · tracking" for a background rescan's and
    /// " · partial" for an incomplete one.
    static QString label(const StorageSnapshot& snapshot, bool toTheSecond = false);
    /// The picker texts of the snapshots, by id: to the second for those whose text to
    /// the minute another one shares, so that no two options read alike.
    static std::map<std::int64_t, QString> labels(const std::vector<StorageSnapshot>& snapshots);
    /// A folder below the snapshot's place as the place's title and the components below
    /// it, joined by " › "; any other path in full.
    static QString relative(const RawPath& path, const StorageSnapshot& snapshot);
    /// The row's certain change, signed; a range ("−10.0 MB to +4.00 MB") where a side
    /// was below its scan's threshold.
    static QString change(const SnapshotComparison::Row& row, ByteUnitStyle style);
    /// A recorded size, or "< " and the threshold it was below.
    static QString valueText(const SnapshotComparison::Value& value, ByteUnitStyle style);
    /// "+1.20 GB", "−3.00 MB", "±0 bytes": the newer total less the older one.
    static QString totalChange(const SnapshotComparison& comparison, ByteUnitStyle style);
    /// The older total, " → ", the newer one.
    static QString totals(const SnapshotComparison& comparison, ByteUnitStyle style);
    /// What stands in place of the table when no folder is listed: that none changed by
    /// 1 MB or more; where the total did, that the folders below the scans' threshold
    /// were not recorded; nothing when neither scan had a threshold.
    static std::optional<QString> noRowsText(const SnapshotComparison& comparison, ByteUnitStyle style);

    explicit ComparisonSection(AppModel& model, QWidget* parent = nullptr);

    TitledCard* card() const { return card_; }
    /// Shown without pickers: no scans, or none to compare the newer one with.
    WrappedText* message() const { return message_; }
    QWidget* controls() const { return controls_; }
    QComboBox* newerPicker() const { return newer_; }
    QComboBox* olderPicker() const { return older_; }
    /// The totals, caveats and folders, shown with a comparison.
    QWidget* result() const { return result_; }
    WrappedText* totalChangeText() const { return totalChange_; }
    WrappedText* totalsText() const { return totals_; }
    /// The caveats shown, in order.
    std::vector<QString> caveats() const;
    QTableView* table() const { return table_; }
    ComparisonRows* rows() const { return rows_; }
    WrappedText* noRowsLabel() const { return noRows_; }

private:
    void refresh();
    void fillPickers();
    void showComparison();

    AppModel& model_;
    TitledCard* card_;
    WrappedText* message_;
    QWidget* controls_;
    QComboBox* newer_;
    QComboBox* older_;
    QWidget* result_;
    WrappedText* totalChange_;
    WrappedText* totals_;
    QVBoxLayout* caveats_;
    std::vector<WrappedText*> caveatTexts_;
    QTableView* table_;
    ComparisonRows* rows_;
    WrappedText* noRows_;
};

} // namespace brevanto
