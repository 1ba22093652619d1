/*
 * Builds a scrolling page that explains how the System Data figure is made up: a storage bar with
 * figures, an offer to clean up, and rows of groups that open to show their places and buttons.
 * Data arrives through the functions in source_, which the constructor wires to the model and
 * setSource can replace. Change signals lead to refresh(), which discards the content and builds
 * it again from those functions. The ids in expanded_ outlive a rebuild and reopen their rows,
 * while the pointers in rows_ are good only until the next one. A click on a group's button
 * reaches runControl, which picks the destination by the control's kind.
 */
#include "SystemData/SystemDataExplained.h"

#include "Design/Card.h"
#include "Design/Divider.h"
#include "Design/EmptyState.h"
#include "Design/IconTile.h"
#include "Design/Pill.h"
#include "Design/PlainButton.h"
#include "Design/SectionLabel.h"
#include "Design/Shapes.h"
#include "Design/SheetPresentation.h"
#include "Design/SkeletonRow.h"
#include "Design/StackedBar.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/AppModel.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewWidgets.h"
#include "Overview/StatusCards.h"
#include "SystemData/BucketRow.h"
#include "SystemData/LocationsTexts.h"
#include "SystemData/SystemDataModel.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPainter>
#include <QScrollArea>

namespace brevanto {

namespace {

using Bucket = SystemDataSummary::Bucket;
using ExplainedTexts::shown;

/// A plain area on one of the theme's surfaces, optionally rounded and outlined.
class Surface final : public QWidget {
public:
    Surface(DynamicColor color, double radius = 0, std::optional<DynamicColor> border = std::nullopt,
            QWidget* parent = nullptr)
        : QWidget(parent)
        , color_(color)
        , radius_(radius)
        , border_(border) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a radius the whole rectangle is filled and the method returns here, so a border
        // passed together with radius 0 is not drawn.
        if (radius_ <= 0) {
            painter.fillRect(rect(), color_.color());
            return;
        }
        Shapes::fill(painter, QRectF(rect()), radius_, color_.color());
        // Stroked after the fill, which would otherwise cover the outline.
        if (border_)
            Shapes::strokeInside(painter, QRectF(rect()), radius_, border_->color());
    }

private:
    // Kept as a DynamicColor and turned into a colour inside paintEvent, so a repaint asks for the
    // current value instead of reusing an old one.
    DynamicColor color_;
    double radius_;
    std::optional<DynamicColor> border_;
};

namespace widgets = OverviewWidgets;

/// A symbol beside a wrapping text, centred on each other.
QHBoxLayout* captioned(std::string symbol, TextColor symbolColor, WrappedText* caption, int spacing = 8) {
    // The layout comes back without a parent: the caller has to add it to another layout or pass
    // it to holding(). The caption gets all the stretch, so it wraps within the width the symbol
    // leaves, and the symbol is sized 4 pixels above the caption's font.
    auto* line = widgets::row(spacing);
    line->addWidget(new SymbolImage(std::move(symbol), Typography::pixels(caption->font()) + 4, symbolColor),
                    0, Qt::AlignVCenter);
    line->addWidget(caption, 1, Qt::AlignVCenter);
    return line;
}

// setLayout makes the widget the owner of the layout and the parent of the widgets in it. Callers
// use this where a bare layout will not do: to return a section, to give it an object name or to
// limit its width.
QWidget* holding(QLayout* layout) {
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

} // namespace

// The parameter sheets is moved from, so both presenters are built from the member sheets_.
// Members are initialized in the order the class declares them, which means sheets_ has to be
// declared ahead of openFiles_ and coverage_.
SystemDataExplained::SystemDataExplained(AppModel& app, SystemDataModel& model, Sheets sheets,
                                         QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , model_(model)
    , sheets_(std::move(sheets))
    , openFiles_(new SheetPresentation(this, sheets_.openFiles))
    , coverage_(new SheetPresentation(this, sheets_.coverage)) {
    // These functions capture the page and ask the model when called, so a rebuild sees the
    // model's state at that moment. The code below checks that a function is set before calling
    // it, so a source may leave some of them empty.
    source_ = {.summary = [this] { return model_.summary(); },
               .group = [this](std::string_view id) { return model_.group(id); },
               .places = [this] { return model_.places(); },
               .reportAccess = [this]() -> std::optional<std::string> {
                   if (!model_.report())
                       return std::nullopt;
                   return model_.report()->fullDiskAccess;
               },
               .candidateBytes = [this]() -> std::optional<std::int64_t> {
                   // An empty list of opportunities gives no value, the same as having no report,
                   // so hero() passes on an absent figure and not a zero.
                   if (!model_.report() || model_.report()->opportunities.empty())
                       return std::nullopt;
                   return LocationsTexts::maximumBytes(model_.report()->opportunities);
               }};
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);

    // The column, at most `columnWidth` wide and centred, on the page's canvas.
    auto* canvas = new Surface(Theme::canvas);
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(canvas);
    column_->setObjectName(QStringLiteral("systemData.explained"));
    column_->setMaximumWidth(columnWidth);
    centring->addWidget(column_, 1);
    sections_ = new QVBoxLayout(column_);
    sections_->setContentsMargins(columnPadding, columnPadding, columnPadding, columnPadding);
    sections_->setSpacing(sectionSpacing);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The canvas is resized to the viewport's width and its texts wrap, so the page grows in
    // height only and has nothing to scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Showing the bar at all times keeps the viewport's width the same when an opened row makes
    // the page taller; otherwise the texts could wrap anew at that moment.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(canvas);
    page->addWidget(scroll);

    // Any of these signals rebuilds the whole page. ownerApplicationsChanged matters to open rows:
    // actionControls may have drawn them before it was known whether an owner is an application.
    for (auto changed :
         {&SystemDataModel::reportChanged, &SystemDataModel::basisChanged,
          &SystemDataModel::appleObservationChanged, &SystemDataModel::ownerApplicationsChanged})
        connect(&model_, changed, this, &SystemDataExplained::refresh);
    // The unit style alters the figures, while activity and volumes decide whether the scan button
    // is enabled; volumes also supply the disk's name in the heading.
    for (auto changed : {&AppModel::unitStyleChanged, &AppModel::activityChanged, &AppModel::volumesChanged})
        connect(&app_, changed, this, &SystemDataExplained::refresh);
    // Comes last because refresh() needs both sections_ and source_ to be set.
    refresh();
}

// Swaps all the functions at once and redraws from the new ones straight away. The signal
// connections stay as they are, so a change in the model still triggers a redraw, now with the
// replaced source.
void SystemDataExplained::setSource(Source source) {
    source_ = std::move(source);
    refresh();
}

// Finds the row among those drawn by the last refresh(). The pointer must not be kept, since the
// next refresh() deletes the row.
BucketRow* SystemDataExplained::row(std::string_view id) const {
    for (BucketRow* shownRow : rows_)
        if (shownRow->bucket().id() == id)
            return shownRow;
    // Reached for an unknown id and also while the loading card is up, when rows_ is empty.
    return nullptr;
}

// Records the new state in expanded_ first, then opens or closes the row in place without a
// rebuild. If no such row is drawn, the recorded id still takes effect when bucketSection next
// builds it.
void SystemDataExplained::toggle(const std::string& id) {
    const bool open = !expanded_.contains(id);
    if (open)
        expanded_.insert(id);
    else
        expanded_.erase(id);
    if (BucketRow* shownRow = row(id))
        shownRow->setOpen(open);
}

void SystemDataExplained::refresh() {
    // A button of the old content may be the one being clicked: it goes once that is over.
    while (QLayoutItem* item = sections_->takeAt(0)) {
        // The old widget leaves column_ at once although its deletion waits for the event loop.
        // Until then old and new content would otherwise be children of the same column, with the
        // same object names.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it does not delete the widget it
        // wrapped, which is handled above; for the closing stretch there is no widget and the item
        // is all there is.
        delete item;
    }
    // The pointers refer to rows that are about to be deleted. Clearing them before the early
    // return below keeps row() from finding one while the loading card is shown.
    rows_.clear();

    std::optional<SystemDataSummary> summary = source_.summary ? source_.summary() : std::nullopt;
    // No summary means there is nothing to explain yet: five skeleton rows stand in for the
    // content, and a later change signal brings refresh() back here.
    if (!summary) {
        auto* card = new Card(16, false);
        card->setObjectName(QStringLiteral("systemData.loading"));
        for (int i = 0; i < 5; ++i)
            card->addWidget(new SkeletonRow());
        sections_->addWidget(card);
        sections_->addStretch(1);
        return;
    }
    // Refers to the local optional and ends with this call. Builders that connect a click handler
    // must copy what the handler needs from it.
    const SystemDataSummary& s = *summary;
    const ByteUnitStyle style = app_.unitStyle();

    auto* top = new Card(24, false);
    top->setObjectName(s.hasScan ? QStringLiteral("systemData.hero") : QStringLiteral("systemData.prompt"));
    top->addWidget(s.hasScan ? hero(s) : scanPrompt());
    sections_->addWidget(top);

    // Does not depend on hasScan: the card appears whenever there are verified bytes, even beneath
    // the prompt to scan.
    if (s.verifiedReclaimableBytes > 0) {
        auto* card = new Card(16, false);
        card->setObjectName(QStringLiteral("systemData.freeUp"));
        card->addWidget(freeUpNow(s));
        sections_->addWidget(card);
    }

    if (s.hasScan) {
        std::vector<Bucket> counted = ExplainedRules::systemDataBuckets(s);
        std::optional<QString> trailing;
        // Without a derived figure the heading carries no number at all. After an unfinished scan
        // the number is marked as a lower bound.
        if (s.derivedSystemDataBytes)
            trailing = OverviewTexts::lowerBound(ExplainedRules::bytes(*s.derivedSystemDataBytes, style),
                                                 !s.isScanComplete);
        sections_->addWidget(bucketSection(shown(ExplainedTexts::whatsInSystemData), trailing, counted));
        // The second section needs entries in both lists; when either is empty, only the first
        // section is drawn.
        std::vector<Bucket> others = ExplainedRules::otherBuckets(s);
        if (!counted.empty() && !others.empty())
            sections_->addWidget(
                bucketSection(shown(ExplainedTexts::countedElsewhere), std::nullopt, others));
    } else if (std::vector<Bucket> known = s.knownWithoutScan(); !known.empty()) {
        // Without a scan there is no total to divide up, so the groups that are known anyway go
        // under a heading of their own with no figure beside it.
        sections_->addWidget(bucketSection(shown(ExplainedTexts::knownRightNow), std::nullopt, known));
    }

    sections_->addWidget(footnote(s));
    // Takes up the spare height, so a short page stays at the top instead of spreading its
    // sections apart.
    sections_->addStretch(1);
}

QWidget* SystemDataExplained::hero(const SystemDataSummary& s) {
    const ByteUnitStyle style = app_.unitStyle();
    auto* layout = widgets::column(12);

    auto* titleRow = widgets::row(8);
    // The volume list may hold no startup volume even though a scan exists, so the heading falls
    // back to a general label.
    std::optional<Volume> startup = ExplainedRules::startupVolume(app_.volumes());
    titleRow->addWidget(
        widgets::text(startup ? QString::fromStdString(startup->name) : shown(ExplainedTexts::startupDisk),
                      Typography::font(TextStyle::headline)),
        1, Qt::AlignBottom);
    if (std::optional<QString> used = ExplainedRules::usedOfSize(s, style)) {
        auto* usedText =
            widgets::text(*used, Typography::font(TextStyle::body, true), TextColor::secondary());
        usedText->setObjectName(QStringLiteral("systemData.used"));
        usedText->setTextAlignment(Qt::AlignRight);
        titleRow->addWidget(usedText, 0, Qt::AlignBottom);
    }
    layout->addLayout(titleRow);

    auto* bar = new StackedBar(ExplainedRules::segments(s), ExplainedRules::barTotal(s), style, 26, true);
    bar->setObjectName(QStringLiteral("systemData.storageBar"));
    layout->addWidget(bar);
    // Set only when the summary reports an excess of the scan over the disk; the line under the
    // bar then tells the user about it.
    if (s.scanExcessBytes) {
        auto* older = widgets::text(OverviewTexts::scanOlderThanDisk(*s.scanExcessBytes, style),
                                    Typography::font(TextStyle::caption), TextColor::secondary());
        older->setObjectName(QStringLiteral("systemData.scanOlderThanDisk"));
        layout->addLayout(captioned("exclamationmark.triangle", TextColor::secondary(), older));
    }
    layout->addWidget(new Divider());

    auto* figures = widgets::row(24);
    auto* left = widgets::column(2);
    left->addWidget(widgets::text(shown(ExplainedTexts::systemData), Typography::font(TextStyle::subheadline),
                                  TextColor::secondary()));
    QFont big = Typography::font(34 * Typography::scale(), QFont::DemiBold, true);
    // A scan that did not finish saw only part of the disk: its figures are lower bounds,
    // and what it never reached is not called System Data.
    const bool partial = !s.isScanComplete && s.derivedSystemDataBytes;
    // An unfinished scan with no derived figure leaves partial false, so neither the lower-bound
    // mark here nor the note below appears: there is no number for them to qualify.
    auto* figure = widgets::text(
        OverviewTexts::lowerBound(ExplainedRules::bytes(s.derivedSystemDataBytes, style), partial), big);
    figure->setObjectName(QStringLiteral("systemData.figure"));
    left->addWidget(figure);
    if (partial) {
        auto* note = widgets::text(OverviewTexts::partialSystemDataNote(s.unscannedBytes, style),
                                   Typography::font(TextStyle::callout), TextColor::secondary());
        note->setObjectName(QStringLiteral("systemData.partialNote"));
        left->addWidget(note);
    }
    if (s.appleSystemDataBytes)
        left->addWidget(widgets::text(QStringLiteral("System Settings showed %1")
                                          .arg(ExplainedRules::bytes(*s.appleSystemDataBytes, style)),
                                      Typography::font(TextStyle::callout), TextColor::secondary()));
    left->addStretch(1);
    figures->addLayout(left, 1);
    // The column is wrapped in a widget because a layout has no maximum width or object name to
    // set. Rows are then added through stats->layout().
    auto* stats = holding(widgets::column(8));
    stats->setMaximumWidth(300);
    stats->setObjectName(QStringLiteral("systemData.figures"));
    std::optional<std::int64_t> notTied = s.unexplainedBytes();
    stats->layout()->addWidget(new StatRow(shown(ExplainedTexts::explainedBelow),
                                           ExplainedRules::bytes(s.explainedSystemDataBytes, style)));
    // Carries the same lower-bound mark as the total on the left; the rows above and below it are
    // drawn without one.
    stats->layout()->addWidget(
        new StatRow(shown(ExplainedTexts::notTied),
                    OverviewTexts::lowerBound(ExplainedRules::bytes(notTied, style), partial)));
    stats->layout()->addWidget(new StatRow(shown(ExplainedTexts::safeToClean),
                                           ExplainedRules::bytes(s.verifiedReclaimableBytes, style),
                                           Theme::safe));
    // Safe to clean is what needs no review; what the candidates that do need one could
    // give back is said beside it, as All locations counts it.
    if (std::optional<QString> more = ExplainedRules::toReviewText(
            s, source_.candidateBytes ? source_.candidateBytes() : std::nullopt, style)) {
        auto* toReview = widgets::text(*more, Typography::font(TextStyle::caption), TextColor::secondary());
        toReview->setObjectName(QStringLiteral("systemData.toReview"));
        stats->layout()->addWidget(toReview);
    }
    // Aligned to the top because the left column grows with its optional notes; centred, these
    // rows would shift down whenever a note appears.
    figures->addWidget(stats, 1, Qt::AlignTop);
    layout->addLayout(figures);

    // How the figure is made. Linux desktops show no System Data figure to compare with,
    // and grant no Full Disk Access: the link to record that figure and the advice about
    // the access are left out.
    auto* method = widgets::text(shown(ExplainedTexts::method), Typography::font(TextStyle::caption),
                                 TextColor::secondary());
    method->setObjectName(QStringLiteral("systemData.method"));
    layout->addLayout(captioned("info.circle", TextColor::secondary(), method));
    return holding(layout);
}

QWidget* SystemDataExplained::scanPrompt() {
    // Anything but idle counts as busy, so the button also reads as scanning and stays disabled
    // during other activities.
    const bool busy = app_.activity() != AppModel::Activity::idle;
    auto* button =
        new StyledButton(busy ? shown(ExplainedTexts::scanning) : shown(ExplainedTexts::scanButton),
                         "internaldrive", PrimaryButtonStyle{.fullWidth = false, .tint = Theme::ink});
    button->setObjectName(QStringLiteral("systemData.scanMac"));
    // Needs both an idle application and a startup volume. Nothing updates the button afterwards:
    // the activity and volume signals rebuild the page and with it this state.
    button->setEnabled(!busy && ExplainedRules::startupVolume(app_.volumes()).has_value());
    connect(button, &QAbstractButton::clicked, this, &SystemDataExplained::scanStartupDisk);
    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(button, 0, Qt::AlignHCenter);
    return new EmptyState("magnifyingglass", shown(ExplainedTexts::scanTitle),
                          shown(ExplainedTexts::scanMessage), actions);
}

void SystemDataExplained::scanStartupDisk() {
    // Looked up again at the click, since the button holds no volume from the time it was drawn.
    // If none is found, nothing is started.
    std::optional<Volume> startup = ExplainedRules::startupVolume(app_.volumes());
    if (!startup)
        return;
    AppModel* app = &app_;
    // Selecting is asynchronous. The scan is requested only when that future is ready, as an
    // earlier request could run before the startup volume is the selected target.
    QFuture<void> selecting = app_.select(ScanTarget::volume(*startup), Page::systemData);
    // The callback captures the application model and not this page, so it uses nothing that
    // belongs to the widget.
    whenReady(selecting, app, [app] { app->requestScan(); });
}

QWidget* SystemDataExplained::freeUpNow(const SystemDataSummary& s) {
    // Formatted once, so the headline and the button show the same amount.
    const QString v = ExplainedRules::bytes(s.verifiedReclaimableBytes, app_.unitStyle());
    auto* layout = widgets::row(12);
    layout->addWidget(new IconTile("sparkles", Theme::safe, 40), 0, Qt::AlignVCenter);
    auto* words = widgets::column(2);
    words->addWidget(widgets::text(QStringLiteral("Up to %1 can be cleaned safely").arg(v),
                                   Typography::font(TextStyle::headline)));
    words->addWidget(widgets::text(shown(ExplainedTexts::freeUpDetail), Typography::font(TextStyle::callout),
                                   TextColor::secondary()));
    layout->addLayout(words, 1);
    auto* review = new StyledButton(QStringLiteral("Review %1").arg(v),
                                    PrimaryButtonStyle{.fullWidth = false, .tint = Theme::ink});
    review->setObjectName(QStringLiteral("systemData.reviewSafe"));
    // Copied because the summary is gone by the time of a click. Only ids are kept; the handler
    // asks the model for the matching opportunities then, so the review gets what the model holds
    // at that moment.
    const std::vector<std::string> ids = s.verifiedOpportunityIDs;
    connect(review, &QAbstractButton::clicked, this,
            [this, ids] { model_.reviewOpportunities(model_.opportunities(ids)); });
    layout->addWidget(review, 0, Qt::AlignVCenter);
    return holding(layout);
}

QWidget* SystemDataExplained::footnote(const SystemDataSummary& s) {
    auto* caption = widgets::text(shown(ExplainedTexts::footnote), Typography::font(TextStyle::caption),
                                  TextColor::secondary());
    auto* layout = captioned("lock.shield", TextColor::secondary(), caption);
    // The pill needs a scan that exists and did not finish; with no scan at all there is nothing
    // to call partial.
    if (s.hasScan && !s.isScanComplete) {
        auto* partial =
            new Pill(shown(ExplainedTexts::partialScan), "exclamationmark.triangle", Pill::Tone::caution);
        partial->setObjectName(QStringLiteral("systemData.partialScan"));
        layout->addWidget(partial, 0, Qt::AlignVCenter);
    }
    auto* shownFootnote = holding(layout);
    shownFootnote->setObjectName(QStringLiteral("systemData.footnote"));
    return shownFootnote;
}

QWidget* SystemDataExplained::bucketSection(const QString& title, std::optional<QString> trailing,
                                            const std::vector<Bucket>& buckets) {
    auto* layout = widgets::column(8);
    layout->addWidget(new SectionLabel(title, std::move(trailing)));
    auto* box = new Surface(Theme::card, 12, Theme::hairline);
    box->setObjectName(QStringLiteral("systemData.list"));
    auto* rowsLayout = new QVBoxLayout(box);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    // Taken over this section's groups alone, so rows in one section are not measured against a
    // larger group in the other.
    const std::int64_t most = ExplainedRules::largest(buckets);
    for (const Bucket& bucket : buckets) {
        // Puts a divider before a row unless it is the first. The count includes dividers: for
        // three groups it is 0, 1 and 3 on entering the loop, which gives two dividers.
        if (rowsLayout->count() > 0) {
            auto* divider = widgets::row(0);
            divider->setContentsMargins(60, 0, 0, 0);
            divider->addWidget(new Divider());
            rowsLayout->addLayout(divider);
        }
        const std::string id = bucket.id();
        // expanded_ restores the open state after a rebuild. The row receives a function and not
        // finished content, and that function holds its own copy of the group because the vector
        // passed in does not outlive the rebuild.
        auto* bucketRow = new BucketRow(bucket, most, app_.unitStyle(), expanded_.contains(id),
                                        [this, bucket] { return openContent(bucket); });
        connect(bucketRow, &BucketRow::toggleRequested, this, [this, id] { toggle(id); });
        // A plain pointer for row() to search; the box owns the widget through its layout.
        rows_.push_back(bucketRow);
        rowsLayout->addWidget(bucketRow);
    }
    layout->addWidget(box);
    auto* section = holding(layout);
    section->setObjectName(QStringLiteral("systemData.section"));
    section->setAccessibleName(title);
    return section;
}

QWidget* SystemDataExplained::openContent(const Bucket& bucket) {
    auto* layout = widgets::column(12);
    layout->addWidget(
        widgets::text(QString::fromStdString(bucket.whyItGrows), Typography::font(TextStyle::callout)));
    // Either function may be unset: the group is then absent and the list of places empty, and
    // bucketLocations works with what is left.
    const ExplainedRules::BucketLocations shownLocations =
        ExplainedRules::bucketLocations(bucket, source_.group ? source_.group(bucket.groupID) : std::nullopt,
                                        source_.places ? source_.places() : std::vector<SystemDataItem>{});
    // The order of this list matters: a control names its place by index into it. The same list
    // therefore goes to actionControls, and from there into the click handlers.
    const std::vector<SystemDataItem> locations = shownLocations.items();
    // Without places the box is left out, along with the line for the remainder, and only the
    // explanation and the buttons are shown.
    if (!locations.empty()) {
        auto* box = new Surface(Theme::canvas, 8);
        box->setObjectName(QStringLiteral("systemData.locations"));
        auto* list = new QVBoxLayout(box);
        list->setContentsMargins(8, 8, 8, 8);
        list->setSpacing(4);
        for (const ExplainedRules::ListedLocation& location : shownLocations.listed)
            list->addWidget(locationRow(location));
        // The row's figure is the sum of its places: what they leave out has a line too.
        if (shownLocations.elsewhere)
            list->addWidget(elsewhereRow(*shownLocations.elsewhere));
        layout->addWidget(box);
    }
    layout->addWidget(actionControls(bucket, locations));
    return holding(layout);
}

QWidget* SystemDataExplained::locationRow(const ExplainedRules::ListedLocation& location) {
    const SystemDataItem& item = location.item;
    const QFont callout = Typography::font(TextStyle::callout);
    auto* layout = widgets::row(8);
    layout->addWidget(new SymbolImage("folder", Typography::pixels(callout) + 2, TextColor::secondary()), 0,
                      Qt::AlignVCenter);
    auto* names = widgets::column(0);
    names->addWidget(widgets::line(LocationsTexts::machineText(item.title), callout));
    if (item.ownerDisplayName)
        names->addWidget(widgets::text(LocationsTexts::machineText(*item.ownerDisplayName),
                                       Typography::font(TextStyle::caption), TextColor::secondary()));
    // Present when the place has a whole size to state besides the bytes listed on the right; it
    // goes under the name so that the right-hand column keeps one figure per row.
    if (location.wholeBytes) {
        auto* whole = widgets::text(ExplainedRules::wholeText(*location.wholeBytes, app_.unitStyle()),
                                    Typography::font(TextStyle::caption), TextColor::secondary());
        whole->setObjectName(QStringLiteral("systemData.locationWhole"));
        names->addWidget(whole);
    }
    layout->addLayout(names, 1);
    auto* size = widgets::text(ExplainedRules::locationSize(item, location.bytes, app_.unitStyle()),
                               Typography::font(TextStyle::callout, true), TextColor::secondary());
    size->setTextAlignment(Qt::AlignRight);
    layout->addWidget(size, 0, Qt::AlignVCenter);
    auto* showButton = widgets::link(shown(ExplainedTexts::show));
    showButton->setObjectName(QStringLiteral("systemData.showLocation"));
    // A place without a path cannot be shown, so its button stays visible but disabled and the
    // columns still line up.
    showButton->setEnabled(item.path.has_value());
    // Although item is a reference here, the capture stores a copy, so the handler does not depend
    // on the list the row was built from.
    connect(showButton, &QAbstractButton::clicked, this, [this, item] { model_.openInExplorer(item, app_); });
    layout->addWidget(showButton, 0, Qt::AlignVCenter);
    auto* shownRow = holding(layout);
    shownRow->setAccessibleName(LocationsTexts::machineText(item.title));
    return shownRow;
}

QWidget* SystemDataExplained::elsewhereRow(std::int64_t bytes) {
    const QFont callout = Typography::font(TextStyle::callout);
    auto* layout = widgets::row(8);
    layout->addWidget(
        new SymbolImage("ellipsis.circle", Typography::pixels(callout) + 2, TextColor::secondary()), 0,
        Qt::AlignVCenter);
    auto* names = widgets::column(0);
    names->addWidget(widgets::line(shown(ExplainedTexts::elsewhere), callout));
    names->addWidget(widgets::text(shown(ExplainedTexts::elsewhereDetail),
                                   Typography::font(TextStyle::caption), TextColor::secondary()));
    layout->addLayout(names, 1);
    auto* size = widgets::text(ExplainedRules::bytes(bytes, app_.unitStyle()),
                               Typography::font(TextStyle::callout, true), TextColor::secondary());
    size->setTextAlignment(Qt::AlignRight);
    layout->addWidget(size, 0, Qt::AlignVCenter);
    // No place to show: the room of a location's "Show" keeps the figures in one column.
    auto* room = widgets::link(shown(ExplainedTexts::show));
    // sizePolicy() returns a copy, so the change has to be set back on the link. With it, the
    // hidden link still takes up its width in the row.
    QSizePolicy keep = room->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    room->setSizePolicy(keep);
    room->hide();
    layout->addWidget(room, 0, Qt::AlignVCenter);
    auto* shownRow = holding(layout);
    shownRow->setObjectName(QStringLiteral("systemData.elsewhere"));
    shownRow->setAccessibleName(shown(ExplainedTexts::elsewhere));
    return shownRow;
}

QWidget* SystemDataExplained::actionControls(const Bucket& bucket,
                                             const std::vector<SystemDataItem>& locations) {
    using Kind = ExplainedRules::Control::Kind;
    auto* layout = widgets::row(8);
    ExplainedRules::ActionContext context =
        ExplainedRules::runningContext(source_.reportAccess ? source_.reportAccess() : std::nullopt);
    // The entry folders are looked through off this thread; the page is drawn again once
    // an owner's answer comes.
    context.ownerIsApplication = [this](const SystemDataItem& item) {
        // There are three answers: yes, no and not known yet. The last starts the search and
        // counts as no for now, so the row is drawn without waiting. When the owner's answer
        // arrives, ownerApplicationsChanged rebuilds the page, and this call then finds the value.
        const std::optional<bool> application = model_.ownerIsApplication(item);
        if (!application)
            model_.findOwnerApplication(item);
        return application.value_or(false);
    };
    for (const ExplainedRules::Control& control :
         ExplainedRules::controls(bucket, locations, context, app_.unitStyle())) {
        // A hint is text and not something to press: it is added as a wrapping label that takes
        // the free width, and it gets no click handler.
        if (control.kind == Kind::hint) {
            auto* hint =
                widgets::text(control.text, Typography::font(TextStyle::caption), TextColor::secondary());
            hint->setObjectName(QStringLiteral("systemData.actionHint"));
            layout->addWidget(hint, 1, Qt::AlignVCenter);
            continue;
        }
        StyledButton::Style look = SecondaryButtonStyle{};
        if (control.kind == Kind::cleanUp)
            look = PrimaryButtonStyle{.fullWidth = false, .tint = Theme::ink};
        auto* button = new StyledButton(control.text, look);
        button->setObjectName(QStringLiteral("systemData.action"));
        // Points at the dialog factory for the two kinds that open a sheet and is null for the
        // rest, so the check below leaves other buttons enabled.
        const std::function<QDialog*(QWidget*)>* sheet = control.kind == Kind::seeWhichApps
                                                             ? &sheets_.openFiles
                                                         : control.kind == Kind::coverage ? &sheets_.coverage
                                                                                          : nullptr;
        // The pointer is set but the function it points to is empty: no dialog can be made, so the
        // button is disabled and its tooltip says why.
        if (sheet && !*sheet) {
            button->setEnabled(false);
            button->setToolTip(shown(ExplainedTexts::sheetNotBuilt));
        }
        // Captures copies of all three, because the control lives only as long as this loop and
        // the references end with the call, while the click comes later.
        connect(button, &QAbstractButton::clicked, this,
                [this, control, bucket, locations] { runControl(control, bucket, locations); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    auto* controls = holding(layout);
    controls->setObjectName(QStringLiteral("systemData.actions"));
    return controls;
}

void SystemDataExplained::runControl(const ExplainedRules::Control& control, const Bucket& bucket,
                                     const std::vector<SystemDataItem>& locations) {
    using Kind = ExplainedRules::Control::Kind;
    // Turns the optional index into a pointer and checks it against the list: with two places,
    // indexes 0 and 1 give a place, while 2 or no index gives null. The cases that use it test for
    // null first.
    const SystemDataItem* location =
        control.location && *control.location < locations.size() ? &locations[*control.location] : nullptr;
    switch (control.kind) {
    case Kind::cleanUp:
        model_.reviewOpportunities(model_.opportunities(bucket.verifiedOpportunityIDs));
        return;
    case Kind::openLargest:
        if (location)
            model_.openInExplorer(*location, app_);
        return;
    case Kind::reviewInApps:
        // The section is chosen before the page is switched, so the applications page opens on
        // leftovers directly. Both setters are skipped when the value is already right.
        if (app_.applications().section() != ApplicationsModelInterface::Section::leftovers)
            app_.applications().setSection(ApplicationsModelInterface::Section::leftovers);
        if (app_.page() != Page::applications)
            app_.setPage(Page::applications);
        return;
    case Kind::openOwner:
        if (location)
            model_.openOwningApplication(*location);
        return;
    case Kind::showBackups:
        // Prefers the path of the place itself. Without one it falls back to the backup folder
        // under the home directory, and if the home is unknown too, nothing happens.
        if (location && location->path) {
            model_.reveal(*location->path);
        } else if (model_.home()) {
            model_.reveal(model_.home()->appending("Library/Application Support/MobileSync/Backup"));
        }
        return;
    case Kind::seeWhichApps:
        // Only asks the presenter to show its sheet. The button for this kind is disabled when the
        // sheet has no factory, so a click arrives here only with one set.
        openFiles_->setPresented(true);
        return;
    case Kind::fullDiskAccess:
        PermissionLinks::openFullDiskAccess();
        return;
    case Kind::coverage:
        coverage_->setPresented(true);
        return;
    // No handler is connected for a hint, so there is nothing to carry out.
    case Kind::hint:
        return;
    }
}

} // namespace brevanto
