#pragma once
// The "All locations" mode of the System Data page: a two-pane recovery browser under a
// header of figures and banners that spans both panes. The left column holds the section
// bar and the list of the chosen section (the outline of locations, the opportunities,
// the temporary folders or the snapshots); the right column is the detail of the
// selected item, 36 % of the width within 260 and 360 points. It reads everything from
// the page model, never touches a file, and hands every cleanup to the Cleanup page's
// review.

#include "StorageDomain/RawPath.h"
#include "SystemData/DisksTool.h"
#include "SystemData/SystemDataModel.h"

#include <QWidget>
#include <optional>
#include <set>
#include <string>

class QComboBox;
class QPushButton;
class QStackedWidget;

namespace brevanto {

class AppModel;
class EmptyState;
class LocationsHeader;
class LocationsOutline;
class OpportunitiesList;
class PageBar;
class SheetPresentation;
class SnapshotList;
class SortMenuButton;
class StyledButton;
class SystemDataDetail;
class TemporaryList;
class WrappedText;

class SystemDataLocationsView final : public QWidget {
    Q_OBJECT

public:
    /// "Size", "Guidance", "Owner", "Last modified".
    static QString sortTitle(SystemDataModel::SortKey key);
    /// Whether the section shows the outline's sort menu.
    static bool sortsSection(SystemDataModel::RecoverySection section);
    /// The top-level categories a section's outline keeps; absent: all of them.
    static std::optional<std::set<SystemDataCategory>>
    sectionCategories(SystemDataModel::RecoverySection section);
    /// The groups the outline shows for the model's section.
    static std::vector<SystemDataItem> filteredGroups(const SystemDataModel& model,
                                                      const SystemDataReport& report);

    /// `home` is the user's home folder, handed to the eligibility check.
    SystemDataLocationsView(AppModel& app, SystemDataModel& model, RawPath home,
                            DisksTool disks = DisksTool::system(), QWidget* parent = nullptr);
    ~SystemDataLocationsView() override;

    QString subtitle() const;
    const std::optional<std::string>& selectedID() const;

    // The parts.
    PageBar* pageBar() const { return bar_; }
    StyledButton* refreshButton() const { return refresh_; }
    StyledButton* coverageButton() const { return coverage_; }
    StyledButton* providersButton() const { return providers_; }
    QComboBox* sectionPicker() const { return sectionPicker_; }
    SortMenuButton* sortMenu() const { return sortMenu_; }
    QPushButton* reviewEligibleButton() const { return reviewEligible_; }
    WrappedText* totalLabel() const { return total_; }
    LocationsHeader* header() const { return header_; }
    LocationsOutline* outline() const { return outline_; }
    EmptyState* readingState() const { return reading_; }
    OpportunitiesList* opportunitiesList() const { return opportunities_; }
    TemporaryList* temporaryList() const { return temporary_; }
    SnapshotList* snapshotList() const { return snapshots_; }
    QStackedWidget* listPane() const { return listPane_; }
    QWidget* leftColumn() const { return left_; }
    SystemDataDetail* detail() const { return detail_; }

    // The sheets: each on screen while its flag is set; closing one clears its flag.
    SheetPresentation* providersSheet() const { return providersSheet_; }
    SheetPresentation* coverageSheet() const { return coverageSheet_; }
    SheetPresentation* descendantsSheet() const { return descendantsSheet_; }
    SheetPresentation* batchReviewSheet() const { return batchReviewSheet_; }
    /// The item the descendant browser shows; absent while it is closed.
    const std::optional<SystemDataItem>& inspectingItem() const { return inspectingItem_; }
    /// What the detail pane's "Inspect Files…" does.
    void inspect(const SystemDataItem& item);

    /// Selects the outline row of this id (none clears the selection).
    void select(const std::optional<std::string>& id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeSectionBar();
    QWidget* makeListPane();
    void makeSheets();
    void refreshAll();
    void refreshToolbar();
    void refreshSectionBar();
    void refreshHeader();
    void refreshList();
    void refreshOutline();
    void refreshDetail();
    /// The scan on screen is the one the report was built from.
    bool isBasisShown() const;

    AppModel& app_;
    SystemDataModel& model_;
    RawPath home_;
    DisksTool disks_;

    PageBar* bar_ = nullptr;
    StyledButton* refresh_ = nullptr;
    StyledButton* coverage_ = nullptr;
    StyledButton* providers_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* detailColumn_ = nullptr;
    LocationsHeader* header_ = nullptr;
    QComboBox* sectionPicker_ = nullptr;
    SortMenuButton* sortMenu_ = nullptr;
    QPushButton* reviewEligible_ = nullptr;
    WrappedText* total_ = nullptr;
    QStackedWidget* listPane_ = nullptr;
    EmptyState* reading_ = nullptr;
    LocationsOutline* outline_ = nullptr;
    OpportunitiesList* opportunities_ = nullptr;
    TemporaryList* temporary_ = nullptr;
    SnapshotList* snapshots_ = nullptr;
    SystemDataDetail* detail_ = nullptr;
    std::optional<SystemDataItem> inspectingItem_;
    SheetPresentation* providersSheet_ = nullptr;
    SheetPresentation* coverageSheet_ = nullptr;
    SheetPresentation* descendantsSheet_ = nullptr;
    SheetPresentation* batchReviewSheet_ = nullptr;
};

} // namespace brevanto
