/*
 * Turns the latest reading and the kept points into the texts and charts of eight tiles and lays
 * the tiles out in equal cells. `tiles` is a static step from model data to plain content, and
 * `refresh` copies that content into widgets which the constructor builds once. A tile's index
 * ties its title, detail capacity, content and widgets together, so a change of order has to be
 * made in all of them. Each refresh ends by measuring and placing the tiles again, since new text
 * can change the height they share.
 */
#include "Monitor/MetricGrid.h"

#include "Design/Duration.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerFormatting.h"
#include "Model/AppModel.h"
#include "Monitor/MetricTile.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace brevanto {

namespace {

const QString measuring = QStringLiteral("Measuring\u2026");
const QString unknown = QStringLiteral("Unknown");

QString text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString bytes(std::int64_t count, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(count, style));
}

/// A rate cut to whole bytes per second, "12.3 MB/s".
QString rate(double perSecond, ByteUnitStyle style) {
    // The clamp turns a negative rate into 0 and keeps a huge one below the largest 64-bit
    // integer, about 9.22e18, so that the cast below stays defined. A rate of 1234.9 becomes 1234.
    double whole = std::trunc(std::clamp(perSecond, 0.0, 9.0e18));
    return bytes(static_cast<std::int64_t>(whole), style) + QStringLiteral("/s");
}

/// The (time, value) pairs of the points that have `figure`; `plus` is added where
/// present (a missing one counts as 0).
template <class Figure, class Plus>
std::vector<Sparkline::Value> series(const std::vector<MonitorModel::Point>& points, Figure figure,
                                     Plus plus) {
    // A point without the main figure gives no entry at all, even if the added one is there. With
    // reads of 100 and no write figure the value is 100; with no read figure and writes of 50 the
    // point is left out.
    std::vector<Sparkline::Value> values;
    values.reserve(points.size());
    for (const MonitorModel::Point& point : points)
        if (std::optional<double> value = figure(point))
            values.emplace_back(point.at, *value + plus(point).value_or(0));
    return values;
}

// Serves as `plus` for the charts of a single figure: its empty result counts as 0 in `series`.
std::optional<double> none(const MonitorModel::Point&) {
    return std::nullopt;
}

/// The most detail lines each tile can show.
constexpr std::array<int, 8> detailCapacity{1, 1, 1, 0, 0, 2, 1, 2};

} // namespace

QString MetricGrid::percent(double fraction) {
    return ExplorerFormatting::percent(fraction, 0);
}

// The duration is passed on in seconds: 135 minutes become 8100.
QString MetricGrid::minutes(int minutes) {
    return Duration::wholeUnits(static_cast<double>(minutes) * 60, Duration::LargestUnit::hours);
}

// The order of the tests decides the text. Charging comes first, and an unknown charging state
// counts as not charging. A battery on the adapter that is not charging reads "On power adapter"
// even if minutes to empty are present, because that estimate is looked at last.
QString MetricGrid::batteryDetail(const SystemReading::Battery& battery) {
    if (battery.isCharging.value_or(false)) {
        QString detail = QStringLiteral("Charging");
        if (battery.minutesToFull)
            detail += QStringLiteral(", full in ") + minutes(*battery.minutesToFull);
        return detail;
    }
    if (battery.onACPower)
        return QStringLiteral("On power adapter");
    if (battery.minutesToEmpty)
        return QStringLiteral("On battery, ") + minutes(*battery.minutesToEmpty) + QStringLiteral(" left");
    return QStringLiteral("On battery, estimating");
}

// Only 1, 2 and 4 have names. A missing level becomes 0 and, like 3, ends in the default case.
QString MetricGrid::pressure(std::optional<int> level) {
    switch (level.value_or(0)) {
    case 1:
        return QStringLiteral("normal");
    case 2:
        return QStringLiteral("warning");
    case 4:
        return QStringLiteral("critical");
    default:
        return QStringLiteral("unknown");
    }
}

// `tiles` passes the numeric value of the reading's thermal state, so these cases depend on the
// order of that enumeration.
QString MetricGrid::thermalName(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("Normal");
    case 1:
        return QStringLiteral("Warm");
    case 2:
        return QStringLiteral("Hot");
    case 3:
        return QStringLiteral("Critical");
    default:
        return unknown;
    }
}

// Each tile starts with a placeholder headline that is replaced if its figures are present. CPU,
// disk and network stay at "Measuring…" as long as theirs are missing, while memory and load start
// at "Unknown", even before the first reading. The charts come from `points` alone, so they are
// filled independently of the latest reading.
std::array<MetricGrid::TileContent, 8> MetricGrid::tiles(const std::optional<SystemReading>& reading,
                                                         const std::vector<MonitorModel::Point>& points,
                                                         ByteUnitStyle style) {
    using Point = MonitorModel::Point;
    std::array<TileContent, 8> tiles;

    TileContent& cpu = tiles[0];
    cpu.headline = measuring;
    if (reading && reading->cpu) {
        const SystemReading::CPU& figures = *reading->cpu;
        cpu.headline = percent(figures.total);
        cpu.details.push_back(QStringLiteral("User ") + percent(figures.user) + QStringLiteral(" · System ") +
                              percent(figures.system) + QStringLiteral(" · ") +
                              QString::number(figures.perCore.size()) + QStringLiteral(" cores"));
    }
    cpu.chart = series(
        points, [](const Point& p) { return p.cpu; }, none);
    // The CPU, memory and GPU charts plot fractions, so 1 is the full scale and a load of 0.1
    // stays low in the chart.
    cpu.chartMaximum = 1;

    TileContent& memory = tiles[1];
    memory.headline = unknown;
    if (reading && reading->memory) {
        const SystemReading::Memory& figures = *reading->memory;
        memory.headline =
            bytes(figures.usedBytes, style) + QStringLiteral(" of ") + bytes(figures.physicalBytes, style);
        memory.details.push_back(QStringLiteral("Pressure ") + pressure(figures.pressureLevel) +
                                 QStringLiteral(" · Swap ") +
                                 (figures.swapUsedBytes ? bytes(*figures.swapUsedBytes, style) : unknown));
    }
    memory.chart = series(
        points, [](const Point& p) { return p.memory; }, none);
    memory.chartMaximum = 1;

    TileContent& gpu = tiles[2];
    gpu.headline = measuring;
    // There are three cases: a reading with a load shows it, a reading without one says that the
    // driver gave none, and no reading at all keeps "Measuring…".
    if (reading && reading->gpuUtilization) {
        gpu.headline = percent(*reading->gpuUtilization);
    } else if (reading) {
        gpu.headline = unknown;
        gpu.details.push_back(QStringLiteral("The graphics driver did not report its load."));
    }
    gpu.chart = series(
        points, [](const Point& p) { return p.gpu; }, none);
    gpu.chartMaximum = 1;

    TileContent& disk = tiles[3];
    disk.headline = measuring;
    // The headline needs both rates, since half of the pair would leave a gap in the sentence. The
    // chart below is less strict and needs the read rate alone.
    if (reading && reading->diskReadRate && reading->diskWriteRate)
        disk.headline = QStringLiteral("Read ") + rate(*reading->diskReadRate, style) +
                        QStringLiteral(" · Write ") + rate(*reading->diskWriteRate, style);
    // Reads and writes are added into one line: 3 MB/s read and 1 MB/s written are plotted as 4.
    // No `chartMaximum` is set, because a rate has no natural full scale as a fraction has.
    disk.chart = series(
        points, [](const Point& p) { return p.diskRead; }, [](const Point& p) { return p.diskWrite; });

    TileContent& network = tiles[4];
    network.headline = measuring;
    if (reading && reading->networkInRate && reading->networkOutRate)
        network.headline = QStringLiteral("In ") + rate(*reading->networkInRate, style) +
                           QStringLiteral(" · Out ") + rate(*reading->networkOutRate, style);
    network.chart = series(
        points, [](const Point& p) { return p.networkIn; }, [](const Point& p) { return p.networkOut; });

    TileContent& battery = tiles[5];
    battery.headline = measuring;
    // A reading that lacks a battery is an answer in itself, so "Measuring…" remains just for the
    // time before the first reading.
    if (reading && !reading->battery) {
        battery.headline = QStringLiteral("No battery");
    } else if (reading) {
        const SystemReading::Battery& figures = *reading->battery;
        battery.headline = figures.percent ? QString::number(*figures.percent) + QLatin1Char('%') : unknown;
        battery.details.push_back(batteryDetail(figures));
        // The cycle line is always added for a battery, with "Unknown" for a missing count, while
        // the condition is left out when it is missing.
        QString cycles =
            QStringLiteral("Cycles ") + (figures.cycleCount ? QString::number(*figures.cycleCount) : unknown);
        if (figures.condition)
            cycles += QStringLiteral(" · ") + QString::fromStdString(*figures.condition);
        battery.details.push_back(cycles);
    }

    TileContent& thermal = tiles[6];
    thermal.headline = reading ? thermalName(static_cast<int>(reading->thermalState)) : measuring;
    // Added outside any test of the reading, so the explanation is there from the start.
    thermal.details.push_back(text(thermalDetail.shown()));

    TileContent& load = tiles[7];
    load.headline = unknown;
    if (reading && reading->loadAverage) {
        const SystemReading::LoadAverage& averages = *reading->loadAverage;
        load.headline = QString::asprintf("%.2f  %.2f  %.2f", averages[0], averages[1], averages[2]);
        load.details.push_back(QStringLiteral("Average runnable tasks over 1, 5 and 15 minutes"));
    }
    // Independent of the load average: when that is missing, the uptime moves up to the tile's
    // first detail line.
    if (reading && reading->uptime)
        load.details.push_back(QStringLiteral("Up ") +
                               Duration::wholeUnits(*reading->uptime, Duration::LargestUnit::days));
    return tiles;
}

MetricGrid::MetricGrid(AppModel& model, MonitorModel& monitor, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , monitor_(monitor)
    , flow_(new QWidget(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout around the grid would not ask `heightForWidth`, and the height
    // would not follow the number of rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* flow = new WrapLayout(spacing, spacing, flow_);
    flow->setContentsMargins(0, 0, 0, 0);
    QFont detailFont = Typography::font(TextStyle::caption);
    for (size_t i = 0; i < tileKinds.size(); ++i) {
        auto* tile = new MetricTile(text(tileKinds[i].title), std::string(tileKinds[i].symbol));
        Parts& parts = parts_[i];
        parts.headline = new Headline;
        tile->content()->addWidget(parts.headline);
        // The detail labels are made once, up to the tile's capacity. `refresh` walks these
        // labels, so a detail beyond the capacity set above would not be shown.
        for (int line = 0; line < detailCapacity[i]; ++line) {
            auto* detail = new WrappedText({}, detailFont, TextColor::secondary());
            // Index 6 is the temperature tile, whose fixed explanation is much longer than the
            // other details.
            if (i == 6)
                detail->setMaximumLines(thermalDetailLines);
            tile->content()->addWidget(detail);
            parts.details.push_back(detail);
        }
        // The first five tiles are the ones for which `tiles` fills in a chart; the two must
        // agree.
        if (i < 5) {
            parts.chart = new Sparkline;
            tile->content()->addWidget(parts.chart);
        }
        flow->addWidget(tile);
        tiles_[i] = tile;
    }
    // A sample raises both signals, the reading first and the points after it, so the charts take
    // in the newest point at the second call.
    for (auto signal : {&MonitorModel::readingChanged, &MonitorModel::pointsChanged})
        connect(&monitor_, signal, this, &MetricGrid::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &MetricGrid::refresh);
    refresh();
}

MetricGrid::~MetricGrid() = default;

std::vector<QString> MetricGrid::detailTexts(size_t tile) const {
    std::vector<QString> texts;
    for (WrappedText* detail : parts_[tile].details)
        if (!detail->isHidden())
            texts.push_back(detail->text());
    return texts;
}

// Adding one `spacing` to the width makes up for the last tile, which has no gap after it. At 876
// pixels, 888 / 222 gives a fit of 4, hence 2 rows and 4 columns. At 1098 five would fit, but that
// still takes 2 rows, so the result is again 4. At 654 a fit of 3 gives 3 rows and 3 columns. A
// width too small for one tile still gives 1.
int MetricGrid::columns(int width) {
    int tiles = static_cast<int>(tileKinds.size());
    int fit = std::max(1, (width + spacing) / (minimumColumnWidth + spacing));
    // As few rows as the width allows, filled evenly: four and four rather than five and
    // three, and no last row of one or two beside full ones.
    int rows = (tiles + fit - 1) / fit;
    return (tiles + rows - 1) / rows;
}

// The tallest tile at the common width sets the height for all. At 900 pixels there are 4 columns,
// and (900 - 36) / 4 makes each 216 wide; pixels lost in the division stay unused.
QSize MetricGrid::cellFor(int width) const {
    int count = columns(width);
    int cellWidth = std::max(1, (width - spacing * (count - 1)) / count);
    int height = MetricTile::minimumHeight;
    for (MetricTile* tile : tiles_)
        height = std::max(height, tile->heightFor(cellWidth));
    return {cellWidth, height};
}

// Uses the same column count as `cellFor`, so the height asked for matches the placement. Two rows
// of cells 130 high need 2 * 130 + 12 = 272.
int MetricGrid::heightForWidth(int width) const {
    int count = columns(width);
    int rows = (static_cast<int>(tiles_.size()) + count - 1) / count;
    return rows * cellFor(width).height() + (rows - 1) * spacing;
}

// 876 pixels, the smallest width at which `columns` gives four.
QSize MetricGrid::sizeHint() const {
    int width = 4 * minimumColumnWidth + 3 * spacing;
    return {width, heightForWidth(width)};
}

QSize MetricGrid::minimumSizeHint() const {
    // The height follows the width: a scrolling column asks for it at its width.
    return {0, MetricTile::minimumHeight};
}

void MetricGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTiles();
}

// The cells are sized before the flow is laid out, because the layout places tiles by their size.
// Setting an unchanged rectangle again lays nothing out, so `activate` is what takes up a new cell
// height at the same width.
void MetricGrid::placeTiles() {
    QSize cell = cellFor(width());
    for (MetricTile* tile : tiles_)
        tile->setCell(cell);
    flow_->setGeometry(rect());
    if (flow_->layout())
        flow_->layout()->activate();
}

void MetricGrid::refresh() {
    std::array<TileContent, 8> contents = tiles(monitor_.reading(), monitor_.points(), model_.unitStyle());
    for (size_t i = 0; i < contents.size(); ++i) {
        const TileContent& content = contents[i];
        Parts& parts = parts_[i];
        parts.headline->setText(content.headline);
        for (size_t line = 0; line < parts.details.size(); ++line) {
            // Labels without a line in the new content are emptied and hidden, so that they take
            // no room and keep no old text.
            bool shown = line < content.details.size();
            parts.details[line]->setText(shown ? content.details[line] : QString());
            parts.details[line]->setVisible(shown);
        }
        if (parts.chart && content.chart)
            parts.chart->setValues(*content.chart, content.chartMaximum);
    }
    placeTiles();
    // Tells the layout around the grid to ask for the height again, as the new texts may need more
    // or fewer lines at the same width.
    updateGeometry();
}

} // namespace brevanto
