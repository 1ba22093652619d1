/*
 * Shows read-only text that can be selected and takes the height its wrapped lines need, with no
 * scroll bars or frame. Its size functions measure the document, and resizeEvent asks the layout
 * for another pass when the height no longer fits the width. The color is resolved again on each
 * appearance, palette or style change.
 */
#include "Explorer/SelectableText.h"

#include "Design/Appearance.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>
#include <memory>

namespace brevanto {

SelectableText::SelectableText(QFont font, TextColor color, Qt::Alignment alignment, QWidget* parent)
    : QTextEdit(parent)
    , color_(color)
    , alignment_(alignment) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setFont(font);
    document()->setDefaultFont(font);
    // Without a margin the document's height is the text's own height, which heightForWidth
    // returns unchanged.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refreshColor();
    connect(&Appearance::shared(), &Appearance::changed, this, &SelectableText::refreshColor);
}

void SelectableText::setText(const QString& text) {
    // Setting the same text again would drop the reader's selection, so it is skipped.
    if (text == toPlainText())
        return;
    setPlainText(text);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment_);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    setAccessibleName(text);
    updateGeometry();
}

int SelectableText::heightForWidth(int width) const {
    // Measured on a clone, because setting the width on the shown document would lay out the
    // visible text anew.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(width);
    return static_cast<int>(std::ceil(copy->size().height()));
}

QSize SelectableText::sizeHint() const {
    // The width of 20 is a floor for empty or very short text, the same as in minimumSizeHint.
    int width = std::max(20, static_cast<int>(std::ceil(document()->idealWidth())));
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const {
    return {20, fontMetrics().height()};
}

void SelectableText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    int wanted = heightForWidth(width());
    // Once the layout has granted the wanted height the two are equal and no further pass is
    // requested.
    if (wanted != height())
        updateGeometry();
}

bool SelectableText::event(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshColor();
    return QTextEdit::event(event);
}

void SelectableText::refreshColor() {
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color_.resolve());
    colors.setColor(QPalette::Base, Qt::transparent);
    // setPalette sends a PaletteChange event, which comes back here through event. The second pass
    // finds equal palettes and stops; without the test the calls could go on without end.
    if (colors != palette())
        setPalette(colors);
}

} // namespace brevanto
