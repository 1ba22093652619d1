#pragma once
// Where the view tests put the pictures they grab: a folder the test run makes in the
// temporary folder, removed at the end unless BREVANTO_KEEP_PICTURES is set, in which
// case its path is printed so that a person can look at them.

#include <QImage>
#include <QString>
#include <QWidget>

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

} // namespace brevanto::test
