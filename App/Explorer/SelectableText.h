#pragma once
// A text the user can select and copy, wrapped to its width at word boundaries or, for a
// word too long for a line (a path, a long name), anywhere; as tall as its lines. For
// the names and paths of the explorer's detail views.

#include "Design/Theme.h"

#include <QTextEdit>

namespace brevanto {

class SelectableText final : public QTextEdit {
    Q_OBJECT

public:
    SelectableText(QFont font, TextColor color, Qt::Alignment alignment, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshColor();

    TextColor color_;
    Qt::Alignment alignment_;
};

} // namespace brevanto
