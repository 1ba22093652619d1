#pragma once
// The three item lists of the "All locations" browser beside the outline: the verified
// cleanup opportunities with their ticks, the current user's temporary folders, and the
// snapshots the volumes list. Each is fed what it shows and changes nothing on disk.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SystemDataReport.h"
#include "SystemData/SystemDataModel.h"
#include "SystemDataInspector/TemporaryStorageInspector.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QGridLayout;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;

namespace brevanto {

class EmptyState;
class PlainButton;
class WrappedText;

/// The opportunities under their headings, each a row with a checkbox. The ticks are
/// this list's own: a refresh, a section change or a hand-off leaves them as they are.
class OpportunitiesList final : public QWidget {
    Q_OBJECT

public:
    explicit OpportunitiesList(QWidget* parent = nullptr);

    /// `insights`: the number of folder insights to link to, 0 to hide the link.
    void show(const SystemDataReport* report, const std::vector<SystemDataModel::OpportunityGroup>& groups,
              ByteUnitStyle style, std::int64_t insights);
    const std::set<std::string>& ticked() const { return ticked_; }
    void setTicked(const std::string& id, bool ticked);

    /// Called with the ticked opportunities of the report, in its order.
    std::function<void(std::vector<RecoveryOpportunity>)> onReview;
    /// Called by the folder-insights link.
    std::function<void()> onInsights;

    QTreeView* tree() const { return tree_; }
    QStandardItemModel* rows() const { return rows_; }
    QPushButton* reviewButton() const { return review_; }
    WrappedText* totalText() const { return total_; }
    PlainButton* insightsLink() const { return insights_; }
    EmptyState* emptyState() const { return empty_; }

    /// The footer's note beside the figure and button, or under them when the list is
    /// too narrow for one line.
    bool footerOnOneLine() const { return footerOnOneLine_; }
    WrappedText* footerNote() const { return note_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshFooter();
    void placeFooter(bool oneLine);
    void fitFooter();

    const SystemDataReport* report_ = nullptr;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
    std::set<std::string> ticked_;
    bool filling_ = false;
    PlainButton* insights_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    EmptyState* empty_ = nullptr;
    QTreeView* tree_ = nullptr;
    QStandardItemModel* rows_ = nullptr;
    QGridLayout* footer_ = nullptr;
    WrappedText* total_ = nullptr;
    WrappedText* note_ = nullptr;
    QPushButton* review_ = nullptr;
    bool footerOnOneLine_ = true;
};

/// The current user's temporary folders: a root a section, its first 60 entries.
class TemporaryList final : public QWidget {
    Q_OBJECT

public:
    explicit TemporaryList(QWidget* parent = nullptr);
    void show(const std::optional<TemporaryStorageInspector::Report>& report, ByteUnitStyle style);

    QTreeView* tree() const { return tree_; }
    QStandardItemModel* rows() const { return rows_; }
    EmptyState* readingState() const { return reading_; }
    QStackedWidget* stack() const { return stack_; }
    WrappedText* caption() const { return caption_; }

private:
    QStackedWidget* stack_ = nullptr;
    EmptyState* reading_ = nullptr;
    WrappedText* caption_ = nullptr;
    QTreeView* tree_ = nullptr;
    QStandardItemModel* rows_ = nullptr;
};

/// The snapshots of the report, with the disk tool to manage them when one is installed.
class SnapshotList final : public QWidget {
    Q_OBJECT

public:
    explicit SnapshotList(QWidget* parent = nullptr);
    /// `openDisks` empty: no disk tool, so no button.
    void show(const std::vector<SnapshotMeasurement>& snapshots, ByteUnitStyle style,
              std::function<void()> openDisks);

    QTreeView* tree() const { return tree_; }
    QStandardItemModel* rows() const { return rows_; }
    EmptyState* emptyState() const { return empty_; }
    QStackedWidget* stack() const { return stack_; }
    QPushButton* disksButton() const { return disks_; }
    WrappedText* caption() const { return caption_; }

private:
    std::function<void()> openDisks_;
    WrappedText* caption_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    EmptyState* empty_ = nullptr;
    QTreeView* tree_ = nullptr;
    QStandardItemModel* rows_ = nullptr;
    QWidget* actions_ = nullptr;
    QPushButton* disks_ = nullptr;
};

} // namespace brevanto
