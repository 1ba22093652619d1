/*
 * Records figures of system data through the model, then reads them back from the INI file, both
 * as raw JSON and through a second model. The fixture puts the INI store in place before a test
 * body runs, and make() hands over whichever store `preferences` points to at that moment.
 * Assigning reopened() and calling make() again therefore plays a restart of the program. One key
 * holds the current figure and the other the history, and the tests check that the two can change
 * or fail separately. The last two tests follow a figure into the report and the summary.
 */
#include "Model/IniPreferences.h"
#include "SystemDataFixture.h"
#include "TestSupport/TempTree.h"

#include <QSignalSpy>

namespace brevanto::test {
namespace {

const QString figureKey = QStringLiteral("systemData.appleObservation");
const QString historyKey = QStringLiteral("systemData.appleObservations");

/// A model over a real INI store in a temporary folder.
struct SystemDataFigure : SystemDataFixture {
    // Must stay declared before `file`, whose initializer asks it for the path.
    TempTree tree;
    RawPath file{tree.path("config/Brevanto.ini")};

    SystemDataFigure() { preferences = std::make_shared<IniPreferences>(file); }

    /// The store as the next start of the program reads it.
    std::shared_ptr<Preferences> reopened() const { return std::make_shared<IniPreferences>(file); }

    // Reads through a store opened anew, so a value that the model's own store only holds in
    // memory is not mistaken for a written one. An absent key gives nullopt, which is how the
    // tests see that a figure was removed.
    std::optional<Json> stored(const QString& key) const {
        std::optional<QByteArray> data = reopened()->data(key);
        if (!data)
            return std::nullopt;
        return Json::parse(data->toStdString());
    }
};

TEST_F(SystemDataFigure, RecordsTheFigureAndItsHistoryAndRestoresThem) {
    clock->advance(1000);
    auto model = make();
    // Zero counts as a real figure and is stored; clearing takes a negative number or no value.
    model->recordAppleSystemData(0);
    ASSERT_TRUE(model->appleObservation());
    EXPECT_EQ(model->appleObservation()->systemDataBytes, 0);
    EXPECT_EQ(model->appleObservation()->source, MeasurementSource::manualEntry);
    std::optional<Json> figure = stored(figureKey);
    ASSERT_TRUE(figure);
    // The three fields checked below are the whole stored object, so a field added to the format
    // has to be reflected here.
    EXPECT_EQ(figure->size(), 3u);
    EXPECT_EQ((*figure)["systemDataBytes"], 0);
    EXPECT_EQ((*figure)["source"], "manualEntry");
    EXPECT_DOUBLE_EQ((*figure)["observedAt"].get<double>(), clock->now().secondsSinceReferenceDate());

    // The first model stays alive so that its values can be compared with those the second one
    // decodes from the file.
    preferences = reopened();
    auto restored = make();
    EXPECT_EQ(restored->appleObservation(), model->appleObservation());
    EXPECT_EQ(restored->appleObservations(), model->appleObservations());
}

TEST_F(SystemDataFigure, TheFiftyFirstRecordingDropsTheOldest) {
    auto model = make();
    // Each recording has its own amount and time. The history holds 50 entries, so the 51st pushes
    // out 1'000'000'000 and the front becomes 2'000'000'000, both in memory and in the file.
    for (std::int64_t bytes = 1; bytes <= 51; ++bytes) {
        clock->advance(1);
        model->recordAppleSystemData(bytes * 1'000'000'000);
    }
    ASSERT_EQ(model->appleObservations().size(), 50u);
    EXPECT_EQ(model->appleObservations().front().systemDataBytes, 2'000'000'000);
    EXPECT_EQ(model->appleObservations().back().systemDataBytes, 51'000'000'000);
    std::optional<Json> history = stored(historyKey);
    ASSERT_TRUE(history && history->is_array());
    ASSERT_EQ(history->size(), 50u);
    EXPECT_EQ((*history)[0]["systemDataBytes"], 2'000'000'000);
    EXPECT_EQ((*history)[49]["systemDataBytes"], 51'000'000'000);
}

TEST_F(SystemDataFigure, ClearingRemovesOnlyTheSingleFigure) {
    auto model = make();
    for (std::int64_t bytes : {10, 20, 30})
        model->recordAppleSystemData(bytes);
    // Attached after the three recordings, so the final count of 0 covers the clearing calls
    // alone.
    QSignalSpy history(model.get(), &SystemDataModel::appleObservationsChanged);
    // A negative number and no value both clear. The second pass also clears a figure that is
    // already gone, which must leave the history at three entries too.
    for (std::optional<std::int64_t> clearing :
         {std::optional<std::int64_t>(-1), std::optional<std::int64_t>()}) {
        model->recordAppleSystemData(clearing);
        EXPECT_FALSE(model->appleObservation());
        EXPECT_FALSE(stored(figureKey));
        EXPECT_EQ(model->appleObservations().size(), 3u);
        ASSERT_TRUE(stored(historyKey));
        EXPECT_EQ(stored(historyKey)->size(), 3u);
    }
    EXPECT_EQ(history.count(), 0);
}

TEST_F(SystemDataFigure, StoredDataThatDoesNotDecodeIsAbsent) {
    auto model = make();
    model->recordAppleSystemData(5);
    model->recordAppleSystemData(6);
    // The JSON breaks off after a comma, so it cannot be parsed. Only the single figure's key is
    // overwritten, which is why both history entries must survive the restart.
    reopened()->setValue(figureKey, QByteArray("{\"systemDataBytes\": 5,"));
    preferences = reopened();
    auto restored = make();
    EXPECT_FALSE(restored->appleObservation());
    EXPECT_EQ(restored->appleObservations().size(), 2u);

    // This text is valid JSON, but the field holds a string where a number belongs. The history
    // then loads as empty instead of failing the model's construction.
    reopened()->setValue(historyKey, QByteArray("[{\"systemDataBytes\": \"many\"}]"));
    preferences = reopened();
    EXPECT_TRUE(make()->appleObservations().empty());
}

TEST_F(SystemDataFigure, TheShownReportAndSummaryChangeAtOnce) {
    auto model = make();
    // Without a report only the fields and the store change.
    model->recordAppleSystemData(1);
    EXPECT_FALSE(model->summary());
    ASSERT_TRUE(refresh(*model, false));
    ASSERT_EQ(model->report()->appleObservation, model->appleObservation());
    // Both spies start after the refresh, so the signals it sends are not counted as effects of
    // the recording.
    QSignalSpy report(model.get(), &SystemDataModel::reportChanged);
    QSignalSpy card(&model->cardSource(), &SystemDataSummarySource::changed);
    model->recordAppleSystemData(42'000'000'000);
    EXPECT_EQ(report.count(), 1);
    EXPECT_GE(card.count(), 1);
    ASSERT_TRUE(model->report()->appleObservation);
    EXPECT_EQ(model->report()->appleObservation->systemDataBytes, 42'000'000'000);
    EXPECT_EQ(model->summary()->appleSystemDataBytes, 42'000'000'000);
    model->recordAppleSystemData(std::nullopt);
    EXPECT_FALSE(model->report()->appleObservation);
    EXPECT_EQ(model->summary()->appleSystemDataBytes, std::nullopt);
}

TEST_F(SystemDataFigure, TheSummaryFollowsTheFigureOverAnOlderReport) {
    auto model = make();
    model->recordAppleSystemData(3);
    // Keeps the pass from finishing until release(), which leaves room to record a second figure
    // in between.
    system->hold();
    QFuture<bool> running = model->refresh(nullptr, {}, {}, RawPath("/home/tester"));
    // An inspection on record shows that the pass is under way with the figure 3. Recording 7
    // before this point could let the pass pick up the new figure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !system->inspections().empty(); }, 30'000));
    // Recorded while the pass runs: the report it publishes was built with the old one.
    model->recordAppleSystemData(7);
    system->release();
    ASSERT_TRUE(awaited(running));
    ASSERT_TRUE(model->report()->appleObservation);
    // The finished report still carries 3, while the summary takes the model's current figure, 7.
    EXPECT_EQ(model->report()->appleObservation->systemDataBytes, 3);
    EXPECT_EQ(model->summary()->appleSystemDataBytes, 7);
}

} // namespace
} // namespace brevanto::test
