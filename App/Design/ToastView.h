#pragma once
// One toast as drawn at the bottom of the window: the kind's symbol in its colour, the
// title (and detail), the toast's action as a secondary button when it has both a title
// and an action, and a close button read as "Dismiss", on a `card` surface with a
// hairline border and a soft shadow, 340 to 520 pixels wide. A notification of separate
// elements for assistive technologies.
//
// The view covers only the toast; its shadow is a sibling beneath it that lets the
// pointer through. ToastOverlay places it, moves it and fades it.

#include "Design/Accessibility.h"
#include "Design/Theme.h"
#include "Model/Toast.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string_view>

namespace brevanto {

class PlainButton;
class StyledButton;

class ToastView final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    static constexpr double minimumWidth = 340;
    static constexpr double maximumWidth = 520;
    static constexpr double cornerRadius = 12;

    static std::string_view symbol(Toast::Kind kind);
    static DynamicColor color(Toast::Kind kind);

    /// `dismiss` removes the toast; `act` runs its action (both on the GUI thread).
    ToastView(const Toast& toast, std::function<void()> dismiss, std::function<void()> act, QWidget* host);
    ~ToastView() override;

    const Uuid& toastID() const { return id_; }
    /// Null unless the toast has both an action title and an action.
    StyledButton* actionButton() const { return actionButton_; }
    PlainButton* closeButton() const { return closeButton_; }

    /// The size the toast takes: its natural width kept between 340 and 520.
    QSize toastSize() const;
    /// Places the toast (and its shadow) with the shadow drawn at `opacity`.
    void place(const QRect& geometry, double opacity);

    /// Qt's states have no "updates frequently": the notification role is how a
    /// transient message that screen readers should announce presents itself here.
    QAccessible::Role accessibleRole() const override { return QAccessible::Notification; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Uuid id_;
    StyledButton* actionButton_ = nullptr;
    PlainButton* closeButton_ = nullptr;
    QPointer<QWidget> shadow_;
};

} // namespace brevanto
