/*
 * Builds the Space page's detail pane as one column of widgets that is thrown away and made anew.
 * Each setter drops a call that changes nothing, else stores the value and goes through rebuild(),
 * which has makeContent() build a new column and hands it to the scroll area, whose setWidget()
 * deletes the old one. The pointers to the locations view and the investigate button lead into
 * that column, so rebuild() settles both before makeContent() sets them again. Requests leave
 * through the SpaceRequests reference, which must outlive the pane.
 */
#include "Space/SpaceLineDetail.h"

#include "Design/EmptyState.h"
#include "Design/Icons.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Space/CategoryLocationsView.h"
#include "Space/SpaceLines.h"
#include "Space/SpacePageRules.h"
#include "Space/SpaceRequests.h"
#include "Space/SpaceTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brevanto {

namespace {

// A text the user can select and copy, in a foreground style.
QLabel* selectableText(const QString& text, const QFont& font, TextColor color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    keepTextColor(*label, color);
    return label;
}

// Like selectableText(), returns a widget without a parent: the caller must put it in a layout,
// which hands it to the content widget.
WrappedText* text(const QString& content, TextStyle style, TextColor color = TextColor::primary()) {
    return new WrappedText(content, Typography::font(style), color);
}

} // namespace

SpaceLineDetail::SpaceLineDetail(SpaceRequests& requests, QWidget* parent)
    : QScrollArea(parent)
    , requests_(requests) {
    setObjectName(QStringLiteral("space.detail"));
    // The content follows the viewport's width, so long texts wrap there; with the horizontal
    // scroll bar off the user has no bar to reach anything wider.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // No line is set yet, so the pane starts out with its empty state.
    rebuild();
}

// The test here is the line's own equality, while rebuild() compares ids: a line that differs but
// has the same id is drawn again around the kept locations view.
void SpaceLineDetail::setLine(std::optional<SpaceLine> line) {
    if (line == line_)
        return;
    line_ = std::move(line);
    rebuild();
}

void SpaceLineDetail::setUnitStyle(ByteUnitStyle style) {
    if (style == style_)
        return;
    style_ = style;
    rebuild();
}

// Both scans are tested together, so a call that changes both draws the pane once. They bear only
// on whether the investigate button is offered.
void SpaceLineDetail::setScans(std::optional<ScanSession> basis, std::optional<ScanSession> shown) {
    if (basis == basis_ && shown == shown_)
        return;
    basis_ = std::move(basis);
    shown_ = std::move(shown);
    rebuild();
}

void SpaceLineDetail::rebuild() {
    // The locations of a line that stays selected live on in the new content; any
    // other goes with the old content.
    CategoryLocationsView* kept = nullptr;
    // The category test matters too: makeContent() puts the view back only under a category line,
    // so a view kept for any other line would be left without an owner.
    if (locations_ && line_ && line_->category && locationsLineID_ == line_->id)
        kept = locations_;
    // Taken out before setWidget() deletes the old content with its children; makeContent() gives
    // it a parent again.
    if (kept)
        kept->setParent(nullptr);
    locations_ = kept;
    // The button goes with the old content, and makeContent() sets this pointer only when the
    // button is offered. Without the reset investigateButton() could return a deleted widget.
    investigate_ = nullptr;
    setWidget(makeContent());
}

QWidget* SpaceLineDetail::makeContent() {
    using SpaceTexts::shown;
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(sectionSpacing);

    if (!line_) {
        column->addWidget(new EmptyState("sidebar.right", shown(SpaceTexts::selectAnItem),
                                         shown(SpaceTexts::selectDescription)));
        return content;
    }
    const SpaceLine& line = *line_;

    // 1. The title beside its symbol.
    auto* title = new QHBoxLayout();
    title->setSpacing(6);
    QFont headline = Typography::font(TextStyle::headline);
    auto* symbol = new SymbolImage(std::string(SpaceLines::symbolName(line)), Icons::edge(headline),
                                   TextColor::primary());
    title->addWidget(symbol, 0, Qt::AlignTop);
    auto* titleText = new WrappedText(QString::fromStdString(line.title), headline);
    titleText->setMaximumLines(3);
    // The stretch gives the title the width the symbol leaves; past that it wraps.
    title->addWidget(titleText, 1);
    column->addLayout(title);

    // 2. The size and the exact count.
    auto* figures = new QVBoxLayout();
    figures->setSpacing(figureSpacing);
    auto* size = new WrappedText(SpaceLines::formattedBytes(line, style_),
                                 Typography::font(TextStyle::title2, QFont::DemiBold, true));
    size->setMaximumLines(1);
    figures->addWidget(size);
    // Counts line.bytes itself, also when the size above is given as a range or a lower bound.
    figures->addWidget(selectableText(SpacePageRules::exactCount(line.bytes),
                                      Typography::font(TextStyle::caption, true), TextColor::secondary()));
    column->addLayout(figures);

    // 3. The bounds.
    if (line.range)
        column->addWidget(text(SpacePageRules::rangeSentence(*line.range, style_), TextStyle::callout));

    // 4. and 5. Where the figure comes from, and of which device.
    column->addWidget(new StatRow(shown(SpaceTexts::source), SpaceLines::sourceLabel(line.source)));
    if (line.deviceIdentifier) {
        auto* device = new QHBoxLayout();
        device->setSpacing(static_cast<int>(StatRow::minimumGap));
        // The stretch on the label pushes the identifier to the trailing edge.
        device->addWidget(text(shown(SpaceTexts::device), TextStyle::callout, TextColor::secondary()), 1);
        device->addWidget(selectableText(QString::fromStdString(*line.deviceIdentifier),
                                         Typography::font(TextStyle::callout, QFont::Medium, true),
                                         TextColor::primary()));
        column->addLayout(device);
    }

    // 6. What the source means.
    column->addWidget(
        text(SpaceLines::sourceExplanation(line.source), TextStyle::caption, TextColor::secondary()));

    // 7. Protection.
    if (line.isProtected) {
        auto* note = new QHBoxLayout();
        note->setSpacing(6);
        QFont callout = Typography::font(TextStyle::callout);
        note->addWidget(new SymbolImage("lock.fill", Icons::edge(callout), TextColor::primary()), 0,
                        Qt::AlignTop);
        note->addWidget(new WrappedText(shown(SpaceTexts::protectedNote), callout), 1);
        column->addLayout(note);
    }

    // 8. The way to the investigation of the space the scan did not find.
    if (SpacePageRules::offersInvestigation(line, basis_, shown_)) {
        investigate_ = new StyledButton(shown(SpaceTexts::investigate), SecondaryButtonStyle{});
        connect(investigate_, &StyledButton::clicked, this, [this] { requests_.investigateOnOverview(); });
        column->addWidget(investigate_, 0, Qt::AlignLeft);
    }

    // 9. The guidance and locations of a category.
    if (line.category) {
        auto* guidance = new QVBoxLayout();
        guidance->setSpacing(sectionSpacing);
        guidance->addWidget(
            new StatRow(shown(SpaceTexts::guidance), SpaceLines::guidanceAdvice(policy(*line.category))));
        // A kept view was built with earlier values, so the unreadable items and the unit style
        // are passed on again. The category is not, so an id has to stay with one category.
        if (locations_) {
            locations_->setUnreadableItems(line.unreadableItems);
            locations_->setUnitStyle(style_);
        } else {
            locations_ = new CategoryLocationsView(requests_, style_, *line.category, line.unreadableItems);
            // Remembered for the next rebuild(), which keeps the view only for this id.
            locationsLineID_ = line.id;
        }
        guidance->addWidget(locations_);
        column->addLayout(guidance);
    }

    // 10. The notes, whole.
    for (const std::string& note : line.notes)
        column->addWidget(text(QString::fromStdString(note), TextStyle::callout));

    // Takes up the spare height when the content is shorter than the viewport; without it the
    // sections would spread apart.
    column->addStretch(1);
    return content;
}

} // namespace brevanto
