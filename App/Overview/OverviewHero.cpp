/*
 * Builds the top cards of a volume's overview: storage in use, then System Data beside either the
 * quick wins or an invitation to scan. Model and source signals lead to refresh, which throws the
 * layout's content away and makes the cards again from current values, so the makers only read
 * state and never update a card in place. The static functions turn a System Data summary into
 * segments, rows and a capacity, and showsBar decides for both the figures and the bar whether the
 * summary is used. Asking for the report is a separate step that waits for the model's index
 * attempt.
 */
#include "Overview/OverviewHero.h"

#include "Design/Card.h"
#include "Design/ChartColors.h"
#include "Design/DiskRing.h"
#include "Design/IconTile.h"
#include "Design/Pill.h"
#include "Design/RowButton.h"
#include "Design/SectionLabel.h"
#include "Design/SizeBar.h"
#include "Design/StackedBar.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/VolumeLabels.h"
#include "Design/WrappedText.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewWidgets.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <QBoxLayout>

namespace brevanto {

namespace {

using namespace OverviewWidgets;
using Kind = SystemDataSummary::AppleSegment::Kind;

// A string_view need not end in a zero, so its length is passed along.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Ties a segment's kind to the identifier and colour it has in the stacked bar.
struct SegmentLook {
    Kind kind;
    const char* id;
    DynamicColor color;
};

// storageSegments looks a segment up here and uses the result without testing it, so each kind
// that can occur in a summary needs a row. Adding a kind means adding its row and raising the
// array's size.
constexpr std::array<SegmentLook, 12> segmentLooks{{
    {Kind::applications, "applications", Theme::seriesColor(0)},
    {Kind::documents, "documents", Theme::seriesColor(1)},
    {Kind::developer, "developer", Theme::seriesColor(2)},
    {Kind::mailAndMessages, "mailAndMessages", Theme::seriesColor(3)},
    {Kind::iOSFiles, "iOSFiles", Theme::seriesColor(4)},
    {Kind::photosAndMedia, "photosAndMedia", Theme::seriesColor(5)},
    {Kind::iCloudDrive, "iCloudDrive", Theme::seriesColor(6)},
    {Kind::trash, "trash", Theme::seriesColor(7)},
    {Kind::macOS, "macOS", Theme::other},
    {Kind::systemData, "systemData", Theme::accent},
    {Kind::unscanned, "unscanned", ChartColors::unscanned},
    {Kind::free, "free", Theme::track},
}};

// The head row shared by the System Data card and the first scan card: a tinted tile and a label
// that takes the remaining width.
QWidget* header(const std::string& symbol, DynamicColor color, const QString& title) {
    auto* shown = new QWidget;
    auto* layout = row(8);
    shown->setLayout(layout);
    layout->addWidget(new IconTile(symbol, color, 28));
    layout->addWidget(new SectionLabel(title), 1);
    return shown;
}

} // namespace

// Takes the first three buckets that qualify, in the summary's own order; nothing is sorted here.
// A bucket that is kept has a lower figure above zero, and makeSystemDataCard relies on that when
// it reads the figure without testing it.
std::vector<SystemDataSummary::Bucket> OverviewHero::leadingBuckets(const SystemDataSummary& summary) {
    std::vector<SystemDataSummary::Bucket> kept;
    for (const SystemDataSummary::Bucket& bucket : summary.buckets) {
        if (kept.size() == 3)
            break;
        if (bucket.countsAsSystemData && bucket.category != SystemDataCategory::unidentified &&
            bucket.lowerBytes && *bucket.lowerBytes > 0)
            kept.push_back(bucket);
    }
    return kept;
}

// With 80 explained and 60 already listed the rest is 20. If the listed rows exceed the explained
// figure the result is 0, and so it is when the summary has no explained figure.
std::int64_t OverviewHero::otherBucketsBytes(const SystemDataSummary& summary, std::int64_t listed) {
    if (!summary.explainedSystemDataBytes)
        return 0;
    return std::max<std::int64_t>(*summary.explainedSystemDataBytes - listed, 0);
}

// Keeps the order of the summary's segments, and with it the order in the bar. The last field is
// true for System Data alone.
std::vector<StackSegment> OverviewHero::storageSegments(const SystemDataSummary& summary) {
    std::vector<StackSegment> segments;
    // What the disk keeps back from its user (Linux's reserved blocks) is neither used nor
    // free: it gets a segment of its own, in the colour the ring gives it, before "Free".
    // It is the file system's own figure, never what the other segments leave of the size.
    const std::int64_t reserved = summary.diskReservedBytes.value_or(0);
    // The reserved segment is added on meeting the free one, so a summary without a free segment
    // gets no reserved segment either. With a reserve of 0 the list has just the summary's own
    // segments.
    for (const SystemDataSummary::AppleSegment& segment : summary.appleSegments) {
        if (segment.kind == Kind::free && reserved > 0)
            segments.push_back(StackSegment{QStringLiteral("reserved"),
                                            QStringLiteral("Reserved for the system"), reserved,
                                            ChartColors::reserved, false});
        auto look = std::ranges::find(segmentLooks, segment.kind, &SegmentLook::kind);
        segments.push_back(StackSegment{QString::fromLatin1(look->id), OverviewTexts::fromUtf8(segment.title),
                                        segment.bytes, look->color, segment.kind == Kind::systemData});
    }
    return segments;
}

// Shared by reading and makeStorageCard, so the headline figures switch to the summary's only when
// the bar drawn from that summary is shown too.
bool OverviewHero::showsBar(const std::optional<SystemDataSummary>& summary) {
    return summary && summary->hasScan && !summary->appleSegments.empty();
}

// Replaces the listed capacity with the summary's disk figures, or leaves it entirely as it is
// when one of them is missing. Mixing the two could give a used, free and total that were not
// measured together.
VolumeCapacity OverviewHero::reading(const VolumeCapacity& listed,
                                     const std::optional<SystemDataSummary>& summary) {
    if (!showsBar(summary) || !summary->diskSizeBytes || !summary->diskUsedBytes)
        return listed;
    // The free figure exists only as a segment, so without that segment the listed capacity
    // stands.
    auto free = std::ranges::find(summary->appleSegments, Kind::free, &SystemDataSummary::AppleSegment::kind);
    if (free == summary->appleSegments.end())
        return listed;
    // Starts from a copy, so whatever is not overwritten below keeps its listed value.
    VolumeCapacity read = listed;
    read.totalBytes = *summary->diskSizeBytes;
    read.inUseBytes = *summary->diskUsedBytes;
    read.freeBytes = free->bytes;
    read.isKnown = true;
    return read;
}

// The source may be null; the System Data card is then left out and no report is asked for. The
// layout is made in the initialiser list and set on the widget before the first refresh fills it.
OverviewHero::OverviewHero(AppModel& model, Volume volume, SystemDataSummarySource* systemData,
                           QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , volume_(std::move(volume))
    , systemData_(systemData)
    , content_(column(16)) {
    setLayout(content_);
    // Each of these can change a figure, a text or a button's state on some card, so they all lead
    // to the same rebuild.
    for (auto signal : {&AppModel::sessionChanged, &AppModel::quickWinsChanged, &AppModel::activityChanged,
                        &AppModel::unitStyleChanged, &AppModel::refreshingSystemDataChanged})
        connect(&model_, signal, this, &OverviewHero::refresh);
    // Kept apart from the signals above, because this one can start work in the model, which a
    // mere redraw must not do.
    connect(&model_, &AppModel::indexAttemptedChanged, this, &OverviewHero::requestReport);
    if (systemData_)
        connect(systemData_, &SystemDataSummarySource::changed, this, &OverviewHero::refresh);
    refresh();
    // The index attempt may have ended before this widget existed, in which case its signal will
    // not come again for it; hence the direct call.
    requestReport();
}

// An equal volume is ignored, which spares a rebuild of the cards when nothing has changed.
void OverviewHero::setVolume(Volume volume) {
    if (volume == volume_)
        return;
    volume_ = std::move(volume);
    refresh();
}

// Asks only when there is a source, the index attempt is over and no report exists yet. Calling it
// again once there is a report does nothing.
void OverviewHero::requestReport() {
    if (systemData_ && model_.indexAttempted() && !systemData_->hasReport())
        model_.refreshSystemData();
}

// Makes new cards at each call. Do not hold on to a card or one of its labels across a signal from
// the model; find it again by its object name.
void OverviewHero::refresh() {
    clear(content_);
    content_->addWidget(makeStorageCard());
    auto* cards = row(16);
    cards->setAlignment(Qt::AlignTop);
    if (systemData_)
        cards->addWidget(makeSystemDataCard(), 1);
    // The model's session decides the second card: quick wins with one, the invitation to scan
    // without. The stretch of 1 gives both cards equal shares of the width, or this card all of it
    // when there is no source.
    cards->addWidget(model_.session() ? makeQuickWinsCard() : makeFirstScanCard(), 1);
    content_->addLayout(cards);
}

QWidget* OverviewHero::makeStorageCard() {
    ByteUnitStyle style = model_.unitStyle();
    // A missing source and a source without a summary look the same from here on: both give an
    // empty optional and lead to the plain bar.
    std::optional<SystemDataSummary> summary = systemData_ ? systemData_->summary() : std::nullopt;
    const VolumeCapacity capacity = reading(volume_.capacity, summary);
    // Used is what the file system counts in use; the blocks it reserves for the system
    // stand beside it, and with the free space the three make up the total. How full the
    // disk is for its user (the pill, the colours) counts the reserve too.
    std::int64_t used = capacity.usedBytes();
    std::int64_t reserved = capacity.reservedBytes();
    std::int64_t unavailable = capacity.containerUsedBytes();
    std::int64_t total = capacity.totalBytes;

    auto* card = new Card(24, false);
    card->setObjectName(QStringLiteral("storageCard"));
    auto* layout = row(24);
    // The ring is made before the bar because the plain bar further down takes its reserved
    // fraction from it.
    auto* ring = new DiskRing(used, total, 104, 10);
    ring->setReserved(reserved);
    layout->addWidget(ring, 0, Qt::AlignVCenter);
    auto* figures = column(12);

    auto* headline = row(8);
    QFont freeFont = Typography::font(30, QFont::DemiBold, true);
    headline->addWidget(line(capacity.isKnown
                                 ? OverviewTexts::bytes(capacity.freeBytes, style) + QStringLiteral(" free")
                                 : VolumeLabels::unknownFreeSpace,
                             freeFont),
                        1);
    // An unknown capacity has no fullness to judge, and fullnessPill may also return nothing; in
    // both cases the headline stands without a pill.
    if (std::optional<OverviewTexts::PillText> pill =
            capacity.isKnown ? OverviewTexts::fullnessPill(unavailable, total) : std::nullopt)
        headline->addWidget(new Pill(pill->text, "exclamationmark.triangle",
                                     pill->danger ? Pill::Tone::danger : Pill::Tone::caution));
    figures->addLayout(headline);
    figures->addWidget(line(OverviewTexts::usedLine(capacity, style),
                            Typography::font(TextStyle::callout, true), TextColor::secondary()));

    QFont caption = Typography::font(TextStyle::caption);
    if (showsBar(summary)) {
        // The sum serves as the bar's length when the summary has no disk size: segments of 60, 30
        // and 10 give a length of 100.
        std::int64_t barTotal = 0;
        for (const SystemDataSummary::AppleSegment& segment : summary->appleSegments)
            barTotal += segment.bytes;
        auto* bar = new StackedBar(storageSegments(*summary), summary->diskSizeBytes.value_or(barTotal),
                                   style, 22, true);
        figures->addWidget(bar);
        figures->addWidget(
            line(fromView(OverviewTexts::groupedCaption.shown()), caption, TextColor::secondary()));
        // Shown only when the summary carries an excess figure; the text explains it with that
        // amount.
        if (summary->scanExcessBytes) {
            auto* older = text(OverviewTexts::scanOlderThanDisk(*summary->scanExcessBytes, style), caption,
                               TextColor::secondary());
            older->setObjectName(QStringLiteral("overview.scanOlderThanDisk"));
            figures->addWidget(older);
        }
    } else {
        // Stays empty when the total is below 1, which also avoids dividing by zero. Otherwise it
        // is held between 0 and 1: 70 used of 100 gives 0.7, and 120 of 100 gives 1.
        std::optional<double> fraction;
        if (total >= 1)
            fraction = std::clamp(static_cast<double>(used) / static_cast<double>(total), 0.0, 1.0);
        auto* bar = new SizeBar(fraction, DiskRing::tint(unavailable, total), 8);
        // Taken from the ring, so both show the same reserved part without working it out twice.
        bar->setReservedFraction(ring->reservedFraction());
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        figures->addWidget(bar);
        // Asked for and not yet begun counts as grouping: the volumes are listed first.
        bool grouping = (systemData_ && systemData_->isLoading()) || model_.isRefreshingSystemData();
        // Without a session no line is shown at all, since no scan stands behind a breakdown. With
        // one, the text tells a breakdown still being made from one that is not available.
        if (model_.session())
            figures->addWidget(line(grouping ? QStringLiteral("Grouping files by category\u2026")
                                             : QStringLiteral("Category breakdown unavailable"),
                                    caption, TextColor::secondary()));
    }
    layout->addLayout(figures, 1);
    card->addLayout(layout);
    return card;
}

// Reads the source without testing it, so it may be called only when there is one; refresh sees to
// that.
QWidget* OverviewHero::makeSystemDataCard() {
    ByteUnitStyle style = model_.unitStyle();
    auto* card = new Card(16, true);
    card->setObjectName(QStringLiteral("systemDataCard"));
    card->addWidget(header("gearshape.2", Theme::accent, QStringLiteral("System Data")));
    std::optional<SystemDataSummary> summary = systemData_->summary();
    // A summary alone is not enough: it must rest on a scan and hold a derived figure. Otherwise
    // the card describes what the page offers instead of showing a number.
    if (summary && summary->hasScan && summary->derivedSystemDataBytes) {
        // A scan that did not finish saw only part of the disk: its figures are lower
        // bounds, and what it never reached is not called System Data.
        const bool partial = !summary->isScanComplete;
        card->addWidget(line(
            OverviewTexts::lowerBound(OverviewTexts::bytes(*summary->derivedSystemDataBytes, style), partial),
            Typography::font(28, QFont::DemiBold, true)));
        if (partial) {
            WrappedText* note = text(OverviewTexts::partialSystemDataNote(summary->unscannedBytes, style),
                                     Typography::font(TextStyle::caption), TextColor::secondary());
            note->setObjectName(QStringLiteral("overview.systemDataPartial"));
            card->addWidget(note);
        }
        auto* rows = column(4);
        // Example of the rows adding up: with 100 derived, 80 explained and leading buckets of 30,
        // 20 and 10, the listed sum is 60, "Other categories" gets 20 and "Not tied to a file"
        // gets 20, which makes 100 again.
        std::int64_t listed = 0;
        for (const SystemDataSummary::Bucket& bucket : leadingBuckets(*summary)) {
            rows->addWidget(new StatRow(OverviewTexts::fromUtf8(bucket.title),
                                        (bucket.isLowerBound ? QStringLiteral("\u2265 ") : QString()) +
                                            OverviewTexts::bytes(*bucket.lowerBytes, style)));
            listed += *bucket.lowerBytes;
        }
        // The buckets past the first three, in one line, so that the lines add up to the
        // figure above them.
        if (std::int64_t rest = otherBucketsBytes(*summary, listed); rest > 0)
            rows->addWidget(
                new StatRow(QStringLiteral("Other categories"), OverviewTexts::bytes(rest, style)));
        // Shown only for a positive difference. When the explained figure reaches or passes the
        // derived one there is nothing left over, and the row is dropped rather than shown as zero
        // or negative.
        if (summary->explainedSystemDataBytes &&
            *summary->derivedSystemDataBytes - *summary->explainedSystemDataBytes > 0)
            rows->addWidget(new StatRow(
                QStringLiteral("Not tied to a file"),
                OverviewTexts::lowerBound(OverviewTexts::bytes(*summary->derivedSystemDataBytes -
                                                                   *summary->explainedSystemDataBytes,
                                                               style),
                                          partial)));
        card->addLayout(rows);
    } else {
        card->addWidget(
            text(QStringLiteral("See which caches, backups and other files contribute to System Data."),
                 Typography::font(TextStyle::callout), TextColor::secondary()));
    }
    // The stretch takes up spare height, so the button stays at the card's lower edge when the
    // card is taller than its content.
    card->content()->addStretch(1);
    auto* inside =
        new StyledButton(QStringLiteral("See what's inside"), "arrow.right", SecondaryButtonStyle{true});
    inside->setObjectName(QStringLiteral("overview.systemData"));
    connect(inside, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::systemData); });
    card->addWidget(inside);
    return card;
}

// Stands in the place of the quick wins as long as the model has no session.
QWidget* OverviewHero::makeFirstScanCard() {
    auto* card = new Card(16, true);
    card->setObjectName(QStringLiteral("firstScanCard"));
    card->addWidget(header("folder.fill", Theme::seriesColor(2), QStringLiteral("Scan a folder")));
    card->addWidget(text(fromView(OverviewTexts::firstScanText.shown()), Typography::font(TextStyle::callout),
                         TextColor::secondary()));
    card->content()->addStretch(1);
    auto* choose =
        new StyledButton(QStringLiteral("Choose folder\u2026"), "folder", SecondaryButtonStyle{true});
    // The state is read once, when the card is built. It stays right because activityChanged
    // rebuilds the cards.
    choose->setEnabled(model_.activity() == AppModel::Activity::idle);
    connect(choose, &QAbstractButton::clicked, this, [this] { model_.chooseFolder(); });
    card->addWidget(choose);
    return card;
}

QWidget* OverviewHero::makeQuickWinsCard() {
    ByteUnitStyle style = model_.unitStyle();
    const std::vector<QuickWin>& wins = model_.quickWins();
    auto* card = new Card(16, true);
    card->setObjectName(QStringLiteral("quickWinsCard"));
    // The total covers all the wins, while the rows below stop at quickWinRows, so it can be more
    // than the visible rows add up to.
    std::int64_t total = brevanto::quickWinsTotal(wins);
    // A total below 1 leaves the label without a figure instead of showing zero bytes.
    card->addWidget(
        new SectionLabel(QStringLiteral("Quick wins"),
                         total >= 1 ? std::optional(OverviewTexts::bytes(total, style)) : std::nullopt));
    if (wins.empty())
        card->addWidget(text(QStringLiteral("Nothing large in the usual places."),
                             Typography::font(TextStyle::callout), TextColor::secondary()));
    auto* rows = column(4);
    // Takes the wins in the model's order and stops at the shorter of the list and the row limit.
    // An empty list gives no rows, only the sentence above.
    for (size_t i = 0; i < wins.size() && i < quickWinRows; ++i) {
        const QuickWin& win = wins[i];
        auto* button = new RowButton(RowButtonStyle{6});
        button->setObjectName(QStringLiteral("quickWinRow"));
        button->setToolTip(QStringLiteral("Open in Explore"));
        button->content()->setSpacing(8);
        button->addWidget(new IconTile(OverviewTexts::quickWinSymbol(win.kind),
                                       Theme::seriesColor(OverviewTexts::quickWinColorIndex(win.kind)), 26));
        auto* names = new QWidget;
        auto* nameLines = column(0);
        names->setLayout(nameLines);
        nameLines->addWidget(line(OverviewTexts::quickWinTitle(win.kind), Typography::font(TextStyle::body)));
        nameLines->addWidget(line(OverviewTexts::quickWinItems(win), Typography::font(TextStyle::caption),
                                  TextColor::secondary()));
        button->addWidget(names, 1);
        WrappedText* size = line(OverviewTexts::quickWinBytes(win, style),
                                 Typography::font(TextStyle::body, QFont::DemiBold, true));
        size->setTextAlignment(Qt::AlignRight);
        button->addWidget(size);
        button->addWidget(new SymbolImage("chevron.right", 10, TextColor::tertiary()));
        // The row's texts sit in child widgets, so the button is given a name of its own for
        // screen readers: the title, a comma and the size.
        button->setAccessibleName(OverviewTexts::quickWinTitle(win.kind) + QStringLiteral(", ") +
                                  OverviewTexts::quickWinBytes(win, style));
        // The win is captured by value. The loop's reference points into the model's list, which
        // may have changed by the time of the click.
        connect(button, &QAbstractButton::clicked, this, [this, win] { model_.openQuickWin(win); });
        rows->addWidget(button);
    }
    card->addLayout(rows);
    card->content()->addStretch(1);
    auto* review = new StyledButton(QStringLiteral("Review cleanup"), "sparkles", SecondaryButtonStyle{true});
    // Only switches the page; nothing is removed from here.
    connect(review, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::cleanup); });
    card->addWidget(review);
    return card;
}

} // namespace brevanto
