// What the monitor's views write, in U.S. English: percentages, processor shares,
// durations, the battery line, the tiles before and after a sample, the stop buttons'
// looks and the stop dialog's texts.

#include "Model/AppModel.h"
#include "Monitor/MenuBarMonitor.h"
#include "Monitor/MetricGrid.h"
#include "Monitor/MonitorView.h"
#include "Monitor/PortTableModel.h"
#include "Monitor/ProcessTableModel.h"
#include "MonitorFixture.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/EnglishTexts.h"

namespace brevanto {
namespace {

using Battery = SystemReading::Battery;

// Decodes the literal as UTF-8, so expected texts holding "…", "–", "·" or curly quotes compare
// equal to the views' QStrings whatever the platform's local 8-bit encoding is.
QString q(const char* text) {
    return QString::fromUtf8(text);
}

TEST(MonitorTexts, PercentagesAndProcessorShares) {
    test::EnglishTexts english;
    struct Case {
        double fraction;
        const char* whole;
        const char* oneDigit;
    };
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties: they go to the even
    // neighbor, 12 and 38, where rounding half up would give 13%. The 2 shows that a share above
    // one is not capped at 100%.
    const Case cases[] = {
        {0.125, "12%", "12.5%"}, {0.375, "38%", "37.5%"}, {0.0456, "5%", "4.6%"}, {0.234, "23%", "23.4%"},
        {1, "100%", "100.0%"},   {2, "200%", "200.0%"},   {0, "0%", "0.0%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MetricGrid::percent(c.fraction), q(c.whole)) << c.fraction;
        EXPECT_EQ(ProcessTableModel::cpuText(c.fraction), q(c.oneDigit)) << c.fraction;
    }
    // A missing figure is written as a dash, which keeps it apart from a measured zero, "0.0%" in
    // the cases above.
    EXPECT_EQ(ProcessTableModel::cpuText(std::nullopt), q("–"));
    EXPECT_EQ(ProcessTableModel::memoryText(std::nullopt, ByteUnitStyle::decimal), q("–"));
    // The expected text comes from ByteFormatting itself, so this checks that the cell passes on
    // the count and the unit style, not how bytes are spelled.
    EXPECT_EQ(ProcessTableModel::memoryText(1'500'000, ByteUnitStyle::decimal),
              QString::fromStdString(ByteFormatting::string(1'500'000, ByteUnitStyle::decimal)));
}

TEST(MonitorTexts, DurationsInWholeUnits) {
    test::EnglishTexts english;
    struct Case {
        int minutes;
        const char* text;
    };
    // 135 minutes are 2 × 60 + 15. A zero part is dropped, as in "2 hr", unless nothing else is
    // left, as in "0 min". 1,500 minutes stay "25 hr": this text has no days, unlike the uptime
    // line of the load tile.
    const Case cases[] = {
        {45, "45 min"}, {120, "2 hr"}, {135, "2 hr, 15 min"}, {0, "0 min"}, {1'500, "25 hr"}};
    for (const Case& c : cases)
        EXPECT_EQ(MetricGrid::minutes(c.minutes), q(c.text)) << c.minutes;
}

TEST(MonitorTexts, TheBatteryLine) {
    test::EnglishTexts english;
    struct Case {
        Battery battery;
        const char* text;
    };
    // Builds a battery from the four fields that its line depends on. A nullopt stands for a
    // figure the system did not give, which the line must treat differently from false or zero.
    auto battery = [](std::optional<bool> charging, bool mains, std::optional<int> empty,
                      std::optional<int> full) {
        Battery b;
        b.isCharging = charging;
        b.onACPower = mains;
        b.minutesToEmpty = empty;
        b.minutesToFull = full;
        return b;
    };
    // Charging is looked at first, then mains power, then the time left. So 20 minutes to empty
    // are ignored while on mains, and an unknown charging state reads like "not charging". The
    // times are split into hours: 80 is 1 hr, 20 min and 185 is 3 hr, 5 min.
    const Case cases[] = {
        {battery(true, true, std::nullopt, 80), "Charging, full in 1 hr, 20 min"},
        {battery(true, true, std::nullopt, std::nullopt), "Charging"},
        {battery(false, true, std::nullopt, std::nullopt), "On power adapter"},
        {battery(std::nullopt, true, 20, std::nullopt), "On power adapter"},
        {battery(false, false, 185, std::nullopt), "On battery, 3 hr, 5 min left"},
        {battery(std::nullopt, false, std::nullopt, std::nullopt), "On battery, estimating"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetricGrid::batteryDetail(c.battery), q(c.text));
}

TEST(MonitorTexts, PressureAndHeatNames) {
    // Only 1, 2 and 4 have names. The 3 lies between two known levels and must still come out as
    // unknown, so the lookup has to match exact values and not ranges.
    const std::pair<std::optional<int>, const char*> pressures[] = {
        {1, "normal"},  {2, "warning"}, {4, "critical"},
        {3, "unknown"}, {0, "unknown"}, {std::nullopt, "unknown"}};
    for (const auto& [level, name] : pressures)
        EXPECT_EQ(MetricGrid::pressure(level), q(name));
    // The index is the thermal code. Codes 0 to 3 have names; 4 and 5 check that codes past the
    // last name fall back to "Unknown". The loop's bound of 6 has to match the length of this
    // array.
    const char* heat[] = {"Normal", "Warm", "Hot", "Critical", "Unknown", "Unknown"};
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ(MetricGrid::thermalName(code), q(heat[code])) << code;
}

// Collects the headlines in tile order, so that one comparison covers all eight tiles and their
// positions. The tests below rely on that order when they index tiles: 0 processor, 1 memory, 2
// graphics, 3 disk, 4 network, 5 battery, 6 heat, 7 load.
std::vector<QString> headlines(const std::array<MetricGrid::TileContent, 8>& tiles) {
    std::vector<QString> texts;
    for (const MetricGrid::TileContent& tile : tiles)
        texts.push_back(tile.headline);
    return texts;
}

TEST(MetricTiles, BeforeTheFirstSample) {
    test::EnglishTexts english;
    // With no reading at all, memory and load say "Unknown" while the other tiles say
    // "Measuring…". The empty list of points stands for a history that has not begun.
    auto tiles = MetricGrid::tiles(std::nullopt, {}, ByteUnitStyle::decimal);
    EXPECT_EQ(headlines(tiles),
              (std::vector<QString>{q("Measuring…"), q("Unknown"), q("Measuring…"), q("Measuring…"),
                                    q("Measuring…"), q("Measuring…"), q("Measuring…"), q("Unknown")}));
    for (size_t i = 0; i < tiles.size(); ++i) {
        // The heat tile explains itself even before a sample, because its detail is a fixed text
        // and not a figure. The other tiles have nothing to add yet.
        if (i == 6)
            EXPECT_EQ(tiles[i].details,
                      std::vector<QString>{q("The system's overall thermal state, from its thermal "
                                             "zones. Fan speeds and exact temperatures are not shown.")});
        else
            EXPECT_TRUE(tiles[i].details.empty()) << i;
        // Tiles 0 to 4 have a chart from the start, though an empty one; battery, heat and load
        // have none. An empty chart and a missing chart are therefore two different states.
        EXPECT_EQ(tiles[i].chart.has_value(), i < 5) << i;
        if (tiles[i].chart) {
            EXPECT_TRUE(tiles[i].chart->empty());
            // An empty series has no largest value to scale by, so the top falls back to 1.0 and
            // the chart still has a usable height.
            EXPECT_EQ(Sparkline::top(*tiles[i].chart, tiles[i].chartMaximum), 1.0);
        }
    }
}

TEST(MetricTiles, AFullReading) {
    test::EnglishTexts english;
    SystemReading reading;
    // The shares are fractions of one. Each is rounded by itself: the total 0.375 reads 38%, while
    // user 25% and system 12% add up to 37. Of perCore, the details show only the number of
    // entries, "4 cores".
    reading.cpu =
        SystemReading::CPU{.total = 0.375, .user = 0.25, .system = 0.125, .perCore = {0.1, 0.2, 0.3, 0.9}};
    // The optional has to be filled before its fields are set through the arrow; writing through
    // an empty optional is undefined behavior. The battery below is handled the same way.
    reading.memory.emplace();
    reading.memory->physicalBytes = 17'200'000'000;
    reading.memory->usedBytes = 12'300'000'000;
    reading.memory->swapUsedBytes = 1'000'000'000;
    reading.memory->pressureLevel = 2;
    reading.gpuUtilization = 0.5;
    // The rates are fractional on purpose. The headline cuts them to whole bytes instead of
    // rounding: 1,500,000.9 becomes 1,500,000 and 999.99 becomes 999. The write rate of 0 is a
    // real figure and must be shown, not taken for a missing one.
    reading.diskReadRate = 1'500'000.9;
    reading.diskWriteRate = 0;
    reading.networkInRate = 2'000;
    reading.networkOutRate = 999.99;
    reading.battery.emplace();
    reading.battery->percent = 80;
    reading.battery->isCharging = true;
    reading.battery->minutesToFull = 80;
    reading.battery->cycleCount = 312;
    reading.battery->condition = "Good";
    reading.thermalState = ThermalState::serious;
    reading.loadAverage = SystemReading::LoadAverage{1.5, 0.25, 10};
    // The uptime is in seconds: 3 days and 4 hours are 76 hours, with 5 minutes that is 4,565
    // minutes, or 273,900 seconds. It should read back as "Up 3 days, 4 hr, 5 min".
    reading.uptime = ((3 * 24 + 4) * 60 + 5) * 60;
    auto bytes = [](std::int64_t count) {
        return QString::fromStdString(ByteFormatting::string(count, ByteUnitStyle::decimal));
    };

    auto tiles = MetricGrid::tiles(reading, {}, ByteUnitStyle::decimal);
    // The expected byte counts go through the same formatter as the tiles, so only the words
    // around them are spelled out here. The load averages have two decimals each and are set apart
    // by two spaces.
    EXPECT_EQ(
        headlines(tiles),
        (std::vector<QString>{q("38%"), bytes(12'300'000'000) + q(" of ") + bytes(17'200'000'000), q("50%"),
                              q("Read ") + bytes(1'500'000) + q("/s · Write ") + bytes(0) + q("/s"),
                              q("In ") + bytes(2'000) + q("/s · Out ") + bytes(999) + q("/s"), q("80%"),
                              q("Hot"), q("1.50  0.25  10.00")}));
    EXPECT_EQ(tiles[0].details, std::vector<QString>{q("User 25% · System 12% · 4 cores")});
    EXPECT_EQ(tiles[1].details, std::vector<QString>{q("Pressure warning · Swap ") + bytes(1'000'000'000)});
    // The graphics tile has a detail line only when its figure is missing, as MissingFigures
    // checks; with a figure, the headline says it all.
    EXPECT_TRUE(tiles[2].details.empty());
    EXPECT_EQ(tiles[5].details,
              (std::vector<QString>{q("Charging, full in 1 hr, 20 min"), q("Cycles 312 · Good")}));
    EXPECT_EQ(tiles[7].details, (std::vector<QString>{q("Average runnable tasks over 1, 5 and 15 minutes"),
                                                      q("Up 3 days, 4 hr, 5 min")}));
}

TEST(MetricTiles, MissingFigures) {
    test::EnglishTexts english;
    // Here a reading exists but most of its fields are unset. That is a different case from no
    // reading at all, and some tiles word it differently.
    SystemReading reading;
    reading.memory.emplace();
    reading.memory->physicalBytes = 8'000'000'000;
    // Level 3 has no name, so the memory line says "Pressure unknown". Swap is left unset and is
    // written as "Unknown" in the same line, which keeps both halves in place.
    reading.memory->pressureLevel = 3;
    // Each pair of rates gets only one half: reading for the disk, sending for the network. Either
    // gap is enough to hold back the whole headline, because a half-filled line would suggest that
    // the other rate is zero.
    reading.diskReadRate = 10;
    reading.networkOutRate = 10;
    // A battery that is present but has no figures. Its status line falls back to "On battery,
    // estimating", and with no condition set the second line ends after the cycles, without a
    // dangling " · ".
    reading.battery.emplace();
    // The cast makes a value outside the four named states; 4 is the first code for which
    // thermalName answers "Unknown".
    reading.thermalState = static_cast<ThermalState>(4);
    auto tiles = MetricGrid::tiles(reading, {}, ByteUnitStyle::decimal);
    EXPECT_EQ(tiles[0].headline, q("Measuring…")) << "the sampler's first reading has no processor figures";
    EXPECT_TRUE(tiles[0].details.empty());
    EXPECT_EQ(tiles[1].details[0], q("Pressure unknown · Swap Unknown"));
    // Once a reading has arrived without a graphics figure, the tile stops saying "Measuring…" and
    // gives the reason, since waiting longer is not what the missing figure calls for.
    EXPECT_EQ(tiles[2].headline, q("Unknown"));
    EXPECT_EQ(tiles[2].details, std::vector<QString>{q("The graphics driver did not report its load.")});
    EXPECT_EQ(tiles[3].headline, q("Measuring…")) << "one disk rate is missing";
    EXPECT_EQ(tiles[4].headline, q("Measuring…"));
    EXPECT_EQ(tiles[5].headline, q("Unknown")) << "a battery without a percentage";
    EXPECT_EQ(tiles[5].details, (std::vector<QString>{q("On battery, estimating"), q("Cycles Unknown")}));
    EXPECT_EQ(tiles[6].headline, q("Unknown"));
    EXPECT_EQ(tiles[7].headline, q("Unknown"));
    EXPECT_TRUE(tiles[7].details.empty()) << "no load averages and no uptime";

    // Without a battery the tile says so and has no details, as opposed to the battery above that
    // exists but has no percentage.
    reading.battery.reset();
    // 59 minutes in seconds, just below an hour: the line has neither days nor hours. It also has
    // to appear by itself, without the caption that goes with the load averages.
    reading.uptime = 59 * 60;
    tiles = MetricGrid::tiles(reading, {}, ByteUnitStyle::decimal);
    EXPECT_EQ(tiles[5].headline, q("No battery"));
    EXPECT_TRUE(tiles[5].details.empty());
    EXPECT_EQ(tiles[7].details, std::vector<QString>{q("Up 59 min")}) << "uptime without load averages";
}

TEST(MetricTiles, ChartSeriesLeaveOutMissingFigures) {
    auto at = [](double s) { return Date::fromSecondsSince1970(s); };
    std::vector<MonitorModel::Point> points(4);
    // The points lie two seconds apart, at 0, 2, 4 and 6, so the times in the expected series show
    // which point each value came from.
    for (size_t i = 0; i < points.size(); ++i)
        points[i].at = at(static_cast<double>(i) * 2);
    points[0].cpu = 0.5;
    points[2].cpu = 0.25;
    points[0].diskRead = 3;
    points[0].diskWrite = 4;
    // Point 1 has a read rate and no write rate and still counts, as 5,000,000. Point 0 gives 3 +
    // 4 = 7. The read rate thus decides whether a point enters the disk chart, and a missing write
    // rate adds nothing.
    points[1].diskRead = 5'000'000;
    points[2].diskWrite = 9; // without a read rate: left out
    points[3].networkIn = 0.5;
    auto tiles = MetricGrid::tiles(std::nullopt, points, ByteUnitStyle::decimal);
    using Values = std::vector<Sparkline::Value>;
    // Points without a processor figure are skipped, not drawn as zero: the series goes straight
    // from second 0 to second 4.
    EXPECT_EQ(*tiles[0].chart, (Values{{at(0), 0.5}, {at(4), 0.25}}));
    EXPECT_EQ(*tiles[3].chart, (Values{{at(0), 7}, {at(2), 5'000'000}}));
    // Without a fixed top, the largest value sets the scale, but not below 1: the network's only
    // value of 0.5 yields 1, so a trickle does not fill the whole chart. With a fixed top of 1,
    // even a value of 7 leaves it at 1.
    EXPECT_EQ(Sparkline::top(*tiles[3].chart, tiles[3].chartMaximum), 5'000'000);
    EXPECT_EQ(Sparkline::top(*tiles[4].chart, tiles[4].chartMaximum), 1) << "all below one byte a second";
    EXPECT_EQ(Sparkline::top({{at(0), 0.9}}, 1), 1);
    EXPECT_EQ(Sparkline::top({{at(0), 7}}, 1), 1) << "a fixed top";

    // The two times, 0 and 2, are spread over the full width of 100. Heights count downward from
    // the top: the largest value lands at y = 0, and 7 of 5,000,000 lies about 0.000014 above the
    // bottom edge at 10, hence the wider tolerance for that y.
    std::vector<QPointF> placed = Sparkline::place(*tiles[3].chart, std::nullopt, QRectF(0, 0, 100, 10));
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NEAR(placed[0].x(), 0, 1e-9);
    EXPECT_NEAR(placed[0].y(), 10, 1e-4);
    EXPECT_EQ(placed[1], QPointF(100, 0));
}

TEST(MonitorTexts, TheStopDialog) {
    ProcessRow row;
    row.identity.pid = 812;
    row.identity.executable = RawPath("/usr/bin/node");
    row.name = "node";
    using Request = MonitorModel::StopRequest;
    // With no request there is no dialog to name, and the title is an empty string rather than a
    // sentence with gaps.
    EXPECT_EQ(MonitorView::stopTitle(std::nullopt), QString());
    EXPECT_EQ(MonitorView::stopTitle(Request{row, false, std::nullopt}), q("Stop “node” (PID 812)?"));
    EXPECT_EQ(MonitorView::stopTitle(Request{row, true, std::nullopt}), q("Force stop “node” (PID 812)?"));
    // When the request carries an app's name, that name replaces the process's own in the title.
    // The PID stays, as it tells apart two programs of the same name.
    EXPECT_EQ(MonitorView::stopTitle(Request{row, false, q("Node Editor")}),
              q("Stop “Node Editor” (PID 812)?"));
    EXPECT_EQ(MonitorView::stopTitle(Request{row, true, q("Node Editor")}),
              q("Force stop “Node Editor” (PID 812)?"));
    EXPECT_EQ(MonitorView::stopButtonTitle(Request{row, false, std::nullopt}), q("Stop"));
    EXPECT_EQ(MonitorView::stopButtonTitle(Request{row, true, std::nullopt}), q("Force Stop"));

    // The wording follows the way the stop is carried out. Without an app name the process gets
    // SIGTERM; with one the app is asked to quit; a forced stop of an app refers back to the
    // request it did not follow. The path on the first line is the same in all three.
    EXPECT_EQ(MonitorView::stopMessage(Request{row, false, std::nullopt}),
              q("/usr/bin/node\n\nIt is asked to stop (SIGTERM). Programs usually save and exit; unsaved "
                "work in it "
                "may be lost."));
    EXPECT_EQ(MonitorView::stopMessage(Request{row, false, q("Node Editor")}),
              q("/usr/bin/node\n\nThe app is asked to quit, as when you choose Quit. It may ask you to save "
                "your work "
                "first."));
    EXPECT_EQ(MonitorView::stopMessage(Request{row, true, q("Node Editor")}),
              q("/usr/bin/node\n\nIt did not quit when asked. A forced stop ends it immediately; anything it "
                "has not "
                "saved is lost."));
    // Without a known path the first line must not be left blank. Only the start of the message is
    // compared, as the rest is covered above.
    row.identity.executable.reset();
    EXPECT_TRUE(
        MonitorView::stopMessage(Request{row, false, std::nullopt}).startsWith(q("Unknown program\n\n")));
}

TEST(MonitorTexts, ProgramsOfRowsAndPorts) {
    test::MonitorFixture fixture;
    // Three grades of knowledge: an own process with its path, an own process without one, and
    // another user's. The last two both lack a path but read differently, "Unknown" and "Not
    // readable".
    fixture.add(812, {.name = "node", .executable = "/usr/bin/node"});
    fixture.add(813, {.name = "helper"});
    fixture.add(900, {.name = "postgres", .own = false});
    MonitorModel& monitor = fixture.make();
    monitor.attach();
    // The rows exist only after a sample. The assertion ends the test here if none comes, before
    // the lines below dereference what process() returns.
    ASSERT_TRUE(fixture.ticks(1));
    EXPECT_EQ(ProcessTableModel::programText(*monitor.process(812)), q("/usr/bin/node"));
    EXPECT_EQ(ProcessTableModel::programText(*monitor.process(813)), q("Unknown"));
    EXPECT_EQ(ProcessTableModel::programText(*monitor.process(900)), q("Not readable"));
    EXPECT_EQ(PortTableModel::programText(monitor, 812), q("node (PID 812)"));
    // No process 4242 was added. A port whose owner is not among the sampled processes still gets
    // a text with its PID.
    EXPECT_EQ(PortTableModel::programText(monitor, 4242), q("Unknown (PID 4242)"));
}

TEST(MonitorTexts, AnyNameAProgramGivesItselfShowsOnOneLineWithItsControlsEscaped) {
    struct Case {
        const char* name;
        std::string raw;
        const char* shown;
    };
    // Each control byte becomes \x and two uppercase hex digits. The override character U+202E is
    // three bytes in UTF-8, E2 80 AE, and so yields three escapes; left as it is, it would make
    // the rest of the name display in reverse order. Accented and Japanese letters are not
    // controls and pass unchanged.
    const Case cases[] = {
        {"plain", "node", "node"},
        {"a newline", "two\nlines (x)", "two\\x0Alines (x)"},
        {"a tab, a carriage return, an escape", "a\tb\rc\x1B[31m", "a\\x09b\\x0Dc\\x1B[31m"},
        {"a right-to-left override", "evil\u202Etxt.exe", "evil\\xE2\\x80\\xAEtxt.exe"},
        {"letters of any script stay", "caf\u00E9 \u65E5\u672C", "caf\u00E9 \u65E5\u672C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessRow row;
        row.name = c.raw;
        EXPECT_EQ(MonitorModel::shownName(row), q(c.shown));
    }

    // Cut short after 80 characters, never inside a character outside the basic plane.
    ProcessRow row;
    // 200 characters are cut to 79 and an ellipsis, so the ellipsis counts toward the limit of 80.
    row.name = std::string(200, 'x');
    QString cut = MonitorModel::shownName(row);
    EXPECT_EQ(cut.size(), MonitorModel::nameLength);
    EXPECT_EQ(cut, QString(79, QLatin1Char('x')) + QChar(0x2026));
    // Each emoji takes two UTF-16 units, so the name has 78 + 4 = 82 and must be cut. Keeping 79
    // units would leave half of the first emoji, so the cut moves back to 78 and the result has 79
    // units with the ellipsis.
    row.name = std::string(78, 'x') + "\U0001F600\U0001F600";
    cut = MonitorModel::shownName(row);
    EXPECT_EQ(cut, QString(78, QLatin1Char('x')) + QChar(0x2026)) << "the emoji is not split";
    row.name = std::string(78, 'x') + "\U0001F600";
    EXPECT_EQ(MonitorModel::shownName(row).size(), 80) << "exactly 80 UTF-16 units fit";

    // The process list, the port list, the stop dialog and the messages alike.
    test::MonitorFixture fixture;
    // The process calls itself "two", but the texts below show the last part of its path, newline
    // included. The escaping must therefore cover names taken from a path as well as those a
    // process reports.
    fixture.add(812, {.name = "two", .executable = "/tmp/two\nlines (x)"});
    fixture.add(813, {.name = "tab\there"});
    // The port is tied to the process through the socket's number: 77 is among the sockets of 812
    // and also the listening entry on port 8080.
    fixture.processes->sockets[812] = {77};
    fixture.processes->listening = {{77, 8080, "127.0.0.1", false}};
    MonitorModel& monitor = fixture.make();
    monitor.attach();
    ASSERT_TRUE(fixture.ticks(1));
    EXPECT_EQ(PortTableModel::programText(monitor, 812), q("two\\x0Alines (x) (PID 812)"));
    EXPECT_EQ(MonitorView::stopTitle(MonitorModel::StopRequest{*monitor.process(812), false, std::nullopt}),
              q("Stop \u201Ctwo\\x0Alines (x)\u201D (PID 812)?"));
    // Takes the text up to the first newline. Were the path not escaped, its own newline would end
    // the line at "/tmp/two" and the rest would pass for part of the message.
    EXPECT_EQ(MonitorView::stopMessage(MonitorModel::StopRequest{*monitor.process(812), false, std::nullopt})
                  .section(QLatin1Char('\n'), 0, 0),
              q("/tmp/two\\x0Alines (x)"));
    // The table model is built on both appModel and monitor, so it is declared after them and
    // destroyed before them.
    test::AppModelFixture app;
    std::unique_ptr<AppModel> appModel = app.make();
    ProcessTableModel rows(*appModel, monitor);
    // Goes through each cell and also its tooltip, so that a column that writes a name or path
    // without escaping it is caught here too.
    for (int row = 0; row < rows.rowCount(); ++row)
        for (int column = 0; column < rows.columnCount(); ++column)
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
                QString cell = rows.index(row, column).data(role).toString();
                EXPECT_FALSE(cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\t')))
                    << cell.toStdString();
            }
    // "lines" is not in the reported name "two"; it is in the path and in the name shown. The
    // search has to look at these, or a user could not find a row by the text on screen.
    monitor.setSearch(q("lines"));
    ASSERT_EQ(monitor.visibleProcesses().size(), 1u) << "found by what it shows";
    EXPECT_EQ(monitor.visibleProcesses()[0].identity.pid, 812);
}

TEST(MonitorTexts, StopButtonLooks) {
    test::MonitorFixture fixture;
    fixture.add(812, {.name = "node", .executable = "/usr/bin/node"});
    fixture.add(813, {.name = "helper"});
    fixture.add(814, {.name = "gnome-shell", .executable = "/usr/bin/gnome-shell"});
    // The path places the process in the desktop session's slice of the user running the tests;
    // the user ID is read at run time so that it matches on any machine. This is what sets 814
    // apart from 812, which also has a known path but may be stopped.
    fixture.processes->controlGroups[814] = "/user.slice/user-" + std::to_string(::getuid()) +
                                            ".slice/user@" + std::to_string(::getuid()) +
                                            ".service/session.slice/org.gnome.Shell@wayland.service";
    fixture.add(900, {.name = "postgres", .own = false, .executable = "/usr/lib/postgresql/15/bin/postgres"});
    // Registers 812 as a running app with a name of its own, besides being a process.
    fixture.applications->running[812] = {q("Node"), q("node"), true, {}};
    MonitorModel& monitor = fixture.make();
    monitor.attach();
    ASSERT_TRUE(fixture.ticks(1));
    using Kind = StopButton::Kind;
    // A look is a kind, a button text and a reason. A button that can be pressed has a text and no
    // reason; a locked one has a reason and no text.
    EXPECT_EQ(StopButton::look(monitor, *monitor.process(812)),
              (StopButton::Look{Kind::stop, q("Stop…"), {}}));
    EXPECT_EQ(StopButton::look(monitor, *monitor.process(813)),
              (StopButton::Look{
                  Kind::locked, {}, q("Its program could not be identified, so it is not stopped.")}));
    EXPECT_EQ(StopButton::look(monitor, *monitor.process(814)),
              (StopButton::Look{
                  Kind::locked,
                  {},
                  q("It is part of your desktop; stopping it could log you out or break the system.")}));
    EXPECT_EQ(StopButton::look(monitor, *monitor.process(900)),
              (StopButton::Look{Kind::locked, {}, q("It belongs to another user or to the system.")}));
    EXPECT_EQ(StopButton::identifier(812), q("monitor.stop.812"));

    // A copy of the row, used for the request and for both looks, so that the only thing that
    // changes between them is the clock.
    ProcessRow node = *monitor.process(812);
    monitor.confirmStop({node, false, q("Node")});
    // The clock is moved by hand, so no real time passes. 3 after the request the button still
    // waits; at 3 + 2 = 5 the wait is over and it offers the forced stop.
    fixture.clock->advance(3);
    EXPECT_EQ(StopButton::look(monitor, node), (StopButton::Look{Kind::stopping, q("Stopping…"), {}}));
    fixture.clock->advance(2);
    EXPECT_EQ(StopButton::look(monitor, node), (StopButton::Look{Kind::forceStop, q("Force Stop…"), {}}));
}

TEST(MonitorTexts, TheTrayPanelsFigures) {
    test::EnglishTexts english;
    EXPECT_EQ(MenuBarMonitor::cpuText(std::nullopt), q("Measuring…"));
    SystemReading reading;
    // An empty reading must read the same as none, since the first sample has no processor share
    // yet.
    EXPECT_EQ(MenuBarMonitor::cpuText(reading), q("Measuring…")) << "the first reading";
    EXPECT_EQ(MenuBarMonitor::memoryText(reading, ByteUnitStyle::decimal), q("Measuring…"));
    reading.cpu = SystemReading::CPU{.total = 0.234, .user = 0.2, .system = 0.034, .perCore = {}};
    reading.memory.emplace();
    reading.memory->usedBytes = 12'300'000'000;
    reading.memory->physicalBytes = 17'200'000'000;
    EXPECT_EQ(MenuBarMonitor::cpuText(reading), q("23%"));
    auto bytes = [](std::int64_t count, ByteUnitStyle style) {
        return QString::fromStdString(ByteFormatting::string(count, style));
    };
    EXPECT_EQ(MenuBarMonitor::memoryText(reading, ByteUnitStyle::decimal),
              bytes(12'300'000'000, ByteUnitStyle::decimal) + q(" of ") +
                  bytes(17'200'000'000, ByteUnitStyle::decimal));
    // The same reading again in the other style: the style is given with each call and must reach
    // both figures of the line.
    EXPECT_EQ(MenuBarMonitor::memoryText(reading, ByteUnitStyle::binary),
              bytes(12'300'000'000, ByteUnitStyle::binary) + q(" of ") +
                  bytes(17'200'000'000, ByteUnitStyle::binary));

    // Only the plain free space is known at first and is shown. Once the space for important use
    // is set, it takes precedence, though both figures are still there: 5 GB instead of 2 GB.
    Volume volume;
    volume.capacity.freeBytes = 2'000'000'000;
    EXPECT_EQ(MenuBarMonitor::freeText(volume, ByteUnitStyle::decimal),
              bytes(2'000'000'000, ByteUnitStyle::decimal));
    volume.capacity.availableForImportantUsage = 5'000'000'000;
    EXPECT_EQ(MenuBarMonitor::freeText(volume, ByteUnitStyle::decimal),
              bytes(5'000'000'000, ByteUnitStyle::decimal))
        << "the space for important use, where known";
}

} // namespace
} // namespace brevanto
