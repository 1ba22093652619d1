/*
 * Draws wrapped text, optionally limited in lines and width, with an ellipsis where the line limit
 * cuts it. `wrap` is the one place where text becomes lines: `heightForWidth` counts them and
 * `paintEvent` draws them, so the reserved height matches what is painted. Nothing is cached, so
 * each of these calls lays the text out again. Setters that can change the size also tell the
 * parent layout, while colour and alignment only repaint.
 */
#include "Design/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace brevanto {

WrappedText::WrappedText(QString text, QFont font, TextColor color, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , font_(std::move(font))
    , color_(color) {
    Accessibility::install();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask `heightForWidth` and would keep the size
    // hint's height when the text wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

void WrappedText::setText(QString text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void WrappedText::setTextFont(QFont font) {
    font_ = std::move(font);
    updateGeometry();
    update();
}

void WrappedText::setColor(TextColor color) {
    color_ = color;
    update();
}

void WrappedText::setMaximumLines(int lines) {
    // Zero stands for no limit, and negative values become zero.
    maximumLines_ = std::max(0, lines);
    updateGeometry();
    update();
}

void WrappedText::setTextAlignment(Qt::Alignment alignment) {
    // Only the horizontal part is kept; lines start at the top of the widget.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void WrappedText::setMaximumTextWidth(double width) {
    // Zero means no cap on the width.
    maximumTextWidth_ = std::max(0.0, width);
    updateGeometry();
    update();
}

namespace {

// A run of this many characters without a break gets break opportunities (zero-width
// spaces, which draw nothing) every `breakStep` characters: a line breaker looks for a
// word's end before it breaks inside a word, and a word of a megabyte would be scanned
// to its end once per line.
constexpr qsizetype longWord = 128;
constexpr qsizetype breakStep = 32;

// A text whose longest run is 128 characters or fewer comes back unchanged. Once one run is
// longer, all runs in the text over 32 characters are broken: one of 100 gets breaks before its
// characters 33, 65 and 97.
QString withBreaks(const QString& text) {
    qsizetype run = 0;
    bool any = false;
    for (QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longWord) {
            any = true;
            break;
        }
    }
    if (!any)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / breakStep + 1);
    run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        run = c.isSpace() ? 0 : run + 1;
        // Never between the halves of a surrogate pair.
        if (run > breakStep && !c.isLowSurrogate()) {
            out.append(QChar(0x200B));
            // The current character is the first of the new stretch, so the count restarts at 1.
            // At a low surrogate the count runs on, and the break falls before the next character
            // that allows it.
            run = 1;
        }
        out.append(c);
    }
    return out;
}

} // namespace

std::vector<WrappedText::Line> WrappedText::wrap(const QString& text, const QFont& font, double width,
                                                 int maximumLines) {
    std::vector<Line> lines;
    // Empty text gives no lines; `heightForWidth` still reserves the height of one.
    if (text.isEmpty())
        return lines;
    QFontMetricsF metrics(font);
    width = std::max(width, 1.0);
    QString laid = withBreaks(text);
    // QTextLayout breaks a line at the separator but not at a newline. One character replaces one,
    // and the ranges below index `laid`, not `text`, since `laid` may also hold added breaks.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> ranges;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ranges.emplace_back(line.textStart(), line.textLength());
        // The lines past the last one shown are never laid out.
        if (maximumLines > 0 && static_cast<int>(ranges.size()) == maximumLines)
            break;
    }
    layout.endLayout();
    // Text remains past the last line only if the line limit stopped the loop. If the text ends
    // exactly on the last allowed line, nothing is elided.
    const bool cut = !ranges.empty() && ranges.back().first + ranges.back().second < laid.size();
    // No more of the rest is elided than could show on one line.
    const qsizetype restLimit = static_cast<qsizetype>(width) * 2 + 64;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const bool last = cut && i + 1 == ranges.size();
        // The last line of a cut text takes more than its own range, because eliding needs text
        // that overflows. At a width of 200 it gets up to 464 characters.
        QString part =
            last ? laid.mid(ranges[i].first, restLimit) : laid.mid(ranges[i].first, ranges[i].second);
        part.remove(QChar(0x200B));
        // Spaces left at a wrap would otherwise count in the width by which centred and
        // right-aligned lines are placed.
        part = part.trimmed();
        if (last) {
            const bool shortened = laid.size() - ranges[i].first > restLimit;
            // The rest may span several paragraphs but is drawn on one line.
            part.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString elided = metrics.elidedText(part, Qt::ElideRight, width);
            // If the rest was clipped to the limit and still fits, `elidedText` adds no mark. The
            // appended ellipses then show that text is missing.
            part = shortened && elided == part
                       ? metrics.elidedText(part + QChar(0x2026) + QChar(0x2026), Qt::ElideRight, width)
                       : elided;
        }
        lines.push_back({part, metrics.horizontalAdvance(part)});
    }
    return lines;
}

double WrappedText::textWidth(int widgetWidth) const {
    double width = widgetWidth;
    if (maximumTextWidth_ > 0)
        width = std::min(width, maximumTextWidth_);
    return width;
}

std::vector<WrappedText::Line> WrappedText::lines() const {
    return wrap(text_, font_, textWidth(width()), maximumLines_);
}

QSize WrappedText::sizeHint() const {
    // Measured as `wrap` lays the text out, so that the text fits on one line at the width
    // it asks for: the font metrics' own advance can be a little narrower.
    double natural = 0;
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font_);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            // Allowing as many columns as the paragraph has characters keeps it on one line, so
            // its natural width can be read. An empty paragraph still asks for one column.
            line.setNumColumns(std::max<int>(1, static_cast<int>(paragraph.size())));
            natural = std::max(natural, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    if (maximumTextWidth_ > 0)
        natural = std::min(natural, maximumTextWidth_);
    int width = static_cast<int>(std::ceil(natural));
    // The height is taken at the hinted width, so a width cap that makes the text wrap is
    // reflected in it.
    return {width, heightForWidth(std::max(width, 1))};
}

QSize WrappedText::minimumSizeHint() const {
    QFontMetricsF metrics(font_);
    // About four average characters by one line, so a layout may make the widget much narrower
    // than its text.
    return {static_cast<int>(std::ceil(metrics.averageCharWidth() * 4)),
            static_cast<int>(std::ceil(metrics.height()))};
}

int WrappedText::heightForWidth(int width) const {
    QFontMetricsF metrics(font_);
    size_t count = std::max<size_t>(1, wrap(text_, font_, textWidth(width), maximumLines_).size());
    // Three lines take one font height plus two line spacings, the same steps by which
    // `paintEvent` moves down.
    return static_cast<int>(std::ceil(metrics.height() + (count - 1) * metrics.lineSpacing()));
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(color_.resolve());
    QFontMetricsF metrics(font_);
    // `drawText` takes the baseline, so the first line sits one ascent below the top.
    double y = metrics.ascent();
    double box = textWidth(width());
    double left = alignment_ & Qt::AlignHCenter ? (width() - box) / 2
                  : alignment_ & Qt::AlignRight ? width() - box
                                                : 0;
    for (const Line& line : lines()) {
        double x = left;
        if (alignment_ & Qt::AlignHCenter)
            x += (box - line.width) / 2;
        else if (alignment_ & Qt::AlignRight)
            x += box - line.width;
        painter.drawText(QPointF(x, y), line.text);
        y += metrics.lineSpacing();
    }
}

} // namespace brevanto
