#pragma once
// The placeholder of a list or page with nothing to show: an accent symbol tile, a
// title and a message, centred together in the room it is given, with the caller's
// actions (buttons) below.

#include <QString>
#include <QWidget>
#include <string>

namespace brevanto {

class WrappedText;

class EmptyState final : public QWidget {
    Q_OBJECT

public:
    static constexpr double tileSize = 52;
    static constexpr double messageWidth = 420;

    /// `actions` (may be null) becomes a child of the placeholder.
    EmptyState(std::string systemImage, QString title, QString message, QWidget* actions = nullptr,
               QWidget* parent = nullptr);

    WrappedText* titleText() const { return title_; }
    WrappedText* messageText() const { return message_; }

private:
    WrappedText* title_;
    WrappedText* message_;
};

} // namespace brevanto
