/*
 * Shows the reports of the system data model as one scrolling list, built on the shared sheet
 * header and body. The constructor lays out the widgets once; after that both the model's report
 * changes and a change of the byte unit style lead to `refresh`, which rebuilds the rows from the
 * model's current reports. The sheet keeps no copy of the reports itself. `content` and `sizeText`
 * are static and depend only on their arguments, so the texts can be checked without opening a
 * sheet.
 */
#include "SystemData/ProviderReportsSheet.h"

#include "Coverage/PathText.h"
#include "Design/EmptyState.h"
#include "Design/SheetPresentation.h"
#include "Design/WrappedText.h"
#include "StorageDomain/ByteFormatting.h"
#include "SystemData/SheetChrome.h"
#include "SystemData/SystemDataModel.h"
#include "SystemData/SystemDataSheetTexts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevanto {

namespace {

// Used both to prepare the dialog and as the header's title, so the two cannot differ.
const QString sheetTitle = QStringLiteral("App-Managed Storage");
// Which commands run, said as they are: on Linux only Docker's command line is asked,
// and only what it reads.
constexpr PlatformText sheetCaption{
    "What applications manage inside their own storage. Report only: Brevanto never runs their commands.",
    "What applications manage inside their own storage. Report only: Brevanto asks Docker with read-only "
    "commands (docker --version, docker context show or inspect, docker system df) and never runs one that "
    "changes or removes anything."};

QString formatted(std::int64_t bytes, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(bytes, style));
}

} // namespace

ProviderReportsSheet::ProviderReportsSheet(AppModel& model, SystemDataModel& systemData, QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , systemData_(systemData) {
    setObjectName(QStringLiteral("systemData.providers"));
    SheetLook::prepare(*this, sheetTitle, leastSize, idealSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SheetChrome::Header header = SheetChrome::addHeader(
        *this, *column, sheetTitle, SheetChrome::caption(SystemDataSheetTexts::shown(sheetCaption), this));
    title_ = header.title;
    done_ = header.done;
    // The list name must not be empty here: `addBody` creates a list only for a named one, and
    // `refresh` uses `list_` without testing it for null.
    SheetChrome::Body body =
        SheetChrome::addBody(*this, *column, "shippingbox", QStringLiteral("No provider reports yet"),
                             QString(), QStringLiteral("systemData.providers.list"));
    body_ = body.stack;
    placeholder_ = body.placeholder;
    list_ = body.list;

    // The first fill comes after the body's pointers are set, since `refresh` dereferences them.
    // Both signals share one slot because a new unit style changes the size texts, which are
    // stored in the rows as finished strings.
    connect(&systemData_, &SystemDataModel::providersChanged, this, &ProviderReportsSheet::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &ProviderReportsSheet::refresh);
    refresh();
}

ProviderReportsSheet::~ProviderReportsSheet() = default;

void ProviderReportsSheet::refresh() {
    const std::vector<ProviderStorageReport>& reports = systemData_.providers();
    // The cast gives both branches a common type, as the placeholder and the list are unrelated
    // pointer types to the conditional operator.
    body_->setCurrentWidget(reports.empty() ? static_cast<QWidget*>(placeholder_) : list_);
    // The rows are set even when there are no reports, so the hidden list drops the rows of an
    // earlier refresh.
    list_->rows()->setRows(content(reports, model_.unitStyle()));
}

// An estimate wins over a reported size: with 2 GB estimated and 5 GB reported, the text is the
// "up to" form of 2 GB. The tests ask whether a figure is present, not whether it is above zero,
// so a known zero is formatted and does not become "Unknown".
QString ProviderReportsSheet::sizeText(const ManagedStorageResource& resource, ByteUnitStyle style) {
    if (resource.estimatedRecoverableSize)
        return QStringLiteral("up to ") + formatted(*resource.estimatedRecoverableSize, style);
    if (resource.reportedSize)
        return formatted(*resource.reportedSize, style);
    return QStringLiteral("Unknown");
}

// Each report gives its heading, then its resources or a single "Nothing found." row, then its
// notes. A report with no resources and two notes therefore takes four rows.
std::vector<SheetRow> ProviderReportsSheet::content(const std::vector<ProviderStorageReport>& reports,
                                                    ByteUnitStyle style) {
    std::vector<SheetRow> rows;
    for (const ProviderStorageReport& report : reports) {
        SheetRow heading;
        heading.kind = SheetRow::Kind::heading;
        // Both texts go into one `arg` call, which replaces the markers in a single pass; a title
        // that itself contains "%2" stays as it is, where chained calls would fill it in.
        heading.lines = {SheetLine(QStringLiteral("[%1] %2").arg(
                                       QString::fromStdString(report.title),
                                       QString::fromStdString(report.availability.description())))
                             .in(TextStyle::subheadline, TextColor::secondary())
                             .weighted(QFont::DemiBold)};
        rows.push_back(std::move(heading));
        if (report.resources.empty()) {
            SheetRow nothing;
            nothing.lines = {
                SheetLine(QStringLiteral("Nothing found.")).in(TextStyle::caption, TextColor::secondary())};
            rows.push_back(std::move(nothing));
        }
        for (const ManagedStorageResource& resource : report.resources) {
            SheetRow row;
            row.id = resource.id;
            row.lines.push_back(
                SheetLine(QString::fromStdString(resource.title))
                    .trailed(sizeText(resource, style), TextColor::primary(), TextStyle::caption));
            if (resource.path) {
                // The tooltip also decides what the Copy shortcut takes from the row: with it the
                // path alone is copied, without it all the row's texts.
                row.toolTip = displayText(*resource.path);
                row.lines.push_back(SheetLine(displayText(*resource.path))
                                        .in(TextStyle::caption2, TextColor::secondary())
                                        .path());
            }
            row.lines.push_back(SheetLine(QString::fromStdString(resource.removalConsequences))
                                    .in(TextStyle::caption2, TextColor::secondary())
                                    .lines(0));
            // The management action is only shown as text; the row gets no checkbox or children,
            // so activating it does nothing.
            if (resource.supportedManagementAction)
                row.lines.push_back(SheetLine(QStringLiteral("Guidance: ") +
                                              QString::fromStdString(*resource.supportedManagementAction))
                                        .in(TextStyle::caption2, TextColor::secondary())
                                        .lines(0));
            rows.push_back(std::move(row));
        }
        // Notes follow whether or not resources were found, each as a row of its own, so that a
        // note can be selected and copied separately.
        for (const std::string& note : report.notes) {
            SheetRow line;
            line.lines = {SheetLine(QString::fromStdString(note))
                              .in(TextStyle::caption2, TextColor::secondary())
                              .lines(0)};
            rows.push_back(std::move(line));
        }
    }
    return rows;
}

} // namespace brevanto
