#pragma once
// A text the component draws itself: one font, one colour, wrapped at word boundaries
// to the width it is given, at most `maximumLines` lines (the last one elided), aligned
// leading, centred or trailing. Its height follows its width, so it lays out like a
// wrapping label; unlike QLabel it can stop at a number of lines and take a role colour
// that follows the appearance.

#include "Design/Accessibility.h"
#include "Design/Theme.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

namespace brevanto {

class WrappedText final : public QWidget, public AccessibleElement {
    Q_OBJECT

public:
    WrappedText(QString text, QFont font, TextColor color = TextColor::primary(), QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(QString text);
    void setTextFont(QFont font);
    void setColor(TextColor color);
    /// 0: no limit.
    void setMaximumLines(int lines);
    /// Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    void setTextAlignment(Qt::Alignment alignment);
    /// The widest the text grows before it wraps, in device-independent pixels; 0: no limit.
    void setMaximumTextWidth(double width);
    /// Left out for assistive technologies, when a container speaks for it.
    void setAccessibleHidden(bool hidden) { accessibleHidden_ = hidden; }

    struct Line {
        QString text;
        double width = 0;
    };
    /// The lines `text` wraps to at `width` in `font`: words kept whole where they fit,
    /// a word wider than a line broken, the last allowed line elided.
    static std::vector<Line> wrap(const QString& text, const QFont& font, double width, int maximumLines);

    /// The lines at the widget's width now.
    std::vector<Line> lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    bool accessibleHidden() const override { return accessibleHidden_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double textWidth(int widgetWidth) const;

    QString text_;
    QFont font_;
    TextColor color_;
    int maximumLines_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    double maximumTextWidth_ = 0;
    bool accessibleHidden_ = false;
};

} // namespace brevanto
