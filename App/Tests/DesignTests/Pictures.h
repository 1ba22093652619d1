#pragma once
// Where the view tests put the pictures they grab: a folder the test run makes in the
// temporary folder, removed at the end unless BREVANTO_KEEP_PICTURES is set, in which
// case its path is printed so that a person can look at them.

#include <QImage>
#include <QString>
#include <QWidget>

class QAbstractButton;

namespace brevanto::test {

class Pictures {
public:
    /// The folder of this run, made on first use.
    static const QString& folder();
    /// Saves `image` as `<name>.png` and returns its path.
    static QString save(const QImage& image, const QString& name);
    /// Lays out and grabs `widget` at `size` and saves it.
    static QImage grab(QWidget& widget, const QString& name);
};

/// The colour of `image` at (x, y) in device-independent pixels.
QColor pixel(const QImage& image, int x, int y);
/// `over` at `opacity` on `under`, as the painter composes them.
QColor blend(const QColor& over, double opacity, const QColor& under);
/// Each channel within `tolerance` of the other's.
bool near(const QColor& a, const QColor& b, int tolerance = 2);
/// The strongest contrast a pixel of `area` (device-independent) makes with `surface`:
/// how well what is drawn there reads against it.
double strongestContrast(const QImage& image, const QRect& area, const QColor& surface);
/// The surface just beside `area`: left of it, or right of it at its top where it starts
/// at the edge.
QColor surfaceBeside(const QImage& image, const QRect& area);
/// Where a check box or radio button draws its box or circle, in `within`'s coordinates.
QRect indicatorArea(const QAbstractButton& button, const QWidget& within);

} // namespace brevanto::test
