/*
 * Lays a path out as lines broken at any character and shows them in a label, while path_ keeps
 * the full text. The static lines function does the breaking and shortening for both relayout and
 * heightForWidth, so the reserved height matches the text shown. A resize runs relayout again. The
 * copy key and the context menu both take their text from copiedText, and painting brings the
 * colour up to date.
 */
#include "Coverage/SelectablePath.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <cmath>

namespace brevanto {

namespace {

const QChar ellipsis(0x2026);

/// `text` broken between characters into lines no wider than `width`. Paths are shown
/// in a fixed-pitch font, so adding up the characters' advances is exact enough.
QStringList breakAnywhere(const QString& text, const QFontMetricsF& metrics, double width) {
    QStringList lines;
    QString line;
    double used = 0;
    for (QChar c : text) {
        double advance = metrics.horizontalAdvance(c);
        // The check for an empty line lets a character wider than the width have a line to itself.
        // With advances of 8 and a width of 30, a line holds three characters, as a fourth would
        // need 32.
        if (!line.isEmpty() && used + advance > width) {
            lines.push_back(line);
            line.clear();
            used = 0;
        }
        line += c;
        used += advance;
    }
    // An empty text still gives one empty line, so the height is never zero lines.
    if (!line.isEmpty() || lines.isEmpty())
        lines.push_back(line);
    return lines;
}

} // namespace

SelectablePath::SelectablePath(QString path, QFont font, TextColor color, int maximumLines, QWidget* parent)
    : QLabel(parent)
    , path_(std::move(path))
    , color_(color)
    , maximumLines_(std::max(1, maximumLines)) {
    setFont(font);
    // Plain text keeps a path containing something like a tag from being read as markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Ignoring the width hint stops a long path from widening its layout; the path wraps to the
    // width it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAccessibleName(path_);
    setToolTip(path_);
    relayout();
}

QStringList SelectablePath::lines(const QString& path, const QFont& font, double width, int maximumLines) {
    QFontMetricsF metrics(font);
    // A very narrow width is raised so that the ellipsis fits with a character on either side.
    width = std::max(width, metrics.horizontalAdvance(QStringLiteral("W…W")));
    QStringList whole = breakAnywhere(path, metrics, width);
    if (whole.size() <= maximumLines)
        return whole;
    // Keep as much of both ends as fits on the lines, the ellipsis between them: the
    // most characters kept that still fit, found by halving.
    auto elided = [&](qsizetype keep) {
        qsizetype head = (keep + 1) / 2;
        return path.left(head) + ellipsis + path.right(keep - head);
    };
    // The search holds that keeping fits characters fits and keeping tooMany does not. It starts
    // from the ellipsis alone, which needs one line, so maximumLines must be at least 1. For 50
    // characters on one line with room for 20, it ends at 19 kept: 10 from the start, 9 from the
    // end.
    qsizetype fits = 0;
    qsizetype tooMany = path.size();
    while (tooMany - fits > 1) {
        qsizetype keep = (fits + tooMany) / 2;
        if (breakAnywhere(elided(keep), metrics, width).size() <= maximumLines)
            fits = keep;
        else
            tooMany = keep;
    }
    return breakAnywhere(elided(fits), metrics, width);
}

QString SelectablePath::copiedText() const {
    QString selected = hasSelectedText() ? selectedText() : text();
    // With nothing selected the full path is returned, so Copy works without selecting first.
    if (selected.contains(ellipsis) || !hasSelectedText())
        return path_;
    return selected.remove(QChar('\n'));
}

QSize SelectablePath::sizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : 320)};
}

QSize SelectablePath::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

int SelectablePath::heightForWidth(int width) const {
    QFontMetricsF metrics(font());
    auto count = lines(path_, font(), width, maximumLines_).size();
    // Rounded up so that a fractional line spacing does not cut the last line: three lines of 17.5
    // need 53 pixels.
    return static_cast<int>(std::ceil(metrics.lineSpacing() * static_cast<double>(count)));
}

void SelectablePath::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    relayout();
}

void SelectablePath::paintEvent(QPaintEvent* event) {
    QColor now = color_.resolve();
    // Setting the palette schedules another paint, so it is done only on a difference; otherwise
    // painting would keep triggering itself.
    if (palette().color(QPalette::WindowText) != now) {
        QPalette shown = palette();
        shown.setColor(QPalette::WindowText, now);
        shown.setColor(QPalette::Text, now);
        setPalette(shown);
    }
    QLabel::paintEvent(event);
}

void SelectablePath::keyPressEvent(QKeyEvent* event) {
    // Handled before QLabel, whose own copy would take the text as shown, ellipsis included.
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(copiedText());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void SelectablePath::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this,
                   [this] { QApplication::clipboard()->setText(copiedText()); });
    menu.exec(event->globalPos());
}

void SelectablePath::relayout() {
    QString shown = lines(path_, font(), width() > 0 ? width() : 320, maximumLines_).join(QChar('\n'));
    // Skipping an unchanged text avoids needless layout work during a resize.
    if (shown != text())
        setText(shown);
}

} // namespace brevanto
