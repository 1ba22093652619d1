/*
 * Small building blocks for the detail panes, each returned as a new widget without a parent,
 * which the caller must add to a layout or otherwise own. The rows for facts and shares are put
 * together from the text helpers, which decide how long text behaves in a narrow pane: it wraps,
 * is cut in the middle or stays whole. The pane helpers prepare a scroll area and later exchange
 * its content without losing the reader's place.
 */
#include "Applications/DetailParts.h"

#include "Applications/FootprintTexts.h"
#include "Design/PlainButton.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Model/DesktopServices.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brevanto::DetailParts {

namespace {

class ElidedText final : public QWidget {
public:
    ElidedText(QString text, QFont font, TextColor color)
        : text_(std::move(text))
        , color_(color) {
        setFont(font);
        setToolTip(text_);
        setAccessibleName(text_);
        // Ignoring the text's width lets the layout make the widget narrower than the text;
        // otherwise one long path would set the width of the whole pane.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is resolved at each painting rather than stored, so a repaint picks up the
        // current one.
        painter.setPen(color_.resolve());
        // Cutting in the middle keeps both ends readable, such as the start of a path and its file
        // name. The tooltip has the whole text.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text_, Qt::ElideMiddle, width()));
    }

private:
    QString text_;
    TextColor color_;
};

} // namespace

QString text(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// The content is made to fit the pane's width and there is no sideways scrolling, so whatever is
// put inside must wrap or be elided.
void setUpPane(QScrollArea& pane, const QString& name) {
    pane.setObjectName(name);
    pane.setWidgetResizable(true);
    pane.setFrameShape(QFrame::NoFrame);
    pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Takes ownership of `content`. The position is read before the old widget is taken out, as that
// resets the scroll range. Setting it again is limited to the new range: 300 becomes 120 if the
// new content scrolls only that far.
void replaceContent(QScrollArea& pane, QWidget* content) {
    const int scrolled = pane.verticalScrollBar()->value();
    if (QWidget* old = pane.takeWidget()) {
        // takeWidget hands the old content back to the caller, so it has to be deleted here.
        // Deletion waits for the event loop because the call may come from a button inside that
        // content; hiding removes it from view at once.
        old->hide();
        old->deleteLater();
    }
    pane.setWidget(content);
    pane.verticalScrollBar()->setValue(scrolled);
}

QString renderedName(const RawPath& path) {
    return QString::fromStdString(DisplayName::render(path.lastComponent()));
}

// Remembers text widths per font, for texts measured again and again. The store is static and has
// no lock, so call this from the GUI thread only.
double repeatedAdvance(const QFont& font, const QString& text) {
    static QHash<QFont, QHash<QString, double>> known;
    QHash<QString, double>& widths = known[font];
    if (auto found = widths.constFind(text); found != widths.constEnd())
        return *found;
    // Bounds the store: once a font has 4096 texts, all of its widths are dropped before the next
    // is added. Other fonts keep theirs.
    if (widths.size() >= 4096)
        widths.clear();
    return *widths.insert(text, QFontMetricsF(font).horizontalAdvance(text));
}

QWidget* elidedText(const QString& text, const QFont& font, TextColor color) {
    return new ElidedText(text, font, color);
}

QLabel* selectableText(const QString& text, const QFont& font, TextColor color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    // Without this, a name containing something like "<b>" could be taken for markup and shown
    // altered.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    keepTextColor(*label, color);
    // A path without spaces still breaks: the label wraps anywhere once it must, and is
    // as tall as its lines at the width it gets.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

QAbstractButton* linkButton(const QString& title) {
    return new PlainButton(title, std::nullopt, Typography::font(TextStyle::caption),
                           TextColor::role(Theme::accent));
}

QAbstractButton* revealButton(const RawPath& path, std::shared_ptr<DesktopServices> desktop, bool link) {
    const QString title = FootprintTexts::shown(FootprintTexts::reveal);
    QAbstractButton* button =
        link ? linkButton(title)
             : static_cast<QAbstractButton*>(new StyledButton(title, SecondaryButtonStyle{}));
    button->setObjectName(QStringLiteral("applications.reveal"));
    // The handler holds its own copies of the path and the shared pointer, so the services live at
    // least as long as the button. With the button as context, the connection ends with it.
    QObject::connect(button, &QAbstractButton::clicked, button, [path, desktop] {
        if (desktop)
            desktop->reveal({fileURL(path)});
    });
    return button;
}

QWidget* symbolLabel(const std::string& symbol, const QString& label, const QFont& font, TextColor color,
                     std::optional<TextColor> symbolColor) {
    auto* widget = new QWidget();
    widget->setAccessibleName(label);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The symbol is 0.9 of the text's height, so 18 beside text 20 high. Top alignment keeps it at
    // the first line when the label wraps.
    row->addWidget(new SymbolImage(symbol, QFontMetricsF(font).height() * 0.9, symbolColor.value_or(color)),
                   0, Qt::AlignTop);
    auto* words = new WrappedText(label, font, color);
    words->setObjectName(QStringLiteral("text"));
    row->addWidget(words, 1);
    return widget;
}

// A selectable value wraps and makes the row taller; any other is elided on one line. The label
// keeps its width, and the value takes what is left.
QWidget* factRow(const QString& label, const QString& value, bool selectable) {
    auto* widget = new QWidget();
    widget->setObjectName(QStringLiteral("fact"));
    widget->setAccessibleName(label);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QFont font = Typography::font(TextStyle::callout);
    auto* name = new WrappedText(label, font, TextColor::secondary());
    name->setMaximumLines(1);
    row->addWidget(name, 0, Qt::AlignTop);
    QWidget* shown = selectable ? static_cast<QWidget*>(selectableText(value, font, TextColor::primary()))
                                : elidedText(value, font, TextColor::primary());
    shown->setObjectName(QStringLiteral("value"));
    row->addWidget(shown, 1);
    return widget;
}

QWidget* shareRow(DynamicColor dot, const QString& title, const QString& value) {
    auto* widget = new QWidget();
    widget->setObjectName(QStringLiteral("applications.share"));
    // Joins both texts so that a screen reader gets the row as one phrase, such as "Data: 12 MB".
    widget->setAccessibleName(title + QStringLiteral(": ") + value);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolImage("circle.fill", 8, TextColor::role(dot)), 0, Qt::AlignVCenter);
    const QFont font = Typography::font(TextStyle::callout);
    // The title wraps in a narrow pane; the figure stays whole beside it.
    auto* name = new WrappedText(title, font);
    row->addWidget(name, 1);
    auto* figure = new WrappedText(value, Typography::font(TextStyle::callout, true));
    figure->setObjectName(QStringLiteral("value"));
    figure->setMaximumLines(1);
    // Starts from the figure's existing policy and changes only the horizontal part, so its way of
    // finding a height is kept.
    QSizePolicy whole = figure->sizePolicy();
    whole.setHorizontalPolicy(QSizePolicy::Fixed);
    figure->setSizePolicy(whole);
    row->addWidget(figure, 0, Qt::AlignTop);
    return widget;
}

} // namespace brevanto::DetailParts
