#include "Applications/DetailParts.h"

#include "Applications/FootprintTexts.h"
#include "Design/PlainButton.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"
#include "Design/WrappedText.h"
#include "Model/DesktopServices.h"

#include <QHBoxLayout>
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
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(color_.resolve());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text_, Qt::ElideMiddle, width()));
    }

private:
    QString text_;
    TextColor color_;
};

QVBoxLayout* stack(QWidget* owner, int spacing) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

QString text(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

void setUpPane(QScrollArea& pane, const QString& name) {
    pane.setObjectName(name);
    pane.setWidgetResizable(true);
    pane.setFrameShape(QFrame::NoFrame);
    pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void replaceContent(QScrollArea& pane, QWidget* content) {
    const int scrolled = pane.verticalScrollBar()->value();
    if (QWidget* old = pane.takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    pane.setWidget(content);
    pane.verticalScrollBar()->setValue(scrolled);
}

QString renderedName(const RawPath& path) {
    return QString::fromStdString(DisplayName::render(path.lastComponent()));
}

QWidget* elidedText(const QString& text, const QFont& font, TextColor color) {
    return new ElidedText(text, font, color);
}

QLabel* selectableText(const QString& text, const QFont& font, TextColor color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve());
    label->setPalette(palette);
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
    row->addWidget(new SymbolImage(symbol, QFontMetricsF(font).height() * 0.9, symbolColor.value_or(color)),
                   0, Qt::AlignTop);
    auto* words = new WrappedText(label, font, color);
    words->setObjectName(QStringLiteral("text"));
    row->addWidget(words, 1);
    return widget;
}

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
    QSizePolicy whole = figure->sizePolicy();
    whole.setHorizontalPolicy(QSizePolicy::Fixed);
    figure->setSizePolicy(whole);
    row->addWidget(figure, 0, Qt::AlignTop);
    return widget;
}

QWidget* itemLabel(const RawPath& path, AssociatedItemKind kind, const KindLine& line) {
    auto* widget = new QWidget();
    const QString name = renderedName(path);
    widget->setAccessibleName(name + QStringLiteral(", ") + line.kind);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new SymbolImage(std::string(FootprintTexts::kindSymbol(kind)), 14, TextColor::secondary());
    icon->setFixedWidth(16);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QWidget();
    QVBoxLayout* column = stack(words, 1);
    QWidget* title = elidedText(name, Typography::font(TextStyle::callout), TextColor::primary());
    title->setToolTip(QString::fromStdString(path.displayString()));
    column->addWidget(title);
    // The kind and the share each whole, the share under the kind where the row is narrow.
    auto* kindRow = new QWidget();
    auto* kinds = new WrapLayout(6, 1, kindRow);
    const QFont caption = Typography::font(TextStyle::caption);
    kinds->addWidget(new WrappedText(line.kind, caption, TextColor::secondary()));
    if (!line.share.isEmpty())
        kinds->addWidget(new WrappedText(line.share, caption, TextColor::role(line.shareColor)));
    column->addWidget(kindRow);
    row->addWidget(words, 1);
    return widget;
}

QWidget* stepEntry(const RawPath& path, const QString& caption) {
    auto* widget = new QWidget();
    widget->setObjectName(QStringLiteral("applications.step"));
    const QString name = renderedName(path);
    widget->setAccessibleName(name + QStringLiteral(", ") + caption);
    QVBoxLayout* column = stack(widget, 1);
    QWidget* title = elidedText(name, Typography::font(TextStyle::callout), TextColor::primary());
    title->setToolTip(QString::fromStdString(path.displayString()));
    column->addWidget(title);
    auto* words = new WrappedText(caption, Typography::font(TextStyle::caption), TextColor::secondary());
    words->setObjectName(QStringLiteral("caption"));
    column->addWidget(words);
    return widget;
}

} // namespace brevanto::DetailParts
