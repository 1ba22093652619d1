/*
 * Shows how the measured storage divides: a ring beside or above its legend, with notes, an
 * expandable investigation and page buttons below. Each refresh throws the widgets away and builds
 * them again from the model, while the highlight and the compact flag stay in the section and are
 * applied to the new widgets. Hovering a legend row and pressing the ring both end in
 * setHighlighted, which dims the other sectors and changes the centre label. The ring reports a
 * press as a byte offset, which the section turns into a segment. Whether the investigation is
 * open is kept in the overview model, and the widgets follow its signal.
 */
#include "Overview/UsageSection.h"

#include "Design/ChartColors.h"
#include "Design/DateFormatting.h"
#include "Design/Divider.h"
#include "Design/Motion.h"
#include "Design/PlainButton.h"
#include "Design/Shapes.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Overview/ActivitySpinner.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewWidgets.h"
#include "Overview/StatusCards.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <cmath>
#include <numbers>

namespace brevanto {

namespace {

using namespace OverviewWidgets;
using Segment = OverviewUsage::Segment;
using Case = Segment::Kind::Case;

// The explorer is the Explore page on Linux.
constexpr PlatformText showInExplorer{"Show in Disk Explorer", "Show in Explore"};

// Passes the length along, since a string view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The rounded panel that holds ring and legend; it tells its owner its width.
class UsageCard final : public QWidget {
public:
    std::function<void()> resized;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::cardSurface(painter, QRectF(rect()), 12);
    }
    // The callback is empty until build has put the card's contents in place; a resize before that
    // is ignored.
    void resizeEvent(QResizeEvent*) override {
        if (resized)
            resized();
    }
};

/// The investigation's content, on the secondary background.
class InsetPanel final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, QRectF(rect()), 10, Theme::wash.color(0.6));
    }
};

/// A row of the legend: one hover target over its whole rectangle.
class LegendRow final : public QWidget {
public:
    std::function<void(bool)> hovered;

protected:
    // Moving onto a label or link inside the row sends the row no leave event, so the highlight
    // holds steady across its cells.
    void enterEvent(QEnterEvent*) override {
        if (hovered)
            hovered(true);
    }
    void leaveEvent(QEvent*) override {
        if (hovered)
            hovered(false);
    }
};

/// A 12 × 12 swatch with corners of 3.
class Swatch final : public QWidget {
public:
    explicit Swatch(Segment segment)
        : segment_(std::move(segment)) {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, QRectF(rect()), 3, usageSegmentColor(segment_));
    }

private:
    Segment segment_;
};

} // namespace

// Swatches and ring sectors both take their colour from here, which keeps the legend matched to
// the ring.
QColor usageSegmentColor(const Segment& segment) {
    // Scales the alpha the colour already has instead of replacing it: 0.8 at an opacity of 0.5
    // becomes 0.4.
    auto withAlpha = [](QColor color, double opacity) {
        color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
        return color;
    };
    switch (segment.kind.value) {
    case Case::scannedRoot:
        return Theme::seriesColor(segment.colorIndex).color();
    case Case::otherScanned:
        return PlatformColor::gray.color();
    case Case::notFound:
        return withAlpha(Foreground::secondary(), 0.45);
    case Case::otherVolumes:
        return PlatformColor::orange.color(0.55);
    case Case::containerMetadata:
        return PlatformColor::brown.color(0.55);
    case Case::reserved:
        return ChartColors::reserved.color(0.55);
    case Case::free:
        return withAlpha(Foreground::secondary(), 0.12);
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // can point out a case added later.
    return Theme::other.color();
}

// MARK: The ring

UsageRing::UsageRing(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_Hover);
}

// Turns a point into a byte offset: its share of a full clockwise turn, times the sum. There is no
// result when nothing was measured or the point lies outside the circle. The hole in the middle
// counts as inside, so a press on the centre label gives an offset too.
std::optional<std::int64_t> UsageRing::bytesAt(QPointF point, QSizeF size, std::int64_t sum) {
    if (sum < 1)
        return std::nullopt;
    QPointF centre(size.width() / 2, size.height() / 2);
    double radius = std::min(size.width(), size.height()) / 2;
    double dx = point.x() - centre.x();
    double dy = point.y() - centre.y();
    if (std::hypot(dx, dy) > radius)
        return std::nullopt;
    // Clockwise from twelve o'clock, 0 up to (not including) one turn.
    double angle = std::atan2(dx, -dy);
    // The left half comes out of atan2 negative and is moved up by one turn. With a sum of 1000, a
    // point straight to the right gives a quarter turn and 250; one straight to the left gives
    // −π/2, then 3π/2, and so 750.
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    double fraction = angle / (2 * std::numbers::pi);
    auto value = static_cast<std::int64_t>(std::floor(fraction * static_cast<double>(sum)));
    // Rounding can bring the product up to the sum itself, for instance when a tiny negative angle
    // becomes a full turn. The last valid offset is sum − 1.
    return std::min(value, sum - 1);
}

// Keeps one animated opacity per segment, at the same index. The old values are deleted by hand
// because their parent, the ring, would otherwise hold them until it is destroyed itself.
void UsageRing::setSegments(std::vector<Segment> segments) {
    for (AnimatedValue* value : opacity_)
        delete value;
    opacity_.clear();
    segments_ = std::move(segments);
    for (size_t i = 0; i < segments_.size(); ++i)
        opacity_.push_back(new AnimatedValue(1.0, this, [this] { update(); }));
    // The new values start fully opaque, so the present highlight is given to them again and the
    // other sectors fade from there.
    setHighlighted(highlighted_);
    update();
}

// Without a kind every sector returns to full opacity. A kind that no segment has dims them all.
void UsageRing::setHighlighted(std::optional<Segment::Kind> kind) {
    highlighted_ = kind;
    for (size_t i = 0; i < segments_.size(); ++i)
        opacity_[i]->setTarget(!kind || segments_[i].kind == *kind ? 1.0 : dimmedOpacity);
    update();
}

void UsageRing::setCentre(QString caption, QString figure) {
    caption_ = std::move(caption);
    figure_ = std::move(figure);
    update();
}

double UsageRing::opacityOf(size_t index) const {
    return index < opacity_.size() ? opacity_[index]->value() : 1.0;
}

// Negative sizes count as zero here and in paintEvent alike, so the sectors' spans add up to 360
// degrees.
std::int64_t UsageRing::sum() const {
    std::int64_t total = 0;
    for (const Segment& segment : segments_)
        total += std::max<std::int64_t>(segment.bytes, 0);
    return total;
}

void UsageRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds(rect());
    QPointF centre = bounds.center();
    double outer = std::min(bounds.width(), bounds.height()) / 2;
    double inner = outer * innerRatio;
    std::int64_t total = sum();
    // A total of zero skips the sectors, and the division by it; the centre label is still drawn.
    if (total > 0) {
        // One pixel between sectors, measured along the middle of the ring.
        double insetDegrees = (1.0 / ((outer + inner) / 2)) * 180 / std::numbers::pi;
        double start = 90; // Qt counts degrees counter-clockwise from three o'clock
        for (size_t i = 0; i < segments_.size(); ++i) {
            double span = 360.0 * static_cast<double>(std::max<std::int64_t>(segments_[i].bytes, 0)) /
                          static_cast<double>(total);
            if (span <= 0)
                continue;
            // The gap is taken from the span, but a thin sector keeps at least half a degree, or
            // its whole span if that is less. With radii of 100 and 60 the gap is about 0.72
            // degrees: a span of 90 draws 89.28, a span of 1 draws 0.5 and a span of 0.3 stays
            // 0.3.
            double drawn = std::max(span - insetDegrees, std::min(span, 0.5));
            // Half the gap goes on each side, which keeps the sector centred in its span.
            double from = start - (span - drawn) / 2;
            QPainterPath path;
            QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
            QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
            path.arcMoveTo(outerBox, from);
            // The outer edge runs clockwise, hence the negative sweep, and the inner edge runs
            // back. arcTo joins the two with a straight side, and closing the path adds the other.
            path.arcTo(outerBox, from, -drawn);
            path.arcTo(innerBox, from - drawn, drawn);
            path.closeSubpath();
            QColor color = usageSegmentColor(segments_[i]);
            // The fade multiplies the segment's own alpha, so colours that are translucent already
            // stay lighter than the others while dimmed.
            color.setAlphaF(static_cast<float>(color.alphaF() * opacityOf(i)));
            painter.fillPath(path, color);
            // Moves on by the whole span, not the drawn part; otherwise the gaps would add up and
            // shift the later sectors.
            start -= span;
        }
    }

    // The centre label: caption over the figure, at most 148 wide.
    QFont captionFont = Typography::font(TextStyle::callout);
    QFontMetricsF captionMetrics(captionFont);
    QFont figureFont = Typography::font(26, QFont::DemiBold, true);
    double figurePixels = 26;
    // Shrinks a wide figure one pixel at a time. The bound is 14.3, so 15 may still drop to 14,
    // where the loop ends; a figure too wide even then is elided when drawn.
    while (QFontMetricsF(figureFont).horizontalAdvance(figure_) > centreWidth && figurePixels > 26 * 0.55) {
        figurePixels -= 1;
        Typography::setPixels(figureFont, figurePixels);
    }
    QFontMetricsF figureMetrics(figureFont);
    double height = captionMetrics.height() + 4 + figureMetrics.height();
    // Caption, a gap of 4 and the figure are centred as one block, so a shrunken figure moves the
    // caption down a little.
    double top = centre.y() - height / 2;
    QRectF captionBox(centre.x() - centreWidth / 2, top, centreWidth, captionMetrics.height());
    painter.setFont(captionFont);
    painter.setPen(Foreground::secondary());
    painter.drawText(captionBox, Qt::AlignHCenter | Qt::AlignVCenter,
                     captionMetrics.elidedText(caption_, Qt::ElideRight, centreWidth));
    QRectF figureBox(centre.x() - centreWidth / 2, captionBox.bottom() + 4, centreWidth,
                     figureMetrics.height());
    painter.setFont(figureFont);
    painter.setPen(Foreground::primary());
    painter.drawText(figureBox, Qt::AlignHCenter | Qt::AlignVCenter,
                     figureMetrics.elidedText(figure_, Qt::ElideRight, centreWidth));
}

void UsageRing::mousePressEvent(QMouseEvent* event) {
    point(event->position());
}

// Dragging with the left button held keeps reporting; moves without it are ignored.
void UsageRing::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        point(event->position());
}

// A position outside the circle emits nothing, so the highlight stays as it was.
void UsageRing::point(QPointF position) {
    if (std::optional<std::int64_t> bytes = bytesAt(position, QSizeF(size()), sum()))
        emit pointed(*bytes);
}

// MARK: The section

UsageSection::UsageSection(AppModel& model, InvestigationViews investigation, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , investigation_(std::move(investigation))
    , content_(column(10)) {
    setLayout(content_);
    OverviewModel& overview = model_.overview();
    // Whatever changes the figures or the texts rebuilds the whole section through refresh.
    connect(&overview, &OverviewModel::usageChanged, this, &UsageSection::refresh);
    connect(&overview, &OverviewModel::isLoadingChanged, this, &UsageSection::refresh);
    connect(&overview, &OverviewModel::gapsChanged, this, &UsageSection::refresh);
    connect(&overview, &OverviewModel::previousGapChanged, this, &UsageSection::refresh);
    // Opening or closing changes the existing widgets and rebuilds nothing. The button and its
    // content are created together and forgotten together, so testing the button covers both.
    connect(&overview, &OverviewModel::investigationExpandedChanged, this, [this] {
        if (disclosure_) {
            bool expanded = model_.overview().investigationExpanded();
            disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
            investigationContent_->setVisible(expanded);
        }
    });
    connect(&model_, &AppModel::sessionChanged, this, &UsageSection::refresh);
    connect(&model_, &AppModel::unitStyleChanged, this, &UsageSection::refresh);
    connect(&model_, &AppModel::fullDiskAccessChanged, this, &UsageSection::refresh);
    refresh();
}

void UsageSection::refresh() {
    // Forgotten before the widgets are cleared, so that a resize or highlight change finds null
    // and returns. They also stay null when no usage is built below, which is why other methods
    // test them first.
    card_ = nullptr;
    cardLayout_ = nullptr;
    ring_ = nullptr;
    disclosure_ = nullptr;
    investigationContent_ = nullptr;
    clear(content_);

    auto* header = row(8);
    header->addWidget(line(QStringLiteral("What uses space"), Typography::font(TextStyle::headline)), 1);
    if (const std::optional<ScanSession>& session = model_.session())
        header->addWidget(line(QStringLiteral("Scanned ") + DateFormatting::dateTime(session->startedAt),
                               Typography::font(TextStyle::caption), TextColor::secondary()),
                          0, Qt::AlignRight);
    content_->addLayout(header);

    const std::optional<OverviewUsage>& usage = model_.overview().usage();
    // Usage comes before the loading state: figures the model still holds stay visible while new
    // ones are read. The spinner appears only when there are none to show.
    if (usage && !usage->segments.empty()) {
        build(*usage);
        return;
    }
    if (model_.session() && model_.overview().isLoading()) {
        auto* loading = row(8);
        loading->addWidget(new ActivitySpinner);
        loading->addWidget(line(QStringLiteral("Reading the disk layout\u2026"),
                                Typography::font(TextStyle::body), TextColor::secondary()),
                           1);
        content_->addLayout(loading);
        return;
    }
    content_->addWidget(line(QStringLiteral("Nothing was measured."), Typography::font(TextStyle::body),
                             TextColor::secondary()));
}

void UsageSection::build(const OverviewUsage& usage) {
    auto* card = new UsageCard;
    card_ = card;
    // The card takes the width the column gives; it does not widen the page, so that a
    // narrow window stacks ring and legend instead.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Starts from the direction last used, so a rebuild at an unchanged width does not begin in
    // the wrong layout; updateCompact then decides by the card's width.
    cardLayout_ = new QBoxLayout(compact_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    cardLayout_->setContentsMargins(padding, padding, padding, padding);
    card->setLayout(cardLayout_);
    // Without a total there is no ring, and the legend has the card to itself.
    if (usage.totalBytes > 0) {
        ring_ = new UsageRing;
        ring_->setSegments(usage.segments);
        // The highlight belongs to the section, so a ring made by a rebuild has to be told of it.
        ring_->setHighlighted(highlighted_);
        connect(ring_, &UsageRing::pointed, this, [this](std::int64_t bytes) { selectAt(bytes); });
        cardLayout_->addWidget(ring_, 0, Qt::AlignCenter);
    }
    cardLayout_->addWidget(makeLegend(usage), 1);
    card->resized = [this] { updateCompact(); };
    content_->addWidget(card);
    // Needs the ring in place, and fills its label with the highlighted segment or the total.
    refreshCentre();
    // Called directly as well as on resize, because this call also sets the spacing, which the new
    // layout does not have yet.
    updateCompact();

    auto* notes = column(6);
    addNotes(notes, usage);
    content_->addLayout(notes);
}

// Works in two passes: the first makes all the texts and finds the widest figure and share, the
// second builds the rows with those widths.
QWidget* UsageSection::makeLegend(const OverviewUsage& usage) {
    ByteUnitStyle style = model_.unitStyle();
    QFont figureFont = Typography::font(TextStyle::body, true);
    QFontMetrics metrics(figureFont);
    struct Texts {
        QString figure;
        QString share;
        QString help;
    };
    std::vector<Texts> texts;
    int figureWidth = 0;
    int shareWidth = 0;
    for (const Segment& segment : usage.segments) {
        // A segment without a percentage shows a dash and has an empty tooltip.
        Texts row{OverviewTexts::figure(segment, style),
                  OverviewTexts::percentText(segment, usage.totalBytes, false, style)
                      .value_or(QStringLiteral("\u2014")),
                  OverviewTexts::percentText(segment, usage.totalBytes, true, style).value_or(QString())};
        figureWidth = std::max(figureWidth, metrics.horizontalAdvance(row.figure) + 2);
        shareWidth = std::max(shareWidth, metrics.horizontalAdvance(row.share) + 2);
        texts.push_back(std::move(row));
    }

    auto* legend = new QWidget;
    auto* rows = column(10);
    legend->setLayout(rows);
    for (size_t i = 0; i < usage.segments.size(); ++i) {
        const Segment& segment = usage.segments[i];
        auto* shown = new LegendRow;
        shown->setObjectName(QStringLiteral("legendRow"));
        auto* cells = row(12);
        shown->setLayout(cells);
        cells->addWidget(new Swatch(segment), 0, Qt::AlignVCenter);
        QWidget* title = makeTitle(segment);
        // A long title gives way (clipped) rather than widening the card.
        title->setMinimumWidth(1);
        cells->addWidget(title, 1, Qt::AlignLeft | Qt::AlignVCenter);
        WrappedText* figure = line(texts[i].figure, figureFont);
        figure->setTextAlignment(Qt::AlignRight);
        // Each row has a layout of its own, so only equal fixed widths line the columns up.
        // Figures measuring 48 and 61 pixels both get 63, the widest plus 2.
        figure->setFixedWidth(figureWidth);
        figure->setToolTip(texts[i].help);
        figure->setObjectName(QStringLiteral("legendFigure"));
        cells->addWidget(figure, 0, Qt::AlignVCenter);
        WrappedText* share = line(texts[i].share, figureFont, TextColor::secondary());
        share->setTextAlignment(Qt::AlignRight);
        share->setFixedWidth(shareWidth);
        share->setToolTip(texts[i].help);
        share->setObjectName(QStringLiteral("legendShare"));
        cells->addWidget(share, 0, Qt::AlignVCenter);
        // Joins title, figure and share into one name, so the row can be read out as a whole.
        shown->setAccessibleName(OverviewTexts::fromUtf8(segment.title) + QStringLiteral(", ") +
                                 texts[i].figure + QStringLiteral(", ") + texts[i].share);
        Segment::Kind kind = segment.kind;
        // The kind is captured by value, so the row does not depend on the usage it was built
        // from. Leaving the row passes no kind, which brings back the total in the centre.
        shown->hovered = [this, kind](bool inside) { hoverRow(inside ? std::optional(kind) : std::nullopt); };
        rows->addWidget(shown);
    }
    // Takes up spare height, keeping the rows together at the top beside a taller ring.
    rows->addStretch(1);
    return legend;
}

// A scanned root becomes a link into the explorer and the not-found segment a switch for the
// investigation; every other kind is plain text with its detail as tooltip.
QWidget* UsageSection::makeTitle(const Segment& segment) {
    QString title = OverviewTexts::fromUtf8(segment.title);
    QString detail = OverviewTexts::fromUtf8(segment.detail);
    if (segment.kind.value == Case::scannedRoot) {
        PlainButton* button = link(title, std::nullopt, TextStyle::body);
        button->setToolTip(detail.isEmpty() ? fromView(showInExplorer.shown()) : detail);
        std::int64_t node = segment.kind.nodeID;
        // Read while the link is built, so it names the scan these figures belong to and not
        // whichever is current at the click.
        std::optional<std::int64_t> scan = model_.overview().usageScanID();
        connect(button, &QAbstractButton::clicked, this, [this, node, scan] {
            // The node is the measured scan's: by identifier, another scan in the
            // explorer (a rescan shown while these figures still stand) holds another.
            if (!scan || model_.explorer().scanID() != scan) {
                // A link built without a scan identifier ends here too, since there is nothing to
                // match the node against.
                model_.setNoticeMessage(ExplorerModelInterface::staleSelectionMessage);
                return;
            }
            // The page changes before the navigation starts, whatever it then finds.
            model_.setPage(Page::explorer);
            model_.explorer().navigate(node, true, std::nullopt, 1000);
        });
        return button;
    }
    if (segment.kind.value == Case::notFound) {
        PlainButton* button = link(title, "magnifyingglass.circle", TextStyle::body);
        button->setToolTip(
            QStringLiteral("Inspect the scan, retry unreadable folders and review cleanup options"));
        button->setObjectName(QStringLiteral("overview.investigate"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            OverviewModel& overview = model_.overview();
            // Only the model is changed; the arrow and the panel follow through its signal.
            overview.setInvestigationExpanded(!overview.investigationExpanded());
        });
        return button;
    }
    WrappedText* plain = line(title, Typography::font(TextStyle::body));
    plain->setToolTip(detail);
    return plain;
}

void UsageSection::addNotes(QVBoxLayout* notes, const OverviewUsage& usage) {
    QFont caption = Typography::font(TextStyle::caption);
    auto note = [&](const QString& shown) { notes->addWidget(text(shown, caption, TextColor::secondary())); };
    // Adds the detail of the first not-found segment as a note; when there is no such segment the
    // note is left out.
    auto notFound = std::ranges::find_if(
        usage.segments, [](const Segment& segment) { return segment.kind.value == Case::notFound; });
    if (notFound != usage.segments.end())
        note(OverviewTexts::fromUtf8(notFound->detail));
    switch (usage.scope) {
    case OverviewUsage::Scope::volumes:
        note(OverviewTexts::scopeLine(usage, model_.unitStyle()));
        break;
    case OverviewUsage::Scope::folder:
        note(fromView(OverviewTexts::folderNote));
        break;
    case OverviewUsage::Scope::legacyScan:
        note(fromView(OverviewTexts::legacyNote.shown()));
        break;
    }
    // When this is false no disclosure is made, and its pointer stays null from refresh.
    if (OverviewTexts::showsInvestigation(usage, !model_.overview().gaps().empty(),
                                          model_.overview().previousGap().has_value()))
        notes->addWidget(makeInvestigation(usage));

    auto* actions = row(12);
    auto* space = new StyledButton(QStringLiteral("Where Space Goes"), SecondaryButtonStyle{});
    connect(space, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::space); });
    actions->addWidget(space);
    auto* systemData = new StyledButton(QStringLiteral("System Data"), SecondaryButtonStyle{});
    connect(systemData, &QAbstractButton::clicked, this, [this] { model_.setPage(Page::systemData); });
    actions->addWidget(systemData);
    // The button needs both: a platform that has the permission page, and a usage for which the
    // access is worth offering.
    if (PermissionLinks::available() && OverviewTexts::offersFullDiskAccess(usage, model_.fullDiskAccess())) {
        auto* access = new StyledButton(QStringLiteral("Full Disk Access\u2026"), SecondaryButtonStyle{});
        connect(access, &QAbstractButton::clicked, this, [] { PermissionLinks::openFullDiskAccess(); });
        actions->addWidget(access);
    }
    actions->addStretch(1);
    notes->addLayout(actions);
}

// Builds the content even while it is closed and merely hides it, so opening needs no rebuild.
QWidget* UsageSection::makeInvestigation(const OverviewUsage& usage) {
    auto* block = new QWidget;
    auto* layout = column(6);
    block->setLayout(layout);
    bool expanded = model_.overview().investigationExpanded();
    disclosure_ = new QToolButton;
    disclosure_->setObjectName(QStringLiteral("investigationDisclosure"));
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setAutoRaise(true);
    disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    disclosure_->setText(usage.hasNotFound() ? QStringLiteral("Investigate unexplained storage")
                                             : QStringLiteral("Investigate scan coverage"));
    disclosure_->setFont(Typography::font(TextStyle::caption, QFont::Medium));
    // The click does not touch the arrow itself. The same model flag is set by the legend's link
    // and by the ring, and all three paths update the widgets in one handler.
    connect(disclosure_, &QToolButton::clicked, this, [this] {
        OverviewModel& overview = model_.overview();
        overview.setInvestigationExpanded(!overview.investigationExpanded());
    });
    layout->addWidget(disclosure_, 0, Qt::AlignLeft);

    auto* panel = new InsetPanel;
    investigationContent_ = panel;
    auto* inside = column(6);
    inside->setContentsMargins(12, 12, 12, 12);
    panel->setLayout(inside);
    // A volume scan's summary first, the causes, then the folders to measure again.
    if (investigation_.summary && usage.scope == OverviewUsage::Scope::volumes)
        if (QWidget* summary = investigation_.summary(usage))
            inside->addWidget(summary);
    ByteUnitStyle style = model_.unitStyle();
    // Each cause is a heading line with its detail below, closed by a divider that separates it
    // from the next cause or from the actions.
    for (const OverviewUsage::ResidualCause& cause : usage.causes) {
        auto* causeColumn = column(1);
        auto* heading = row(6);
        heading->addWidget(line(OverviewTexts::fromUtf8(cause.title),
                                Typography::font(TextStyle::caption, QFont::DemiBold)));
        // A cause without a size shows no figure at all, while a size of zero is still shown.
        if (cause.bytes)
            heading->addWidget(line(OverviewTexts::bytes(*cause.bytes, style),
                                    Typography::font(TextStyle::caption, true), TextColor::secondary()));
        if (cause.kind == OverviewUsage::ResidualCause::Kind::purgeable)
            heading->addWidget(line(QStringLiteral("already measured"), Typography::font(TextStyle::caption2),
                                    TextColor::secondary()));
        heading->addStretch(1);
        causeColumn->addLayout(heading);
        causeColumn->addWidget(text(OverviewTexts::fromUtf8(cause.detail),
                                    Typography::font(TextStyle::caption), TextColor::secondary()));
        inside->addLayout(causeColumn);
        inside->addWidget(new Divider);
    }
    // Both the factory and the widget it returns may be missing. It is called again at each
    // rebuild, and the widget becomes a child of the panel.
    if (investigation_.actions)
        if (QWidget* actions = investigation_.actions())
            inside->addWidget(actions);
    panel->setVisible(expanded);
    layout->addWidget(panel);
    return block;
}

// Handles a press or drag on the ring. Without an offset, a usage or a segment at that offset it
// returns early and leaves the highlight alone.
void UsageSection::selectAt(std::optional<std::int64_t> bytes) {
    angle_ = bytes;
    if (!bytes)
        return;
    const std::optional<OverviewUsage>& usage = model_.overview().usage();
    if (!usage)
        return;
    std::optional<Segment::Kind> kind = OverviewTexts::segmentAt(usage->segments, *bytes);
    if (!kind)
        return;
    setHighlighted(kind);
    // Sets the flag instead of toggling it, so pressing again or dragging within the sector does
    // not close the investigation.
    if (kind->value == Case::notFound)
        model_.overview().setInvestigationExpanded(true);
}

// Unlike a press on the ring, hovering never opens the investigation.
void UsageSection::hoverRow(std::optional<Segment::Kind> kind) {
    setHighlighted(kind);
}

void UsageSection::setHighlighted(std::optional<Segment::Kind> kind) {
    // A drag reports the same segment many times; returning here spares the ring from setting its
    // targets and repainting each time.
    if (highlighted_ == kind)
        return;
    // Stored even while there is no ring, ready for the next one that build makes.
    highlighted_ = kind;
    if (ring_)
        ring_->setHighlighted(kind);
    refreshCentre();
}

void UsageSection::refreshCentre() {
    const std::optional<OverviewUsage>& usage = model_.overview().usage();
    if (!ring_ || !usage)
        return;
    ByteUnitStyle style = model_.unitStyle();
    if (highlighted_) {
        // The highlight outlives a rebuild, so its kind may be absent from the new usage; the
        // centre then falls back to the total.
        auto found = std::ranges::find_if(
            usage->segments, [this](const Segment& segment) { return segment.kind == *highlighted_; });
        if (found != usage->segments.end()) {
            ring_->setCentre(OverviewTexts::fromUtf8(found->title), OverviewTexts::figure(*found, style));
            return;
        }
    }
    ring_->setCentre(OverviewTexts::centreCaption(*usage), OverviewTexts::bytes(usage->totalBytes, style));
}

// Chooses between stacked and side by side from the card's width. The card ignores its contents'
// preferred width, so changing the direction does not itself alter the width and switch the layout
// back.
void UsageSection::updateCompact() {
    if (!card_ || !cardLayout_)
        return;
    compact_ = OverviewTexts::isCompact(card_->width());
    cardLayout_->setDirection(compact_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    cardLayout_->setSpacing(compact_ ? 20 : 24);
}

} // namespace brevanto
