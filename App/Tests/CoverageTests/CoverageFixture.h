#pragma once
// A model to show hand-written scans, coverage summaries and gaps in, for the Coverage
// inspector's and the investigation panel's tests, and a folder retry job the test
// answers by hand.

#include "Coverage/FolderRetryJob.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ViewTestScope.h"

#include <QPromise>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace brevanto::test {

inline CoverageIssue issue(CoverageIssueKind kind, std::string path,
                           std::optional<int32_t> error = std::nullopt) {
    return CoverageIssue{kind, RawPath(std::move(path)), error, std::nullopt};
}

/// A retry job that records each start and answers when the test says.
class ManualRetryJob {
public:
    struct Started {
        CoverageIssue issue;
        std::vector<RawPath> exclusions;
        std::shared_ptr<ScanCancellation> cancellation;
        std::shared_ptr<QPromise<std::optional<ScanSummary>>> promise;
    };

    FolderRetryJob job() {
        return [this](CoverageIssue issue, std::vector<RawPath> exclusions,
                      std::shared_ptr<ScanCancellation> cancellation) {
            auto promise = std::make_shared<QPromise<std::optional<ScanSummary>>>();
            promise->start();
            started.push_back({std::move(issue), std::move(exclusions), std::move(cancellation), promise});
            return promise->future();
        };
    }

    /// Answers start number `index` (the last one when negative).
    void answer(std::optional<ScanSummary> summary, int index = -1) {
        Started& start = started.at(index < 0 ? started.size() - 1 : static_cast<size_t>(index));
        start.promise->addResult(std::move(summary));
        start.promise->finish();
        // The answer arrives as a queued call.
        QCoreApplication::processEvents();
    }

    std::vector<Started> started;
};

inline ScanSummary summaryOf(int64_t directories, int64_t bytes, std::vector<CoverageIssue> issues = {},
                             int64_t dropped = 0, ScanState state = ScanState::completed) {
    ScanSummary summary;
    summary.state = state;
    summary.totals.directories = directories;
    summary.totals.allocatedBytes = bytes;
    summary.issues = std::move(issues);
    summary.droppedIssueCount = dropped;
    return summary;
}

/// A usage of whole volumes with `inUse` bytes in use and, when given, a not-found segment.
inline OverviewUsage usageWith(std::optional<OverviewUsage::Segment> notFound, int64_t inUse, bool complete) {
    OverviewUsage usage;
    usage.scope = OverviewUsage::Scope::volumes;
    usage.volumeInUseBytes = inUse;
    usage.scanIsComplete = complete;
    if (notFound)
        usage.segments.push_back(*notFound);
    return usage;
}

inline OverviewUsage::Segment notFoundSegment(int64_t bytes, std::optional<Int64Range> range) {
    OverviewUsage::Segment segment;
    segment.kind = OverviewUsage::Segment::Kind::of(OverviewUsage::Segment::Kind::Case::notFound);
    segment.bytes = bytes;
    segment.range = range;
    return segment;
}

class CoverageTest : public ::testing::Test {
protected:
    void SetUp() override { model = fixture.make(); }

    /// Shows a scan with this coverage, as the model does when it loads one.
    void show(ScanCoverage coverage, ScanState state = ScanState::completed,
              DirectoryReaderKind reader = DirectoryReaderKind::bulk, int64_t gapCount = 0) {
        ScanSession session = storedScan(7, state, coverage.roots);
        session.reader = reader;
        session.gapCount = gapCount;
        model->setSession(session);
        model->setCoverage(std::move(coverage));
    }

    /// Lets the model scan: a folder target and an open index.
    void allowScans() {
        model->setSelection(ScanTarget::folder(RawPath("/nonexistent/brevanto-tests/data")));
        model->setIndex(fixture.indexOpener->index);
    }

    /// Shows a scan whose overview figures list these gaps.
    void showGaps(std::vector<CoverageIssue> gaps, std::optional<int64_t> gapCount = std::nullopt) {
        ScanSession session = storedScan(9, ScanState::completed, {ScanRoot{RawPath("/srv/data")}});
        session.gapCount = gapCount.value_or(static_cast<int64_t>(gaps.size()));
        model->setSession(session);
        auto index = std::make_shared<FakeStorageIndex>();
        index->issuesCall.answer = std::move(gaps);
        model->overview().refresh(std::nullopt, session, {}, index, StorageLayout{}, false, std::nullopt,
                                  false);
        ASSERT_TRUE(settle(model->overview().task()));
    }

    ViewTestScope scope;
    DesktopScope& desktop = scope.desktop;
    AppModelFixture fixture;
    std::unique_ptr<AppModel> model;
    ManualRetryJob retries;
};

} // namespace brevanto::test
