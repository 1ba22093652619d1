#pragma once
// The card every section of the Activity page sits in: the shared `Card` with 16
// pixels of padding, its title in the headline style and, when given, a subtitle of up to
// two lines in the secondary caption style above the content.

#include <QString>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace brevanto {

class Card;
class WrappedText;

class TitledCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr double padding = 16;
    static constexpr int subtitleLines = 2;

    TitledCard(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);

    WrappedText* titleText() const { return title_; }
    /// Null without a subtitle.
    WrappedText* subtitleText() const { return subtitle_; }
    /// Adds a view below the titles and the views added before (as `Card::addWidget`).
    void addWidget(QWidget* widget);
    void addLayout(QLayout* layout);

private:
    Card* card_;
    WrappedText* title_;
    WrappedText* subtitle_ = nullptr;
};

} // namespace brevanto
