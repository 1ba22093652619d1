#pragma once
// The Explained mode of the System Data page: one scrolling column, at most 940 wide and
// centred, that says how the startup disk is used, how large System Data is and how much
// of it the latest inspection explained, what can be cleaned safely now, what each
// category is and what to do about it, and that nothing is ever deleted directly.
// Everything comes from the page model's summary and a few facts of the application
// model; cleanups go to the page model, which opens the cleanup review.
//
// The page keeps only its own state: the open rows and the sheets it presents. It is
// drawn again whenever the summary, the unit style, the scan activity or the volumes
// change.

#include "StorageDomain/SystemDataItem.h"
#include "SystemData/ExplainedRules.h"
#include "SystemDataInspector/SystemDataSummary.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class QVBoxLayout;

namespace brevanto {

class AppModel;
class BucketRow;
class SheetPresentation;
class StyledButton;
class SystemDataModel;

class SystemDataExplained final : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 940;
    static constexpr int columnPadding = 24;
    static constexpr int sectionSpacing = 16;

    /// What the page is drawn from; the page model's own unless a test gives another.
    struct Source {
        std::function<std::optional<SystemDataSummary>()> summary;
        /// The report's top-level group with an identifier.
        std::function<std::optional<SystemDataItem>(std::string_view)> group;
        /// Every item of the report that has a path; none when not given.
        std::function<std::vector<SystemDataItem>()> places;
        /// The report's `fullDiskAccess`; absent without a report.
        std::function<std::optional<std::string>()> reportAccess;
        /// The most the report's cleanup candidates could give back (All locations'
        /// "Recommended cleanup"); absent without a report or a candidate.
        std::function<std::optional<std::int64_t>()> candidateBytes;
    };

    /// The sheets the page presents, each made afresh for the page while it is shown; a
    /// missing one is not built here.
    struct Sheets {
        std::function<QDialog*(QWidget* presenter)> openFiles;
        std::function<QDialog*(QWidget* presenter)> coverage;
    };

    SystemDataExplained(AppModel& app, SystemDataModel& model, Sheets sheets, QWidget* parent = nullptr);

    /// Draws from `source` from now on.
    void setSource(Source source);
    /// Draws the page again from its source.
    void refresh();

    /// The column of cards and sections inside the scroll area.
    QWidget* column() const { return column_; }
    const std::set<std::string>& expanded() const { return expanded_; }
    /// The row of the bucket with this identifier; null when none is drawn.
    BucketRow* row(std::string_view id) const;
    /// Opens or closes a row, as its header does.
    void toggle(const std::string& id);

    /// The deleted-files sheet ("See Which Apps") and the scan coverage sheet ("What
    /// Brevanto Couldn't Read"); each presented while its flag is set.
    SheetPresentation& openFilesSheet() const { return *openFiles_; }
    SheetPresentation& coverageSheet() const { return *coverage_; }

    /// The scan prompt's action: makes the startup volume the target, shows this page
    /// and starts a scan of it. Nothing without a startup volume.
    void scanStartupDisk();

private:
    QWidget* hero(const SystemDataSummary& summary);
    QWidget* scanPrompt();
    QWidget* freeUpNow(const SystemDataSummary& summary);
    QWidget* footnote(const SystemDataSummary& summary);
    QWidget* bucketSection(const QString& title, std::optional<QString> trailing,
                           const std::vector<SystemDataSummary::Bucket>& buckets);
    QWidget* openContent(const SystemDataSummary::Bucket& bucket);
    QWidget* locationRow(const ExplainedRules::ListedLocation& location);
    /// The line of what the listed places leave out of a row's figure.
    QWidget* elsewhereRow(std::int64_t bytes);
    QWidget* actionControls(const SystemDataSummary::Bucket& bucket,
                            const std::vector<SystemDataItem>& locations);
    void runControl(const ExplainedRules::Control& control, const SystemDataSummary::Bucket& bucket,
                    const std::vector<SystemDataItem>& locations);

    AppModel& app_;
    SystemDataModel& model_;
    Sheets sheets_;
    Source source_;
    QWidget* column_;
    QVBoxLayout* sections_;
    std::set<std::string> expanded_;
    std::vector<BucketRow*> rows_;
    SheetPresentation* openFiles_;
    SheetPresentation* coverage_;
};

} // namespace brevanto
