#pragma once
// A path a person can select and copy, shown on at most a few lines: a path has no
// spaces to wrap at, so it breaks between any two characters, and a path too long for
// its lines gives up its middle ("/home/ana/…/build/out"). Copying a selection that
// contains the ellipsis copies the whole path. Its colour follows the appearance.

#include "Design/Theme.h"

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace brevanto {

class SelectablePath final : public QLabel {
    Q_OBJECT

public:
    SelectablePath(QString path, QFont font, TextColor color, int maximumLines, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    /// The lines `path` is shown on at `width` in `font`, at most `maximumLines`.
    static QStringList lines(const QString& path, const QFont& font, double width, int maximumLines);
    /// What a copy of the selection puts on the clipboard.
    QString copiedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void relayout();

    QString path_;
    TextColor color_;
    int maximumLines_;
};

} // namespace brevanto
