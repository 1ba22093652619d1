/*
 * Renders widgets to images, stores them as PNG files in one folder per process, and reads
 * colours, contrasts and positions back from such images. A grab settles the widget's style and
 * layout, renders it and hands the image to the saving step, which asks for the folder and so
 * creates it on first use. The measuring functions take device-independent coordinates and read
 * through one pixel lookup, which applies the image's own scale.
 */
#include "Pictures.h"

#include "Design/ColorContrast.h"

#include <QDir>
#include <QLayout>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace brevanto::test {

namespace {

struct Folder {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/brevanto-pictures-XXXXXX")};
    Folder() {
        if (std::getenv("BREVANTO_KEEP_PICTURES")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "Pictures kept in %s\n", qPrintable(dir.path()));
        }
    }
};

} // namespace

const QString& Pictures::folder() {
    // The directory lives as long as this static, so its removal happens when statics are
    // destroyed at exit. The path is copied from it afterwards, which is why the two stand in this
    // order.
    static Folder folder;
    static QString path = folder.dir.path();
    return path;
}

QString Pictures::save(const QImage& image, const QString& name) {
    QString path = folder() + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

QImage Pictures::grab(QWidget& widget, const QString& name) {
    // A widget that was never shown may still lack its style and its final geometry, so both are
    // settled before rendering.
    widget.ensurePolished();
    if (widget.layout())
        widget.layout()->activate();
    QImage image = widget.grab().toImage();
    save(image, name);
    return image;
}

QColor pixel(const QImage& image, int x, int y) {
    double ratio = image.devicePixelRatio();
    // The fraction is cut off: at a ratio of 1.5, x = 3 reads device column 4.
    return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

QColor blend(const QColor& over, double opacity, const QColor& under) {
    double a = over.alphaF() * opacity;
    // Here `under` counts as opaque. Black over white at half opacity gives 127.5, which rounds to
    // 128.
    auto channel = [a](double o, double u) { return static_cast<int>(std::lround(o * a + u * (1 - a))); };
    return QColor(channel(over.red(), under.red()), channel(over.green(), under.green()),
                  channel(over.blue(), under.blue()));
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

double strongestContrast(const QImage& image, const QRect& area, const QColor& surface) {
    // Two equal colours have a ratio of 1, the lowest there is, so an empty area also answers 1.
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, colorContrast(pixel(image, x, y), surface));
    return strongest;
}

QColor surfaceBeside(const QImage& image, const QRect& area) {
    // The limit of 3 keeps the sampled column at 0 or more. QRect::right() is the last column
    // inside, so an area from 0 to 15 is sampled at 17, one column clear of it.
    return area.left() >= 3 ? pixel(image, area.left() - 3, area.center().y())
                            : pixel(image, area.right() + 2, area.top());
}

QRect indicatorArea(const QAbstractButton& button, const QWidget& within) {
    QStyleOptionButton option;
    option.initFrom(&button);
    bool radio = qobject_cast<const QRadioButton*>(&button) != nullptr;
    // Styles keep separate rectangles for the two kinds of indicator; a button that is not a radio
    // button is measured as a check box.
    QRect area = button.style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, &button);
    // The style answers in the button's own coordinates, and mapTo needs `within` to be an
    // ancestor of the button.
    return area.translated(button.mapTo(&within, QPoint(0, 0)));
}

} // namespace brevanto::test
