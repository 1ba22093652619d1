/*
 * Supplies the data, fake sources and text readers with which tests put the Overview page in a
 * known state and check what it shows. OverviewTest swaps the overview's builder for one that
 * returns nextUsage, so showSession() stores a bar, hands the model a session, refreshes and waits
 * for that work to settle. The cleanup and system-data fakes are plain fields a test fills in;
 * assigning them emits nothing, so publish() must follow when a page already exists. The readers
 * process pending events first, then search the widgets visible under a root.
 */
#pragma once
// An application model for the Overview page's tests: the overview's builder answers
// the bar a test sets, a fake index is open, and the helpers read what the page shows
// (the texts of its visible views, in order) and make the records it draws.

#include "Design/Metric.h"
#include "Design/PlainButton.h"
#include "Design/SectionLabel.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "Overview/OverviewCardSources.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ViewTestScope.h"

#include <QApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace brevanto::test {

using Segment = OverviewUsage::Segment;
using Case = Segment::Kind::Case;

// Range, detail and the lower-bound flag keep their defaults; volumeUsage() sets them afterwards
// on the segments that need them.
inline Segment segment(Segment::Kind kind, std::string title, std::int64_t bytes, int colorIndex = 0) {
    Segment s;
    s.kind = kind;
    s.title = std::move(title);
    s.bytes = bytes;
    s.colorIndex = colorIndex;
    return s;
}

inline Segment rootSegment(std::int64_t node, std::string title, std::int64_t bytes, int colorIndex) {
    return segment(Segment::Kind::scannedRoot(node), std::move(title), bytes, colorIndex);
}

// Passes no colour, so colorIndex stays 0, the same index the first scanned root uses.
inline Segment caseSegment(Case value, std::string title, std::int64_t bytes) {
    return segment(Segment::Kind::of(value), std::move(title), bytes);
}

/// A folder scan of three items and the rest of what it measured.
inline OverviewUsage folderUsage() {
    // The segments add up to 6 + 2.5 + 0.9 + 0.6 = 10 GB, which makes "Videos" 60 % of the bar.
    OverviewUsage usage;
    usage.scope = OverviewUsage::Scope::folder;
    usage.scanIsComplete = true;
    usage.segments = {rootSegment(11, "Videos", 6'000'000'000, 0),
                      rootSegment(12, "node_modules", 2'500'000'000, 1),
                      rootSegment(13, "Documents", 900'000'000, 2),
                      caseSegment(Case::otherScanned, "Everything else", 600'000'000)};
    // Summing the segments keeps the total equal to the bar's parts when a figure above is edited.
    for (const Segment& s : usage.segments)
        usage.totalBytes += s.bytes;
    return usage;
}

/// A volume scan with an unexplained remainder, free space and three causes.
inline OverviewUsage volumeUsage() {
    OverviewUsage usage;
    usage.scope = OverviewUsage::Scope::volumes;
    usage.scannedVolumeTitles = {"Data"};
    Segment notFound = caseSegment(Case::notFound, "Not found by the scan", 40'000'000'000);
    // The 40 GB estimate lies inside its 30 to 50 GB range; keep it there when changing either.
    notFound.range = Int64Range{30'000'000'000, 50'000'000'000};
    notFound.detail = "What the volume reports in use beyond the files the scan could read.";
    Segment home = rootSegment(21, "home", 120'000'000'000, 0);
    home.isLowerBound = true;
    // End to end the segments reach 120, 150, 160, 200 and 500 GB, so any position from 160 to 200
    // GB falls in the unexplained part.
    usage.segments = {home, rootSegment(22, "usr", 30'000'000'000, 1),
                      caseSegment(Case::otherScanned, "Everything else", 10'000'000'000), notFound,
                      caseSegment(Case::free, "Free", 300'000'000'000)};
    for (const Segment& s : usage.segments)
        usage.totalBytes += s.bytes;
    using Kind = OverviewUsage::ResidualCause::Kind;
    // A cause without a byte figure carries nullopt rather than 0; only the purgeable one has an
    // amount here.
    usage.causes = {
        {Kind::unreadableFolders, "Unreadable folders", "12 folders could not be read.", std::nullopt},
        {Kind::purgeable, "Purgeable space", "Space the system may reclaim.", 2'000'000'000},
        {Kind::snapshots, "Snapshots", "No snapshots on this file system.", std::nullopt}};
    return usage;
}

/// The texts of `root`'s visible views, in the order they were made.
inline QStringList shownTexts(const QWidget& root) {
    // Views added to a shown block are shown by a queued call.
    QCoreApplication::processEvents();
    QStringList texts;
    // The search is recursive, so widgets nested in cards and rows are found too.
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // Visibility is judged relative to the root, so the texts can be read even if the root
        // itself was never shown.
        if (!widget->isVisibleTo(&root))
            continue;
        // Each widget gives at most one entry, from the first cast that matches; a button without
        // text falls through to the later casts, and other widgets add nothing.
        if (auto* text = qobject_cast<WrappedText*>(widget))
            texts << text->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
            texts << button->text();
        else if (auto* metric = qobject_cast<Metric*>(widget))
            texts << metric->accessibleName();
        else if (auto* label = qobject_cast<SectionLabel*>(widget))
            texts << label->shownTitle() +
                         (label->trailing() ? QStringLiteral(" | ") + *label->trailing() : QString());
        else if (auto* stat = qobject_cast<StatRow*>(widget))
            texts << stat->label() + QStringLiteral(" | ") + stat->value();
    }
    return texts;
}

// Matches a whole entry, not part of one: a stat row must be asked for as "label | value".
inline bool shows(const QWidget& root, const QString& text) {
    return shownTexts(root).contains(text);
}

/// The visible button titled `title` under `root`; null when none.
template <class Button = QAbstractButton>
Button* buttonTitled(const QWidget& root, const QString& title) {
    // Queued show calls must run first, or a button just added would still count as hidden.
    QCoreApplication::processEvents();
    for (Button* button : root.findChildren<Button*>())
        if (button->text() == title && button->isVisibleTo(&root))
            return button;
    return nullptr;
}

// Answers the page's cleanup questions from fields. The totals are computed from results(), so the
// listed rules and their sum cannot disagree.
class FakeCleanupSource final : public CleanupSummarySource {
public:
    std::optional<Date> detected;
    std::vector<CleanupRuleResult> safe;
    std::vector<CleanupRuleResult> worth;
    std::int64_t staged = 0;
    int detections = 0;

    std::optional<Date> detectedAt() const override { return detected; }
    std::vector<CleanupRuleResult> results(CleanupRule::Group group) const override {
        // Any group other than safeToClear reads the `worth` list.
        const auto& all = group == CleanupRule::Group::safeToClear ? safe : worth;
        std::vector<CleanupRuleResult> found;
        // Rules that found nothing are dropped, so they reach neither the list nor total().
        std::copy_if(all.begin(), all.end(), std::back_inserter(found),
                     [](const CleanupRuleResult& r) { return !r.findings.empty(); });
        return found;
    }
    std::pair<std::int64_t, bool> total(CleanupRule::Group group) const override {
        std::int64_t bytes = 0;
        bool lower = false;
        for (const CleanupRuleResult& r : results(group)) {
            bytes += r.allocatedBytes();
            // One lower-bound rule makes the whole sum a lower bound.
            lower = lower || r.isLowerBound();
        }
        return {bytes, lower};
    }
    std::int64_t stagedCount() const override { return staged; }
    // Only counts the call; it neither sets `detected` nor emits changed().
    void detect() override { ++detections; }
    void publish() { emit changed(); }
};

// Makes one finding per size, with paths ending f0, f1 and so on; an empty list gives a result
// that FakeCleanupSource::results() leaves out.
inline CleanupRuleResult ruleResult(std::vector<std::int64_t> sizes, bool partial = false) {
    CleanupRuleResult result;
    for (size_t i = 0; i < sizes.size(); ++i)
        result.findings.emplace_back(RawPath("/home/tester/.cache/f" + std::to_string(i)), "rule",
                                     NodeKind::file, sizes[i], true, std::nullopt);
    result.isPartial = partial;
    return result;
}

// The three answers are independent, so a test can claim a report exists while there is no summary
// yet.
class FakeSystemDataSource final : public SystemDataSummarySource {
public:
    std::optional<SystemDataSummary> shown;
    bool loading = false;
    bool report = false;

    std::optional<SystemDataSummary> summary() const override { return shown; }
    bool isLoading() const override { return loading; }
    bool hasReport() const override { return report; }
    void publish() { emit changed(); }
};

class OverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before make() creates the model. The builder ignores its inputs and copies nextUsage
        // at the moment it is called.
        fixture.overviewSources.build = [this](const OverviewUsage::Inputs&) { return nextUsage; };
        model = fixture.make();
        model->setIndex(index);
        model->setIndexAttempted(true);
    }

    /// Shows a session and the bar the builder gives for it.
    void showSession(ScanSession session, OverviewUsage usage) {
        // Must precede refresh(), whose builder reads this field.
        nextUsage = std::move(usage);
        model->setSession(session);
        model->overview().refresh(std::nullopt, session, {}, index, StorageLayout{}, false, true, false);
        // On failure ASSERT_TRUE returns from this helper only; the calling test carries on.
        ASSERT_TRUE(settle(model->overview().task()));
    }

    ViewTestScope scope;
    DesktopScope& desktop = scope.desktop;
    AppModelFixture fixture;
    std::shared_ptr<FakeStorageIndex> index = std::make_shared<FakeStorageIndex>();
    OverviewUsage nextUsage;
    // Declared last and so destroyed first, while the index, the fixture and the nextUsage its
    // builder reads still exist.
    std::unique_ptr<AppModel> model;
};

/// A startup disk, a second volume and a session of `files` files.
inline Volume startupDisk(std::int64_t total = 500'000'000'000, std::int64_t free = 120'000'000'000) {
    // Leaves inUseBytes alone; tests that need a reserve between used and free space set it
    // themselves.
    Volume v = volume("uuid:ROOT", "/", {VolumeRole::systemSealed});
    v.name = "Root";
    v.capacity.totalBytes = total;
    v.capacity.freeBytes = free;
    v.isLocal = true;
    v.isInternal = true;
    return v;
}

inline Volume otherDisk() {
    Volume v = volume("uuid:DATA", "/mnt/data");
    v.name = "data";
    v.capacity.totalBytes = 2'000'000'000'000;
    v.capacity.freeBytes = 500'000'000'000;
    v.filesystemType = "ext4";
    v.isLocal = true;
    v.isInternal = false;
    return v;
}

// The end time is set for every state, cancelled and failed included, and lies 83.5 seconds after
// the start.
inline ScanSession finishedScan(std::int64_t id, ScanState state = ScanState::completed,
                                std::int64_t gaps = 0) {
    ScanSession s = storedScan(id, state, {ScanRoot{RawPath("/home/tester/Projects")}});
    s.totals.files = 12'345;
    s.totals.directories = 678;
    s.gapCount = gaps;
    s.startedAt = Date::fromSecondsSince1970(1'772'000'000);
    s.finishedAt = Date::fromSecondsSince1970(1'772'000'083.5);
    return s;
}

} // namespace brevanto::test
