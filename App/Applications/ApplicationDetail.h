#pragma once
// The Applications page's pane for the selected application, scrolling: its header (icon,
// name, version, last use, the marks of its state, who signed it, where it lies, Show in
// File Manager and "Uninstall Completely…"), the summary of its footprint with the bar,
// the expandable rows of what belongs to it, its installer receipts and the uninstall
// preview with "Uninstall…" and "Clean Caches…". Nothing here changes files: each button
// asks the cleanup model for a review, and every one of them waits while a review is
// being planned.
//
// The pane is drawn afresh from the page model whenever what it shows changes. It asks
// the page model to measure the application's items once for each application and each
// inventory snapshot (by its time), so the figures come back after a refresh empties
// the measurements.

#include "Applications/ApplicationsModel.h"
#include "Applications/FootprintItemRow.h"
#include "StorageDomain/ByteFormatting.h"

#include <QPointer>
#include <QScrollArea>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace brevanto {

class CleanupModelInterface;
class DesktopServices;

class ApplicationDetail final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int inset = 16;
    static constexpr int spacing = 16;

    ApplicationDetail(ApplicationsModel& model, CleanupModelInterface& cleanup,
                      std::shared_ptr<DesktopServices> desktop, ByteUnitStyle unitStyle,
                      QWidget* parent = nullptr);
    ~ApplicationDetail() override;

    /// The application shown, by bundle path; absent shows nothing.
    void setApplication(std::optional<RawPath> path);
    const std::optional<RawPath>& application() const { return path_; }
    void setUnitStyle(ByteUnitStyle style);

    /// Whether the row of the footprint item at `path` shows its details.
    bool isExpanded(const RawPath& path) const { return expanded_.contains(path); }
    void setExpanded(const RawPath& path, bool expanded);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void updateEnabled();
    /// Asks for the footprint's sizes once per application and snapshot.
    void measureIfNew();
    QWidget* makeHeader(const InstalledApplication& app, const std::optional<UninstallPlan>& plan);
    QWidget* makeSummary(const ApplicationFootprint& footprint);
    QWidget* makeItems(const ApplicationFootprint& footprint);
    QWidget* makeItemRow(const FootprintItem& item, const FootprintItemRow::Fonts& fonts);
    QWidget* makeReceipts(const InstalledApplication& app);
    QWidget* makePreview(const UninstallPlan& plan, const ApplicationFootprint& footprint);

    ApplicationsModel& model_;
    CleanupModelInterface& cleanup_;
    std::shared_ptr<DesktopServices> desktop_;
    ByteUnitStyle unitStyle_;
    std::optional<RawPath> path_;
    std::set<RawPath> expanded_;
    /// The application and snapshot time the footprint was last measured for.
    std::optional<std::pair<RawPath, std::optional<double>>> measured_;
    bool rebuilding_ = false;
    /// The buttons that ask for a review, held while one is planned.
    std::vector<QPointer<QWidget>> reviewButtons_;
};

} // namespace brevanto
