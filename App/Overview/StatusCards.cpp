/*
 * Implements cards that each draw their content from the application model. Their constructors
 * connect the model signals that matter to refresh() and call it once for the first content;
 * refresh() empties a layout and fills it again from the current state. Widgets inside such a
 * layout therefore live only until the next refresh, and pointers to them must not be kept. The
 * scanning card keeps its spinner and buttons outside the emptied part, so they last as long as
 * the card.
 */
#include "Overview/StatusCards.h"

#include "Design/Duration.h"
#include "Design/Metric.h"
#include "Design/PlainButton.h"
#include "Design/Shapes.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/WrappedText.h"
#include "Overview/ActivitySpinner.h"
#include "Overview/LiveScanView.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewWidgets.h"

#include <QBoxLayout>
#include <QPainter>

namespace brevanto {

namespace {

using namespace OverviewWidgets;

// The length is passed along because a string_view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Lets a card create and install its layout within its initialiser list. That works because the
// QWidget base is already constructed by then; the owner takes over the layout.
QVBoxLayout* ownColumn(QWidget* owner, int spacing) {
    auto* layout = column(spacing);
    owner->setLayout(layout);
    return layout;
}

} // namespace

// Decided when the program is built, so the answer cannot change while it runs.
bool PermissionLinks::available() {
#ifdef __APPLE__
    return true;
#else
    return false;
#endif
}

void PermissionLinks::openFullDiskAccess() {
    // Without a pane there is nothing to open, and nothing to say: the buttons that
    // call this are not shown where it is unavailable.
}

// showCoverage may be empty; it is tested at the click, not here.
CoverageSummary::CoverageSummary(AppModel& model, std::function<void()> showCoverage, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , showCoverage_(std::move(showCoverage))
    , content_(ownColumn(this, 8)) {
    connect(&model_, &AppModel::sessionChanged, this, &CoverageSummary::refresh);
    refresh();
}

// Without a session the card is left empty after the clearing, so nothing of an earlier scan
// remains. The page separately decides whether the card is visible.
void CoverageSummary::refresh() {
    clear(content_);
    const std::optional<ScanSession>& session = model_.session();
    if (!session)
        return;
    content_->addWidget(line(QStringLiteral("Scan coverage"), Typography::font(TextStyle::headline)));

    auto* tiles = row(28);
    tiles->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    tiles->addWidget(new Metric(QStringLiteral("Files"), OverviewTexts::count(session->totals.files)));
    tiles->addWidget(
        new Metric(QStringLiteral("Folders"), OverviewTexts::count(session->totals.directories)));
    tiles->addWidget(new Metric(QStringLiteral("Not read"), OverviewTexts::count(session->gapCount)));
    // A session without a finish time gets no duration tile, rather than a made-up figure. A scan
    // started at 10:00:00 and finished at 10:01:30 passes 90 seconds to the formatter.
    if (session->finishedAt)
        tiles->addWidget(
            new Metric(QStringLiteral("Duration"),
                       Duration::shortDescription(session->finishedAt->secondsSince(session->startedAt))));
    tiles->addStretch(1);
    content_->addLayout(tiles);

    auto* status = row(6);
    // One verdict picks both the symbol and its colour, so the two cannot disagree; the wording
    // beside them comes from a separate function given the same session.
    bool clean = OverviewTexts::coverageIsClean(*session);
    status->addWidget(new SymbolImage(clean ? "checkmark.circle.fill" : "exclamationmark.triangle.fill", 14,
                                      TextColor::role(clean ? PlatformColor::green : PlatformColor::orange)));
    status->addWidget(line(OverviewTexts::coverageStatus(*session), Typography::font(TextStyle::callout)));
    PlainButton* details = link(QStringLiteral("Details"));
    // The button is new at every refresh, so it has to be connected each time; the connection ends
    // when the old button is deleted.
    connect(details, &QAbstractButton::clicked, this, [this] {
        if (showCoverage_)
            showCoverage_();
    });
    status->addWidget(details);
    status->addStretch(1);
    content_->addLayout(status);
}

NotScannedCard::NotScannedCard(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , content_(ownColumn(this, 8)) {
    // The text depends on the selected target alone, so no other signal is needed.
    connect(&model_, &AppModel::selectionChanged, this, &NotScannedCard::refresh);
    refresh();
}

void NotScannedCard::refresh() {
    clear(content_);
    content_->addWidget(line(QStringLiteral("Not scanned yet"), Typography::font(TextStyle::headline)));
    content_->addWidget(text(OverviewTexts::notScannedText(model_.selection()),
                             Typography::font(TextStyle::body), TextColor::secondary()));
}

// The text lines have a nested column of their own, apart from the spinner and buttons. Those
// widgets are created without a parent and become children of the card through setLayout().
ScanningCard::ScanningCard(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , lines_(column(2))
    , live_(new StyledButton(QStringLiteral("Show Live Results"), SecondaryButtonStyle{}))
    , stop_(new StyledButton(QStringLiteral("Stop"), SecondaryButtonStyle{})) {
    auto* layout = row(16);
    // Replaces the zero margins that row() sets, keeping the content clear of the painted
    // background's edge.
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(new ActivitySpinner);
    // The stretch gives the lines all the spare width and pushes the buttons to the right end.
    layout->addLayout(lines_, 1);
    layout->addWidget(live_);
    layout->addWidget(stop_);
    setLayout(layout);
    connect(live_, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::explorer); });
    connect(stop_, &QAbstractButton::clicked, this, [this] { model_.cancelScan(); });
    // Progress and unit style matter only to the second line, activity and selection to the title;
    // activity also governs the Stop button.
    connect(&model_, &AppModel::activityChanged, this, &ScanningCard::refresh);
    connect(&model_, &AppModel::selectionChanged, this, &ScanningCard::refresh);
    connect(&model_, &AppModel::progressChanged, this, &ScanningCard::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &ScanningCard::refresh);
    refresh();
}

// Empties only the text column. Progress can change in the middle of a click, and a button rebuilt
// between press and release would lose that click.
void ScanningCard::refresh() {
    clear(lines_);
    bool cancelling = model_.activity() == AppModel::Activity::cancelling;
    lines_->addWidget(line(LiveScanView::title(model_.activity(), model_.selection()),
                           Typography::font(TextStyle::headline)));
    // Before the model has any progress to report, the strip shows its title alone.
    if (const std::optional<ScanProgress>& progress = model_.progress())
        lines_->addWidget(line(OverviewTexts::scanningProgress(*progress, model_.unitStyle()),
                               Typography::font(TextStyle::caption, true), TextColor::secondary()));
    // Once cancelling has begun, Stop cannot be pressed again. Any other activity enables it,
    // which readies the lasting button for the next scan.
    stop_->setEnabled(!cancelling);
}

// The background is painted by the card itself; Qt draws the child widgets afterwards, on top of
// it. Antialiasing smooths the rounded corners.
void ScanningCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, QRectF(rect()), cornerRadius, PlatformColor::faintTrack.color(0.5));
}

PermissionCard::PermissionCard(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , content_(ownColumn(this, 8)) {
    connect(&model_, &AppModel::fullDiskAccessChanged, this, &PermissionCard::refresh);
    refresh();
}

// Granted access gives a single quiet line and ends early. Any other status gets a heading and an
// explanation, with buttons added only where the platform offers something to do.
void PermissionCard::refresh() {
    clear(content_);
    FullDiskAccessStatus access = model_.fullDiskAccess();
    if (access == FullDiskAccessStatus::granted) {
        auto* granted = row(6);
        granted->addWidget(new SymbolImage("lock.open", 14, TextColor::secondary()));
        // The stretch hands the text the rest of the row, so it wraps there instead of beside an
        // empty gap.
        granted->addWidget(text(fromView(OverviewTexts::permissionGranted),
                                Typography::font(TextStyle::callout), TextColor::secondary()),
                           1);
        content_->addLayout(granted);
        return;
    }
    auto* heading = row(6);
    heading->addWidget(new SymbolImage("lock", 15, TextColor::primary()));
    // Only an explicit denial gets the denied title; every status left at this point falls back to
    // the unknown one.
    heading->addWidget(
        line(fromView(access == FullDiskAccessStatus::denied ? OverviewTexts::permissionDeniedTitle.shown()
                                                             : OverviewTexts::permissionUnknownTitle.shown()),
             Typography::font(TextStyle::headline)),
        1);
    content_->addLayout(heading);
    content_->addWidget(text(fromView(OverviewTexts::permissionExplanation.shown()),
                             Typography::font(TextStyle::callout), TextColor::secondary()));
    // Where there is no such permission, nothing can be opened or checked again.
    if (!PermissionLinks::available() && !platformHasFullDiskAccess)
        return;
    // The two buttons depend on separate conditions, so one may appear without the other. The
    // return above ensures that at least one of them applies, and the row is never empty.
    auto* buttons = row(8);
    if (PermissionLinks::available()) {
        auto* open = new StyledButton(QStringLiteral("Open Privacy & Security"), SecondaryButtonStyle{});
        connect(open, &QAbstractButton::clicked, this, [] { PermissionLinks::openFullDiskAccess(); });
        buttons->addWidget(open);
    }
    if (platformHasFullDiskAccess) {
        auto* again = new StyledButton(QStringLiteral("Check Again"), SecondaryButtonStyle{});
        // The click only asks the model to look again. The card is rebuilt when
        // fullDiskAccessChanged arrives, not by this handler.
        connect(again, &QAbstractButton::clicked, this, [this] { model_.refreshPermissions(); });
        buttons->addWidget(again);
    }
    buttons->addStretch(1);
    content_->addLayout(buttons);
}

} // namespace brevanto
