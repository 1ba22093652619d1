/*
 * Places a picker, the totals text and a filter note by hand, without a layout. place() chooses
 * the arrangement for a width and sets the geometry, while heightForWidth() works out the matching
 * height without moving anything, so both have to use the same spacings and line limits. New
 * totals or a new filter run place() and then updateGeometry(), which makes the parent layout ask
 * for the size again. The picker and setGuidance() drive each other, and an equality check ends
 * the round.
 */
#include "Space/SpaceGuidanceBar.h"

#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Space/SpaceLines.h"
#include "Space/SpacePageRules.h"
#include "Space/SpaceTexts.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

constexpr int totalsLinesInColumn = 2;
constexpr int noteLines = 2;

} // namespace

// Prefers the long text beside the picker, then the short one, then the text underneath; an exact
// fit counts as fitting. Taking 10 for rowSpacing, a picker of 150 and texts of 400 and 250 need
// 560 or 410, so a width of 500 gives rowShort and 409 gives column.
SpaceGuidanceBar::Arrangement SpaceGuidanceBar::arrangement(double width, double pickerWidth,
                                                            double longWidth, double shortWidth) {
    if (pickerWidth + rowSpacing + longWidth <= width)
        return Arrangement::rowLong;
    if (pickerWidth + rowSpacing + shortWidth <= width)
        return Arrangement::rowShort;
    return Arrangement::column;
}

SpaceGuidanceBar::SpaceGuidanceBar(QWidget* parent)
    : QWidget(parent)
    , picker_(new QComboBox(this))
    , totals_(new WrappedText(QString(), Typography::font(TextStyle::caption), TextColor::secondary(), this))
    , note_(new WrappedText(SpaceTexts::shown(SpaceTexts::filterNote), Typography::font(TextStyle::caption),
                            TextColor::secondary(), this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    picker_->setObjectName(QStringLiteral("space.guidance"));
    picker_->setAccessibleName(SpaceTexts::shown(SpaceTexts::categories));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Entry 0 stands for no filter, so entry n belongs to policies[n - 1].
    picker_->addItem(SpaceTexts::shown(SpaceTexts::allCategories));
    for (SpaceCategoryPolicy policy : SpaceLines::policies)
        picker_->addItem(SpaceLines::guidanceLabel(policy, false), static_cast<int>(policy));
    // Connected after the entries are in, because adding the first one makes it current and would
    // already emit the signal.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        std::optional<SpaceCategoryPolicy> chosen;
        if (index > 0)
            chosen = SpaceLines::policies[static_cast<size_t>(index - 1)];
        setGuidance(chosen);
    });
    totals_->setToolTip(SpaceTexts::shown(SpaceTexts::totalsHelp));
    note_->setMaximumLines(noteLines);
    note_->hide();
}

// Other figures change the width of the text, so the arrangement is chosen anew even though the
// bar keeps its size.
void SpaceGuidanceBar::setTotals(std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal> totals,
                                 ByteUnitStyle style) {
    values_ = std::move(totals);
    style_ = style;
    place(width());
    updateGeometry();
}

void SpaceGuidanceBar::setGuidance(std::optional<SpaceCategoryPolicy> guidance) {
    if (guidance == guidance_)
        return;
    // Stored before the picker moves: setCurrentIndex() calls back into this function, which then
    // finds the same value and returns, so guidanceChanged() is emitted once.
    guidance_ = guidance;
    int index = 0;
    // The second policy gives entry 2.
    if (guidance)
        index = 1 + static_cast<int>(std::ranges::find(SpaceLines::policies, *guidance) -
                                     SpaceLines::policies.begin());
    if (picker_->currentIndex() != index)
        picker_->setCurrentIndex(index);
    note_->setVisible(guidance.has_value());
    place(width());
    updateGeometry();
    emit guidanceChanged();
}

QString SpaceGuidanceBar::text(bool shortForm) const {
    return SpacePageRules::guidanceTotalsText(values_, shortForm, style_);
}

SpaceGuidanceBar::Arrangement SpaceGuidanceBar::arrangementAt(int width) const {
    QFontMetricsF metrics(Typography::font(TextStyle::caption));
    return arrangement(width, picker_->sizeHint().width(), metrics.horizontalAdvance(text(false)),
                       metrics.horizontalAdvance(text(true)));
}

int SpaceGuidanceBar::heightForWidth(int width) const {
    int picker = picker_->sizeHint().height();
    // In the two row arrangements the totals add nothing, as they sit centred beside the picker.
    int height = picker;
    Arrangement chosen = arrangementAt(width);
    if (chosen == Arrangement::column) {
        std::vector<WrappedText::Line> lines =
            WrappedText::wrap(text(true), Typography::font(TextStyle::caption), width, totalsLinesInColumn);
        // Empty text still counts as one line.
        height +=
            columnSpacing +
            static_cast<int>(std::ceil(QFontMetricsF(Typography::font(TextStyle::caption)).lineSpacing() *
                                       static_cast<double>(std::max<size_t>(lines.size(), 1))));
    }
    if (guidance_)
        height += noteSpacing + note_->heightForWidth(width);
    return height;
}

QSize SpaceGuidanceBar::sizeHint() const {
    QFontMetricsF metrics(Typography::font(TextStyle::caption));
    // Wide enough for the long text in one row. The text width is rounded up, since a width cut
    // from 400.3 to 400 would just miss rowLong.
    int width = picker_->sizeHint().width() + rowSpacing +
                static_cast<int>(std::ceil(metrics.horizontalAdvance(text(false))));
    return {width, heightForWidth(width)};
}

QSize SpaceGuidanceBar::minimumSizeHint() const {
    // The picker alone sets the smallest width; the totals can go beneath it.
    int width = picker_->sizeHint().width();
    return {width, heightForWidth(width)};
}

void SpaceGuidanceBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void SpaceGuidanceBar::place(int width) {
    arrangement_ = arrangementAt(width);
    QSize picker = picker_->sizeHint();
    picker_->setGeometry(0, 0, picker.width(), picker.height());
    // Lower edge of what is placed so far, from which the note is hung; only the column
    // arrangement moves it down.
    int bottom = picker.height();
    if (arrangement_ == Arrangement::column) {
        totals_->setText(text(true));
        totals_->setMaximumLines(totalsLinesInColumn);
        int height = totals_->heightForWidth(width);
        totals_->setGeometry(0, picker.height() + columnSpacing, width, height);
        bottom = picker.height() + columnSpacing + height;
    } else {
        totals_->setText(text(arrangement_ == Arrangement::rowShort));
        totals_->setMaximumLines(1);
        int x = picker.width() + rowSpacing;
        // A bar narrower than the picker would give a negative width, so the height is asked for
        // at least 1 pixel and the geometry gets no less than 0.
        int height = totals_->heightForWidth(std::max(width - x, 1));
        // Centred on the picker: with heights of 24 and 14 the text starts at 5.
        totals_->setGeometry(x, (picker.height() - height) / 2, std::max(width - x, 0), height);
    }
    if (guidance_)
        note_->setGeometry(0, bottom + noteSpacing, width, note_->heightForWidth(width));
}

} // namespace brevanto
