#pragma once
// The inline message strip of errors, warnings and notices: the kind's symbol in its
// colour (blue, orange, red), the text in up to 4 lines, and, when the caller gives an
// action, a borderless button titled by it ("Dismiss" without a title), on a 10 % wash
// of the kind's colour. An error banner brings its own margins (12 left and right, 8
// above); the caller places the others.

#include "Design/Accessibility.h"
#include "Design/Theme.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

namespace brevanto {

class PlainButton;
class WrappedText;

class Banner final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    enum class Kind { info, warning, error };
    static constexpr int maximumLines = 4;

    static std::string_view symbol(Kind kind);
    static DynamicColor color(Kind kind);
    /// The button's title: the given one, else "Dismiss".
    static QString actionText(const std::optional<QString>& actionTitle);

    /// `action` runs on the GUI thread; without one the banner has no button.
    Banner(Kind kind, QString text, std::optional<QString> actionTitle = std::nullopt,
           std::function<void()> action = {}, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    WrappedText* textView() const { return text_; }
    /// Null without an action.
    PlainButton* actionButton() const { return button_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    WrappedText* text_;
    PlainButton* button_ = nullptr;
    std::function<void()> action_;
};

} // namespace brevanto
