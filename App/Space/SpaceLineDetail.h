#pragma once
// The detail pane beside the Space page's tree: for the selected line its title, its
// size and exact byte count, the range when only bounds are known, where the figure
// comes from, its device, whether the system protects it, for space the scan did not
// find the way to the Overview's investigation, for a category its guidance and
// locations, and the line's notes. Without a selection it asks for one.
//
// It is drawn again from its inputs whenever one changes; the category locations are
// kept as long as the same line (by identifier) stays selected, so they load once.

#include "StorageAccounting/SpaceLine.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/ScanModels.h"

#include <QScrollArea>
#include <optional>
#include <string>

class QVBoxLayout;

namespace brevanto {

class CategoryLocationsView;
class SpaceRequests;
class StyledButton;

class SpaceLineDetail final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int sectionSpacing = 14;
    static constexpr int margin = 16;
    static constexpr int figureSpacing = 4;

    explicit SpaceLineDetail(SpaceRequests& requests, QWidget* parent = nullptr);

    /// The inputs; each call that changes one draws the pane again.
    void setLine(std::optional<SpaceLine> line);
    void setUnitStyle(ByteUnitStyle style);
    /// The scan the breakdown rests on, and the scan on screen.
    void setScans(std::optional<ScanSession> basis, std::optional<ScanSession> shown);

    const std::optional<SpaceLine>& line() const { return line_; }
    /// The locations of the selected category line; null for other lines.
    CategoryLocationsView* locations() const { return locations_; }
    /// "Investigate on Overview"; null when it is not offered.
    StyledButton* investigateButton() const { return investigate_; }

private:
    void rebuild();
    QWidget* makeContent();

    SpaceRequests& requests_;
    std::optional<SpaceLine> line_;
    ByteUnitStyle style_ = ByteUnitStyle::decimal;
    std::optional<ScanSession> basis_;
    std::optional<ScanSession> shown_;
    CategoryLocationsView* locations_ = nullptr;
    std::string locationsLineID_;
    StyledButton* investigate_ = nullptr;
};

} // namespace brevanto
