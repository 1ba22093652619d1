/*
 * Lays out and paints a name over a wrapped caption as a single widget. measure() works out
 * everything that depends on the fonts, and the size methods and paintEvent() use those figures.
 * Wrapped lines are kept twice: each entry remembers two widths, and a table shared by all entries
 * remembers captions by font, width and text.
 */
#include "Applications/StepEntry.h"

#include "Applications/DetailParts.h"
#include "Design/Typography.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <cmath>

namespace brevanto {

StepEntry::Fonts StepEntry::Fonts::current() {
    return {Typography::font(TextStyle::callout), Typography::font(TextStyle::caption)};
}

StepEntry::StepEntry(const RawPath& path, QString name, QString caption, const Fonts& fonts, QWidget* parent)
    : QWidget(parent)
    , name_(std::move(name))
    , caption_(std::move(caption)) {
    Accessibility::install();
    setObjectName(QStringLiteral("applications.step"));
    setToolTip(QString::fromStdString(path.displayString()));
    setAccessibleName(name_ + QStringLiteral(", ") + caption_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    measure(fonts);
}

void StepEntry::measure(const Fonts& fonts) {
    nameFont_ = fonts.name;
    captionFont_ = fonts.caption;
    const QFontMetricsF name(nameFont_), caption(captionFont_);
    nameHeight_ = name.height();
    captionHeight_ = caption.height();
    lineSpacing_ = caption.lineSpacing();
    widest_ = std::max(name.horizontalAdvance(name_), DetailParts::repeatedAdvance(captionFont_, caption_));
    // The kept lines were broken for the old fonts, so they are dropped along with the old
    // figures.
    wrapped_ = {};
}

// Slot 0 holds the lines made last. After widths 300 and 200, asking for 250 swaps 300 to the
// front and overwrites it, leaving 250 and 200. The returned reference is good only until another
// width has to be wrapped.
const std::vector<WrappedText::Line>& StepEntry::captionLines(int width) const {
    for (const Wrapped& known : wrapped_)
        if (known.width == width)
            return known.lines;
    // The older of the two gives way.
    std::swap(wrapped_[0], wrapped_[1]);
    Wrapped& made = wrapped_[0];
    made.width = width;
    made.lines = wrappedCaption(caption_, captionFont_, width);
    return made.lines;
}

std::vector<WrappedText::Line> StepEntry::wrappedCaption(const QString& caption, const QFont& font,
                                                         int width) {
    if (caption.isEmpty())
        return {};
    // The steps of one package share a few captions: each is wrapped once at each width.
    // Used on the GUI thread only.
    static QHash<QFont, QHash<std::pair<int, QString>, std::vector<WrappedText::Line>>> known;
    auto& wrapped = known[font];
    const std::pair<int, QString> key{width, caption};
    if (auto found = wrapped.constFind(key); found != wrapped.constEnd())
        return *found;
    // Bounds the memory for each font: at 1024 entries its table is emptied and fills again as
    // captions are asked for.
    if (wrapped.size() >= 1024)
        wrapped.clear();
    // A width of 0 or less is wrapped as 1 but remembered under the width asked for, so the same
    // question finds it again.
    return *wrapped.insert(key, WrappedText::wrap(caption, font, std::max(width, 1), 0));
}

// The first caption line counts with its height, each further one with the line spacing, just as
// paintEvent() steps down. For heights of 16 and 13, a spacing of 15 and three lines: 16 + 1 + 13
// + 2 * 15 = 60. An empty caption has no lines and gives 17.
int StepEntry::heightForWidth(int width) const {
    const size_t lines = captionLines(width).size();
    return static_cast<int>(std::ceil(
        nameHeight_ + 1 + (lines > 0 ? captionHeight_ + static_cast<double>(lines - 1) * lineSpacing_ : 0)));
}

QSize StepEntry::sizeHint() const {
    const int width = static_cast<int>(std::ceil(widest_));
    return {width, heightForWidth(width)};
}

QSize StepEntry::minimumSizeHint() const {
    // The name and one line of the caption; the height at a width comes from heightForWidth.
    return {0, static_cast<int>(std::ceil(nameHeight_ + 1 + captionHeight_))};
}

void StepEntry::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        // Fonts come from the current typography, not from the widget's own font. The height may
        // change with them, so the layout is told to ask again.
        measure(Fonts::current());
        updateGeometry();
    }
}

void StepEntry::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(nameFont_);
    painter.setPen(TextColor::primary().resolve());
    painter.drawText(QRectF(0, 0, width(), nameHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont_).elidedText(name_, Qt::ElideMiddle, width()));
    painter.setFont(captionFont_);
    painter.setPen(TextColor::secondary().resolve());
    double y = nameHeight_ + 1;
    for (const WrappedText::Line& line : captionLines(width())) {
        painter.drawText(QRectF(0, y, width(), captionHeight_), Qt::AlignLeft | Qt::AlignVCenter, line.text);
        y += lineSpacing_;
    }
}

} // namespace brevanto
