// The leftovers offscreen: the table's order (confidence first, stable, unmeasured sizes
// below a measured zero), its measuring on show and after each new snapshot but not on a
// filter change, the detail's size text beside the cell's, "Move to Trash…" triggered
// against a recording cleanup model and held while a review is planned, reveal by the
// path's bytes, an empty section, and pictures light and dark (kept with
// BREVANTO_KEEP_PICTURES=1).

#include "Applications/ApplicationSortModel.h"
#include "Applications/LeftoverDetail.h"
#include "Applications/LeftoverTable.h"
#include "ApplicationsFixture.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/RecordingPageModels.h"
#include "TestSupport/ViewTestScope.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

using Confidence = OrphanCandidate::Confidence;

// This path gets no entry in the fake source's sizes, which makes it the one leftover that stays
// unmeasured throughout.
const RawPath slack("/home/u/.config/Slack");
const RawPath gone("/home/u/.var/app/org.gone.App");
const RawPath notes("/home/u/.local/share/notes");
// The last byte, 0xFF, is not valid UTF-8, so this path survives only where its raw bytes are kept
// and not a decoded string.
const RawPath odd(std::string("/home/u/.cache/caf\xFF"));

// Each candidate gets exactly one reason and, unless the caller passes some, no caveats; the
// detail test counts its lines by this.
OrphanCandidate leftover(const RawPath& path, Confidence confidence, AssociatedItemKind kind,
                         std::vector<std::string> caveats = {}) {
    return OrphanCandidate{path,
                           kind,
                           "org.example." + std::string(path.lastComponent()),
                           confidence,
                           {"No installed app has this identifier."},
                           std::move(caveats)};
}

class LeftoverTest : public testing::Test {
protected:
    void SetUp() override {
        // This order is the model's order, to which the table falls back for ties: slack, gone,
        // notes, odd.
        t.source->inventory.orphans = {
            leftover(slack, Confidence::medium, AssociatedItemKind::preferences),
            leftover(gone, Confidence::high, AssociatedItemKind::container,
                     {"A Flatpak of this name may come back."}),
            leftover(notes, Confidence::medium, AssociatedItemKind::applicationSupport),
            leftover(odd, Confidence::high, AssociatedItemKind::caches)};
        t.source->inventory.takenAt = Date::fromSecondsSince1970(1000);
        // Two zeros of different meaning: notes is completely measured and empty, while odd is
        // incomplete with 2 files counted, so its zero is only a lower bound.
        t.source->sizes = {{gone, sized(3'500'000)}, {notes, sized(0, true, 0)}, {odd, sized(0, false, 2)}};
        t.model->setSection(ApplicationsModel::Section::leftovers);
    }

    std::vector<RawPath> order(LeftoverTable& table) { return table.shownPaths(); }

    // Finds a child by type and object name, and returns null when there is none.
    template <typename T = QWidget>
    static T* part(LeftoverDetail& view, const char* name) {
        return view.widget()->findChild<T*>(QString::fromUtf8(name));
    }
    // Reads a fact as a user would find it, by its accessible label. A label that is not there
    // gives "(none)", so a missing fact fails as a wrong text.
    static QString factValue(LeftoverDetail& view, const QString& label) {
        for (QWidget* fact : view.widget()->findChildren<QWidget*>(QStringLiteral("fact")))
            if (fact->accessibleName() == label) {
                if (auto* text = fact->findChild<QLabel*>(QStringLiteral("value")))
                    return text->text();
                // A value that is not a plain label is read through its accessible name instead.
                return fact->findChild<QWidget*>(QStringLiteral("value"))->accessibleName();
            }
        return QStringLiteral("(none)");
    }

    // Members are destroyed in reverse order, so the scope is set up before the model, the cleanup
    // recorder and the desktop and outlives them all.
    ViewTestScope scope;
    ModelUnderTest t;
    RecordingCleanupModel cleanup;
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();
};

TEST_F(LeftoverTest, ConfidenceFirstThenSizesWithUnmeasuredBelowZero) {
    LeftoverTable table(*t.model, ByteUnitStyle::decimal);
    EXPECT_EQ(table.rows()->rowCount(), 0) << "no inventory yet: empty";
    t.model->refresh();
    // Slack is left out of this call, so it has no measurement when the rows are sorted by size.
    t.model->measure({gone, notes, odd});
    EXPECT_EQ(order(table), (std::vector<RawPath>{gone, odd, slack, notes}))
        << "high first, ties in model order";

    // The 3.5 million bytes of gone come first, then notes and odd with equal zeros, then slack
    // with no figure.
    table.sorted()->setKeys({{LeftoverRows::size, Qt::DescendingOrder}});
    EXPECT_EQ(order(table), (std::vector<RawPath>{gone, notes, odd, slack}))
        << "a measured zero above the unmeasured; equal zeros keep the model's order";
    // Turned round, slack leads: a missing size ranks below zero in the sort itself and is not
    // pinned to the end of the table.
    table.sorted()->setKeys({{LeftoverRows::size, Qt::AscendingOrder}});
    EXPECT_EQ(order(table).front(), slack);

    // A click on a column's title makes it the first key; again reverses it.
    table.sorted()->setKeys({{LeftoverRows::confidence, Qt::DescendingOrder}});
    // The header's signal is emitted directly, which takes the same path as a click without
    // needing a visible header.
    emit table.horizontalHeader()->sectionClicked(LeftoverRows::item);
    EXPECT_EQ(table.sorted()->keys().front(),
              (ApplicationSortModel::Key{LeftoverRows::item, Qt::AscendingOrder}));
    // Names compare without regard to case; by plain bytes the capital S of Slack would put it
    // ahead of notes.
    EXPECT_EQ(order(table), (std::vector<RawPath>{odd, notes, gone, slack}));

    // The cells: confidence, the kind under the name, and the size rules.
    const LeftoverRows& rows = *table.rows();
    // Looks a row up by path in the unsorted row model, so the sort keys set above do not matter.
    // A path that is not found gives an empty string, which matches none of the expected texts.
    auto cell = [&](const RawPath& path, int column) {
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.rows()[static_cast<size_t>(row)].id() == path)
                return rows.index(row, column).data().toString();
        return QString();
    };
    EXPECT_EQ(cell(gone, LeftoverRows::confidence), "High");
    EXPECT_EQ(cell(slack, LeftoverRows::confidence), "Medium");
    EXPECT_EQ(cell(slack, LeftoverRows::size), QString::fromUtf8("—"));
    EXPECT_EQ(cell(odd, LeftoverRows::size),
              QString::fromUtf8("≥ ") +
                  QString::fromStdString(ByteFormatting::string(0, ByteUnitStyle::decimal)));
    // The byte that cannot be decoded is written out as a backslash, an x and two hex digits, so
    // the name stays readable and distinct.
    EXPECT_EQ(cell(odd, LeftoverRows::item), QString::fromUtf8("caf\\xFF"));

    t.model->setFilterText("zzz");
    EXPECT_EQ(table.rows()->rowCount(), 0) << "every leftover filtered out";
    EXPECT_EQ(LeftoverTable::emptyText, "No leftovers found.");
}

TEST_F(LeftoverTest, TheTableMeasuresOnShowAndAfterEachSnapshotOnly) {
    t.model->refresh();
    // The count is taken after the refresh, so only calls caused by the table are counted from
    // here.
    const size_t before = t.source->measureCalls.size();
    LeftoverTable table(*t.model, ByteUnitStyle::decimal);
    table.show();
    ASSERT_EQ(t.source->measureCalls.size(), before + 1);
    // A single call asks for every leftover, in the model's order and not in the order the table
    // shows.
    EXPECT_EQ(t.source->measureCalls.back(), (std::vector<RawPath>{slack, gone, notes, odd}));

    t.model->setFilterText("Slack");
    t.model->setFilterText("");
    EXPECT_EQ(t.source->measureCalls.size(), before + 1) << "a filter change alone measures nothing";

    // A new time makes the next refresh deliver a different snapshot, which is what sets off
    // measuring again.
    t.source->inventory.takenAt = Date::fromSecondsSince1970(2000);
    t.model->refresh();
    // At least one further call is required, and the check below looks at the latest one only.
    ASSERT_GE(t.source->measureCalls.size(), before + 2);
    EXPECT_EQ(t.source->measureCalls.back(), (std::vector<RawPath>{slack, gone, notes, odd}))
        << "after a refresh the sizes come back";
    EXPECT_TRUE(t.model->measurements().contains(gone));
}

TEST_F(LeftoverTest, DetailSizeTrashRevealAndSections) {
    t.model->refresh();
    // From here the source records measure calls but keeps their answers back until
    // releaseMeasure, which freezes the state in which sizes are still being measured.
    t.source->holdsMeasure = true;
    LeftoverTable table(*t.model, ByteUnitStyle::decimal);
    table.show(); // the table's measuring now holds every leftover
    const size_t calls = t.source->measureCalls.size();
    LeftoverDetail detail(*t.model, cleanup, desktop, ByteUnitStyle::decimal);
    detail.setLeftover(gone);
    EXPECT_EQ(t.source->measureCalls.size(), calls) << "no second measurement of what is being measured";
    EXPECT_EQ(factValue(detail, "Size"), QString::fromUtf8("Measuring…"));
    // Row 1 is gone, because this row model keeps the inventory's order whatever the table's
    // sorting.
    EXPECT_EQ(table.rows()->index(1, LeftoverRows::size).data().toString(), QString::fromUtf8("—"))
        << "the cell does not show measuring";
    // The leftover is not set again after this, so the detail has to pick up the finished size
    // from the model by itself.
    t.source->releaseMeasure();
    EXPECT_EQ(factValue(detail, "Size"),
              QString::fromStdString(ByteFormatting::string(3'500'000, ByteUnitStyle::decimal)));
    EXPECT_EQ(factValue(detail, "Confidence"), "High");
    EXPECT_EQ(factValue(detail, "Kind"), "Container");

    auto* trash = part<QAbstractButton>(detail, "applications.leftoverTrash");
    ASSERT_NE(trash, nullptr);
    cleanup.setPlanning(true);
    EXPECT_FALSE(trash->isEnabled());
    // Qt ignores a click on a disabled button, so no request may reach the cleanup model while a
    // plan is being made.
    trash->click();
    EXPECT_TRUE(cleanup.leftovers.empty());
    cleanup.setPlanning(false);
    EXPECT_TRUE(trash->isEnabled());
    trash->click();
    ASSERT_EQ(cleanup.leftovers.size(), 1u);
    // The whole candidate is handed over, with its kind, reasons and caveats, not just its path.
    EXPECT_EQ(cleanup.leftovers[0], t.source->inventory.orphans[1]);

    // Without caveats the heading still shows, with no lines.
    detail.setLeftover(odd);
    QList<QWidget*> sections =
        detail.widget()->findChildren<QWidget*>(QStringLiteral("applications.leftoverSection"));
    // Exactly two sections also means that those built for gone have left the widget by the time
    // setLeftover returns.
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[1]->accessibleName(), "Before removing it");
    EXPECT_TRUE(sections[1]->findChildren<WrappedText*>(QStringLiteral("line")).empty());
    // This is the single reason that the leftover helper gives every candidate.
    EXPECT_EQ(sections[0]->findChildren<WrappedText*>(QStringLiteral("line")).size(), 1);

    part<QAbstractButton>(detail, "applications.reveal")->click();
    ASSERT_EQ(desktop->reveals.size(), 1u);
    ASSERT_EQ(desktop->reveals[0].size(), 1);
    // The raw byte 0xFF must arrive as %FF. Had the path passed through decoded text, the byte
    // would have become a replacement character, encoded as %EF%BF%BD, and the address would name
    // another file.
    EXPECT_EQ(desktop->reveals[0][0].toEncoded(), "file:///home/u/.cache/caf%FF");
}

TEST_F(LeftoverTest, PicturesLightAndDark) {
    t.model->refresh();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The colour scheme is switched before any widget is built, so each pass creates its
        // widgets under the scheme it pictures.
        dark ? scope.desktop.dark() : scope.desktop.light();
        // The layout makes the window the parent of the table and the detail, so both are deleted
        // with it at the end of each pass, while the model they use lives on in the fixture.
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto* table = new LeftoverTable(*t.model, ByteUnitStyle::decimal);
        auto* detail = new LeftoverDetail(*t.model, cleanup, desktop, ByteUnitStyle::decimal);
        detail->setFixedWidth(320);
        row->addWidget(table, 1);
        row->addWidget(detail);
        window.resize(900, 460);
        window.show();
        // The window must really be on screen before it is grabbed, or layout and painting might
        // not have happened yet.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        t.model->setSelectedLeftover(gone);
        // Gone is the leftover with a caveat, so the picture shows both of the detail's sections
        // filled.
        detail->setLeftover(gone);
        // Lets pending layout and repaint events run, so the picture shows the selection just
        // made.
        QCoreApplication::processEvents();
        QImage image = Pictures::grab(window, dark ? "leftovers-dark" : "leftovers-light");
        EXPECT_FALSE(image.isNull());
    }
}

} // namespace
} // namespace brevanto::test
