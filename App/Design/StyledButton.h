#pragma once
// The two button looks of the application, on a button that paints itself:
// - primary: a filled rounded rectangle in `tint` with a semibold callout label in white,
//   or in the dark of `onInk` where that reads better on the tint (in `onInk` on an
//   `ink` tint), at 0.8 while pressed and 0.4 when disabled;
// - secondary: the `card` surface (`wash` while pressed) with a hairline border and a
//   medium callout label, at 0.45 when disabled.
// Both take their natural width, or the full width with `fullWidth`, and give the hover
// and press feedback of ActionFeedback. A label may start with a symbol. The keyboard
// focus shows as the accent ring, on a primary button as a ring in its label's colour.

#include "Design/Theme.h"

#include <QAbstractButton>
#include <optional>
#include <string>
#include <variant>

namespace brevanto {

class ActionFeedback;

struct PrimaryButtonStyle {
    bool fullWidth = false;
    DynamicColor tint = Theme::accent;

    /// The label's colour on `tint`.
    static DynamicColor labelColor(DynamicColor tint);
    static double opacity(bool enabled, bool pressed);
};

struct SecondaryButtonStyle {
    bool fullWidth = false;

    static DynamicColor background(bool pressed);
    static double opacity(bool enabled);
};

class StyledButton final : public QAbstractButton {
    Q_OBJECT

public:
    using Style = std::variant<PrimaryButtonStyle, SecondaryButtonStyle>;

    StyledButton(QString title, Style style, QWidget* parent = nullptr);
    StyledButton(QString title, std::string symbol, Style style, QWidget* parent = nullptr);

    const Style& buttonStyle() const { return style_; }
    /// Gives it the other look, as when the action a view leads with changes.
    void setButtonStyle(Style style);
    const std::optional<std::string>& symbol() const { return symbol_; }
    /// The opacity the button is drawn at now.
    double opacity() const;
    const ActionFeedback& feedback() const { return *feedback_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool primary() const { return std::holds_alternative<PrimaryButtonStyle>(style_); }
    QFont labelFont() const;
    QSizeF padding() const;
    double symbolEdge() const;

    Style style_;
    std::optional<std::string> symbol_;
    ActionFeedback* feedback_;
};

} // namespace brevanto
