#pragma once
// One line of text that gives up its middle when it does not fit, as a path does
// ("/home/ana/…/build/out"), or its head where the end is what tells it apart
// ("…Projects › build"): one font, one colour that follows the appearance. It asks for no
// width of its own, so a long text never widens its row.

#include "Design/Theme.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace brevanto {

class ElidedLine final : public QWidget {
    Q_OBJECT

public:
    ElidedLine(QString text, QFont font, TextColor color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(QString text);
    /// Qt::ElideMiddle unless set.
    void setElideMode(Qt::TextElideMode mode);
    /// The text as drawn at the widget's width now.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QFont font_;
    TextColor color_;
    Qt::TextElideMode elide_ = Qt::ElideMiddle;
};

} // namespace brevanto
