#pragma once
// The block above the section bar of the "All locations" browser: the figure tiles, the
// standing note, and the banners that say what is missing from the picture and offer
// what would fill it. It reads the report and the application model and changes nothing.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SystemDataReport.h"
#include "StorageDomain/Volume.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace brevanto {

class Banner;
class Metric;
class WrappedText;

class LocationsHeader final : public QWidget {
    Q_OBJECT

public:
    static constexpr int tileMinimumWidth = 146;

    /// The volume the scan button of the first banner offers: the startup data volume at
    /// "/"; none when the list holds no such volume.
    static std::optional<Volume> scanVolume(const std::vector<Volume>& volumes);
    /// The scan button's title: "Scan " and the volume's name on macOS; on Linux the
    /// Explained mode's name of the same scan, "Scan Computer".
    static QString scanTitle(const Volume& volume);

    explicit LocationsHeader(QWidget* parent = nullptr);

    /// `report` null: the reading line alone. `scanIdle`: no scan runs now.
    void show(const SystemDataReport* report, ByteUnitStyle style, const std::vector<Volume>& volumes,
              bool scanIdle);

    /// Called with the volume of the scan button.
    std::function<void(const Volume&)> onScan;
    /// Called by the comparison row's "Compare…".
    std::function<void()> onCompare;

    const std::vector<Metric*>& tiles() const { return tiles_; }
    QPushButton* scanButton() const { return scan_; }
    QPushButton* compareButton() const { return compare_; }
    WrappedText* readingLine() const { return reading_; }
    Banner* scanBanner() const { return scanBanner_; }
    WrappedText* comparisonLine() const { return comparison_; }
    Banner* problemsBanner() const { return problems_; }

private:
    QVBoxLayout* column_ = nullptr;
    QWidget* shown_ = nullptr;
    WrappedText* reading_ = nullptr;
    std::vector<Metric*> tiles_;
    Banner* scanBanner_ = nullptr;
    QPushButton* scan_ = nullptr;
    WrappedText* comparison_ = nullptr;
    QPushButton* compare_ = nullptr;
    Banner* problems_ = nullptr;
};

} // namespace brevanto
