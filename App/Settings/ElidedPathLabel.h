#pragma once
// A path on one line, shortened in its middle when it is wider than its room, that can
// be selected; copying a selection copies the whole path, not the shortened text.

#include <QLabel>

namespace brevanto {

class ElidedPathLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedPathLabel(QString path, QWidget* parent = nullptr);

    const QString& path() const { return path_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void elide();

    QString path_;
};

} // namespace brevanto
