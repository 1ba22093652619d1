#pragma once
// A holder that keeps its one child at its ideal size in the middle of whatever room it
// is given: an empty state filling a face or a pane would spread its parts apart.

#include <QWidget>

namespace brevanto {

class Centered final : public QWidget {
    Q_OBJECT

public:
    /// Takes `content` as its child.
    explicit Centered(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

} // namespace brevanto
