/*
 * Lays out a symbol, wrapping text and an optional button in one row and paints a tinted rounded
 * box behind them. The constructor builds the row once; the kind given there is kept because
 * painting needs it again, for the colour and for the margins. The error margins are applied in
 * two places, the layout and the painted box, and the two have to agree or the content drifts off
 * its wash.
 */
#include "Design/Banner.h"

#include "Design/Icons.h"
#include "Design/PlainButton.h"
#include "Design/Shapes.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QHBoxLayout>
#include <QPainter>

namespace brevanto {

namespace {
constexpr double cornerRadius = 8;
constexpr double washOpacity = 0.1;
constexpr QMargins inner{12, 8, 12, 8};
// Lies outside the wash: added to the inner margins in the layout, so an error's content starts 12
// + 12 = 24 pixels from the left and 8 + 8 = 16 from the top.
constexpr QMargins errorOuter{12, 8, 12, 0};
} // namespace

std::string_view Banner::symbol(Kind kind) {
    switch (kind) {
    case Kind::info:
        return "info.circle.fill";
    case Kind::warning:
        return "exclamationmark.triangle.fill";
    case Kind::error:
        // Leaves the switch for the return below it, so every path yields a symbol.
        break;
    }
    return "xmark.octagon.fill";
}

DynamicColor Banner::color(Kind kind) {
    switch (kind) {
    case Kind::info:
        return PlatformColor::blue;
    case Kind::warning:
        return PlatformColor::orange;
    case Kind::error:
        break;
    }
    return PlatformColor::red;
}

QString Banner::actionText(const std::optional<QString>& actionTitle) {
    // Only a missing title is replaced; an empty string that was given stays empty.
    return actionTitle ? *actionTitle : QStringLiteral("Dismiss");
}

Banner::Banner(Kind kind, QString text, std::optional<QString> actionTitle, std::function<void()> action,
               QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , action_(std::move(action)) {
    Accessibility::install();
    QFont font = Typography::font(TextStyle::callout);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kind == Kind::error ? inner + errorOuter : inner);
    row->setSpacing(8);

    auto* image =
        new SymbolImage(std::string(symbol(kind)), Icons::edge(font), TextColor::role(color(kind)), this);
    row->addWidget(image, 0, Qt::AlignVCenter);

    text_ = new WrappedText(text, font, TextColor::primary(), this);
    text_->setMaximumLines(maximumLines);
    // The banner itself carries the text as its accessible name, so the label is hidden to keep it
    // from being read twice.
    text_->setAccessibleHidden(true);
    row->addWidget(text_, 1, Qt::AlignVCenter);

    if (action_) {
        button_ = new PlainButton(actionText(actionTitle), std::nullopt, font, TextColor::role(Theme::accent),
                                  this);
        connect(button_, &QAbstractButton::clicked, this, [this] {
            // The action may remove the banner: keep a copy to run.
            auto action = action_;
            action();
        });
        row->addWidget(button_, 0, Qt::AlignVCenter);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void Banner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 400 by 60 error banner has its wash at (12, 8), 376 wide and 52 high; the other kinds fill
    // the whole widget.
    QRectF box = QRectF(rect()).marginsRemoved(kind_ == Kind::error ? QMarginsF(errorOuter) : QMarginsF());
    Shapes::fill(painter, box, cornerRadius, color(kind_).color(washOpacity));
}

} // namespace brevanto
