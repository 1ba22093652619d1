#pragma once
// The bar on top of a page: its title, the line under it (what the page's figures rest
// on), and the page's own controls at the trailing end.

#include <QWidget>

class QHBoxLayout;

namespace brevanto {

class WrappedText;

class PageBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int horizontalInset = 16;
    static constexpr int verticalInset = 10;
    static constexpr int controlSpacing = 8;

    explicit PageBar(const QString& title, QWidget* parent = nullptr);

    WrappedText* subtitleText() const { return subtitle_; }
    /// Adds a control after the ones added before, centred on the bar.
    void addControl(QWidget* control);

private:
    QHBoxLayout* row_;
    WrappedText* subtitle_;
};

} // namespace brevanto
