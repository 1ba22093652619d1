#pragma once
// The top of the Monitor page: eight tiles of the latest reading (CPU, memory, GPU, disk
// activity, network, battery, heat, load with uptime), five with a chart of the last few
// minutes, flowing in as few rows as fit with every tile at least 210 pixels wide, the
// rows filled evenly, 12 apart. It keeps nothing of its own: it reads the reading and
// the points of the monitor model and writes byte counts in the application's unit
// style, again at every sample and at once when the style changes. Figures are never
// coloured.

#include "Monitor/MonitorModel.h"
#include "Monitor/Sparkline.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"

#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto {

class AppModel;
class Headline;
class MetricTile;
class WrappedText;

class MetricGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 210;
    static constexpr int spacing = 12;
    static constexpr int thermalDetailLines = 4;

    static constexpr PlatformText thermalDetail{
        "macOS's overall thermal state. Fan speeds and exact temperatures have no public macOS interface, "
        "so they are not shown.",
        "The system's overall thermal state, from its thermal zones. Fan speeds and exact temperatures are "
        "not "
        "shown."};

    struct TileKind {
        std::string_view title;
        std::string_view symbol;
    };
    /// The tiles, in the order they fill the grid.
    static constexpr std::array<TileKind, 8> tileKinds{{
        {"CPU", "cpu"},
        {"Memory", "memorychip"},
        {"GPU", "square.3.layers.3d"},
        {"Disk activity", "internaldrive"},
        {"Network", "network"},
        {"Battery", "battery.75percent"},
        {"Temperature and fans", "thermometer.medium"},
        {"Load", "speedometer"},
    }};

    /// What one tile shows below its title.
    struct TileContent {
        QString headline;
        std::vector<QString> details;
        /// The chart's values and fixed top; absent for a tile without a chart.
        std::optional<std::vector<Sparkline::Value>> chart;
        std::optional<double> chartMaximum;

        bool operator==(const TileContent&) const = default;
    };

    /// A fraction as a whole percentage (halves to the even one) in the user's locale:
    /// 0.125 gives "12%".
    static QString percent(double fraction);
    /// Whole minutes in hours and minutes: 135 gives "2 hr, 15 min".
    static QString minutes(int minutes);
    /// "Charging, full in 1 hr, 20 min", "On power adapter", "On battery, 3 hr, 5 min left",
    /// "On battery, estimating".
    static QString batteryDetail(const SystemReading::Battery& battery);
    /// "normal", "warning", "critical", else "unknown".
    static QString pressure(std::optional<int> level);
    /// "Normal", "Warm", "Hot", "Critical", else "Unknown".
    static QString thermalName(int code);
    /// Every tile's content, in tile order, for the latest reading (none before the first
    /// sample) and the points.
    static std::array<TileContent, 8> tiles(const std::optional<SystemReading>& reading,
                                            const std::vector<MonitorModel::Point>& points,
                                            ByteUnitStyle style);

    MetricGrid(AppModel& model, MonitorModel& monitor, QWidget* parent = nullptr);
    ~MetricGrid() override;

    /// The tiles, in order.
    const std::array<MetricTile*, 8>& tileViews() const { return tiles_; }
    Headline* headline(size_t tile) const { return parts_[tile].headline; }
    /// The detail lines shown now.
    std::vector<QString> detailTexts(size_t tile) const;
    Sparkline* chart(size_t tile) const { return parts_[tile].chart; }
    /// The tiles of a row at `width`.
    static int columns(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Parts {
        Headline* headline = nullptr;
        std::vector<WrappedText*> details;
        Sparkline* chart = nullptr;
    };

    void refresh();
    /// The tiles' width and their one height at `width`.
    QSize cellFor(int width) const;
    void placeTiles();

    AppModel& model_;
    MonitorModel& monitor_;
    QWidget* flow_;
    std::array<MetricTile*, 8> tiles_{};
    std::array<Parts, 8> parts_{};
};

} // namespace brevanto
