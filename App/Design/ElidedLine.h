#pragma once
// One line of text that gives up its middle when it does not fit, as a path does
// ("/home/ana/…/build/out"), or its head where the end is what tells it apart
// ("…Projects › build"), or, for a path that should still show its file's name, the middle
// of its folders ("/home/ana/…/out/report.pdf"): one font, one colour that follows the
// appearance. It asks for no width of its own, so a long text never widens its row.

#include "Design/Theme.h"

#include <QFont>
#include <QFontMetricsF>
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
    /// The text is a path: it gives up the middle of its folders first and keeps its
    /// last component whole while that fits ("/home/ana/…/build/report.pdf").
    void setElidesAsPath(bool path);

    /// `path` at `width` in `metrics`, shortened as `setElidesAsPath` says.
    static QString elidedPath(const QString& path, const QFontMetricsF& metrics, double width);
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
    bool path_ = false;
};

} // namespace brevanto
