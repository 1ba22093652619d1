/*
 * Turns a System Data report into a flat list of headings, captions and disclosure rows and shows
 * it in a dialog. The constructor builds the header and the body once; after that refresh()
 * chooses between list and placeholder and replaces the rows whenever the report or the unit style
 * changes. All wording, grouping and order is decided in content(), which is static and works from
 * a report and a unit style, so it can be called without a dialog. The helpers before it fix how
 * each sort of row looks.
 */
#include "SystemData/SystemDataCoverageSheet.h"

#include "Coverage/PathText.h"
#include "Design/EmptyState.h"
#include "Design/SheetPresentation.h"
#include "Design/WrappedText.h"
#include "Overview/StatusCards.h"
#include "StorageDomain/ByteFormatting.h"
#include "SystemData/SheetChrome.h"
#include "SystemData/SystemDataModel.h"
#include "SystemData/SystemDataSheetTexts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace brevanto {

namespace {

using SystemDataSheetTexts::shown;

const QString dot = QStringLiteral(" \u00B7 ");

// The length is passed along because a string view need not end in a zero byte.
QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

SheetRow heading(QString title) {
    SheetRow row;
    row.kind = SheetRow::Kind::heading;
    row.lines = {SheetLine(std::move(title))
                     .in(TextStyle::subheadline, TextColor::secondary())
                     .weighted(QFont::DemiBold)};
    return row;
}

SheetRow labelled(QString label, QString value) {
    SheetRow row;
    row.lines = {SheetLine(std::move(label)).trailed(std::move(value))};
    return row;
}

// A limit of 0 lines lets the note wrap as far as it needs, so no part of an explanation is cut
// off.
SheetRow caption(QString note, TextStyle style = TextStyle::caption) {
    SheetRow row;
    row.lines = {SheetLine(std::move(note)).in(style, TextColor::secondary()).lines(0)};
    return row;
}

// The path may be shortened in the middle to fit two lines; the tool tip keeps it whole.
SheetRow sample(const RawPath& path) {
    SheetRow row;
    row.lines = {SheetLine(displayText(path)).in(TextStyle::caption).path().lines(2)};
    row.toolTip = displayText(path);
    return row;
}

// The id is what keeps the row open when refresh() sets new rows, so it must stay the same between
// reports and differ between the sections: "resolved" and "new" here.
SheetRow samples(std::string id, QString label, const std::vector<RawPath>& paths) {
    SheetRow row;
    row.kind = SheetRow::Kind::disclosure;
    row.id = std::move(id);
    row.lines = {SheetLine(std::move(label))};
    for (const RawPath& path : paths)
        row.children.push_back(sample(path));
    return row;
}

} // namespace

// Both models are kept by reference and have to outlive the dialog.
SystemDataCoverageSheet::SystemDataCoverageSheet(AppModel& model, SystemDataModel& systemData,
                                                 QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , systemData_(systemData) {
    setObjectName(QStringLiteral("systemData.coverage"));
    SheetLook::prepare(*this, QStringLiteral("Scan Coverage"), leastSize, idealSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SheetChrome::Header header = SheetChrome::addHeader(
        *this, *column, QStringLiteral("Scan Coverage"),
        SheetChrome::caption(
            QStringLiteral("Folders the scan could not read, why, and what would change that. Their "
                           "sizes are unknown and never zero."),
            this));
    title_ = header.title;
    done_ = header.done;
    SheetChrome::Body body =
        SheetChrome::addBody(*this, *column, "list.bullet.rectangle", QStringLiteral("No report yet"),
                             QString(), QStringLiteral("systemData.coverage.list"));
    body_ = body.stack;
    placeholder_ = body.placeholder;
    list_ = body.list;

    // A change of unit style needs new rows as well, because the sizes are already formatted text
    // inside them.
    connect(&systemData_, &SystemDataModel::reportChanged, this, &SystemDataCoverageSheet::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &SystemDataCoverageSheet::refresh);
    // The signals tell only of later changes, so the first content is drawn here.
    refresh();
}

SystemDataCoverageSheet::~SystemDataCoverageSheet() = default;

void SystemDataCoverageSheet::refresh() {
    const std::optional<SystemDataReport>& report = systemData_.report();
    // The cast gives both branches of the conditional one pointer type; list and placeholder are
    // of unrelated widget classes.
    body_->setCurrentWidget(report ? static_cast<QWidget*>(list_) : placeholder_);
    // Without a report the list is emptied as well as hidden, so no rows of an earlier report
    // remain in it.
    list_->rows()->setRows(report ? content(*report, model_.unitStyle()) : std::vector<SheetRow>{});
}

// Sections come in a fixed order: reasons, comparison with the previous scan, actions, paths. The
// pointers collected first refer into the report, which must not change while this runs.
std::vector<SheetRow> SystemDataCoverageSheet::content(const SystemDataReport& report, ByteUnitStyle style) {
    std::vector<const StorageCoverageGap*> unreadable;
    // Entries whose reason is not a gap are left out here once, and so from the counts, the
    // reasons and the paths alike.
    for (const StorageCoverageGap& gap : report.coverageGaps)
        if (isGap(gap.reason))
            unreadable.push_back(&gap);

    std::vector<SheetRow> rows;
    // Reasons, most folders first.
    rows.push_back(heading(QStringLiteral("Unreadable folders by reason (%1 retained, %2 more not recorded)")
                               .arg(unreadable.size())
                               .arg(report.droppedCoverageGaps)));
    // For each reason, the number of folders and the distinct titles of the suggested actions.
    // Three folders with one reason, two suggesting A and one B, give a count of 3 and the actions
    // A and B once each.
    std::map<CoverageReason, std::pair<std::size_t, std::set<std::string>>> reasons;
    std::vector<CoverageReason> firstSeen;
    for (const StorageCoverageGap* gap : unreadable) {
        auto [it, added] = reasons.try_emplace(gap->reason);
        if (added)
            firstSeen.push_back(gap->reason);
        ++it->second.first;
        it->second.second.insert(std::string(title(gap->suggestedAction)));
    }
    // Reasons with equal counts keep the order in which they were first seen: counts of 2, 5 and 2
    // become 5, 2, 2, with the two pairs not swapped. A plain sort could reorder them. The lookups
    // add nothing to the map, since each reason in the list already has its entry.
    std::stable_sort(firstSeen.begin(), firstSeen.end(),
                     [&](CoverageReason a, CoverageReason b) { return reasons[a].first > reasons[b].first; });
    for (CoverageReason reason : firstSeen) {
        const auto& [count, actions] = reasons[reason];
        // A std::set of UTF-8 texts orders them by code point.
        QStringList titles;
        for (const std::string& action : actions)
            titles << QString::fromStdString(action);
        SheetRow row;
        row.lines = {SheetLine(text(title(reason))).weighted(QFont::Medium).trailed(QString::number(count)),
                     SheetLine(titles.join(dot)).in(TextStyle::caption, TextColor::secondary()).lines(0)};
        rows.push_back(std::move(row));
    }

    // The report carries a comparison only sometimes; without one the whole section is missing
    // rather than filled with zeros.
    if (const std::optional<CoverageComparison>& comparison = report.coverageComparison) {
        rows.push_back(heading(QStringLiteral("Since the previous scan (scan %1 \u2192 %2)")
                                   .arg(comparison->olderScanID)
                                   .arg(comparison->newerScanID)));
        rows.push_back(
            labelled(QStringLiteral("Became readable"), QString::number(comparison->resolvedCount)));
        rows.push_back(labelled(QStringLiteral("Became unreadable"), QString::number(comparison->newCount)));
        rows.push_back(
            labelled(QStringLiteral("Still unreadable"), QString::number(comparison->persistingCount)));
        rows.push_back(labelled(
            QStringLiteral("Total gaps"),
            QStringLiteral("%1 \u2192 %2").arg(comparison->olderGapCount).arg(comparison->newerGapCount)));
        for (const std::string& note : comparison->notes)
            rows.push_back(caption(QString::fromStdString(note)));
        // The samples have their own number in the label because it is the length of this list,
        // while the count above comes from a separate field. Without samples there is no
        // disclosure row, which would open on nothing.
        if (!comparison->resolvedSamples.empty())
            rows.push_back(
                samples("resolved",
                        QStringLiteral("Became readable (%1 shown)").arg(comparison->resolvedSamples.size()),
                        comparison->resolvedSamples));
        if (!comparison->newSamples.empty())
            rows.push_back(samples(
                "new", QStringLiteral("Became unreadable (%1 shown)").arg(comparison->newSamples.size()),
                comparison->newSamples));
    }

    // A heading only above what it heads: without an action or an unreadable folder
    // there is nothing to list under it.
    std::vector<SheetRow> actions;
    // Linux has no permission that reveals privacy-protected folders: no row for it.
    if (PermissionLinks::available() && report.fullDiskAccess != "granted")
        actions.push_back(caption(shown(SystemDataSheetTexts::fullDiskAccessNote), TextStyle::callout));
    if (!report.dataLedger())
        actions.push_back(caption(shown(SystemDataSheetTexts::startupLedgerNote), TextStyle::callout));
    if (!actions.empty()) {
        rows.push_back(heading(QStringLiteral("Actions")));
        std::move(actions.begin(), actions.end(), std::back_inserter(rows));
    }

    if (unreadable.empty()) {
        // Gaps that were dropped still happened. With none retained but 3 dropped, this sentence
        // would be untrue, so it is left out.
        if (report.droppedCoverageGaps < 1)
            rows.push_back(caption(QStringLiteral("Every folder the scan reached could be read.")));
        return rows;
    }
    // Nothing is sorted here: the rows keep the order of the report's gaps, on which the words in
    // this heading depend.
    rows.push_back(heading(QStringLiteral("Paths (largest measured directory allocation first)")));
    // Of 620 unreadable folders the first 500 get a row, while the counts by reason above still
    // cover all 620.
    const std::size_t shownPaths = std::min(unreadable.size(), pathRowLimit);
    for (std::size_t i = 0; i < shownPaths; ++i) {
        const StorageCoverageGap& gap = *unreadable[i];
        QString detail = text(title(gap.reason)) + dot + text(title(gap.suggestedAction));
        // The figure is worded as a lower bound for the folder object itself, so that it is not
        // taken for the size of what is inside. Without a measurement nothing is appended, rather
        // than a zero.
        if (gap.measuredDirectoryBytes)
            detail += QStringLiteral(" \u00B7 folder object \u2265 ") +
                      QString::fromStdString(ByteFormatting::string(*gap.measuredDirectoryBytes, style));
        SheetRow row;
        row.spacing = 1;
        row.toolTip = displayText(gap.path);
        row.lines = {SheetLine(displayText(gap.path)).in(TextStyle::caption).path().lines(2),
                     SheetLine(detail).in(TextStyle::caption2, TextColor::secondary()).lines(2)};
        // Evidence makes a third line only when there is some; otherwise the row would have an
        // empty line at its foot.
        if (!gap.evidence.empty()) {
            QStringList evidence;
            for (const std::string& line : gap.evidence)
                evidence << QString::fromStdString(line);
            row.lines.push_back(
                SheetLine(evidence.join(dot)).in(TextStyle::caption2, TextColor::tertiary()).lines(2));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace brevanto
