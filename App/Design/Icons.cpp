/*
 * Turns a symbol name into a tinted picture: the name is looked up in a sorted table, its entry
 * gives a resource path, and the SVG there is parsed once, rendered into a square image and
 * recoloured. Direct painting and the icons handed to Qt both end in the same pixmap function, so
 * they share its cache. The parsed images and that cache serve the whole program and belong to the
 * GUI thread. An unknown name is no error: it gives a transparent pixmap, paints nothing, or makes
 * a null icon.
 */
#include "Design/Icons.h"

#include "Design/Typography.h"

#include <QFontMetricsF>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace brevanto::Icons {

namespace {

using enum Weight;

// Symbol name → Phosphor image. Kept in the order of the names.
constexpr std::array entries{
    Entry{"app", "app-window"},
    Entry{"app.badge", "app-window"},
    Entry{"app.dashed", "selection"},
    Entry{"applescript", "scroll"},
    Entry{"archivebox", "archive"},
    Entry{"arrow.clockwise", "arrow-clockwise"},
    Entry{"arrow.down.circle", "arrow-circle-down"},
    Entry{"arrow.down.doc", "file-arrow-down"},
    Entry{"arrow.right", "arrow-right"},
    Entry{"arrow.right.circle", "arrow-circle-right"},
    Entry{"arrow.triangle.2.circlepath", "arrows-clockwise"},
    Entry{"arrow.turn.left.up", "arrow-elbow-left-up"},
    Entry{"arrow.turn.up.right", "arrow-bend-up-right"},
    Entry{"arrow.up.arrow.down", "arrows-down-up"},
    Entry{"arrow.uturn.backward.circle", "arrow-counter-clockwise"},
    Entry{"arrow.uturn.left.circle", "arrow-u-up-left"},
    Entry{"bag", "bag"},
    Entry{"battery.75percent", "battery-high"},
    Entry{"bolt.circle", "lightning"},
    Entry{"calendar", "calendar-blank"},
    Entry{"calendar.badge.clock", "calendar-dots"},
    Entry{"camera.on.rectangle", "camera"},
    Entry{"chart.bar.doc.horizontal", "chart-bar-horizontal"},
    Entry{"chart.bar.xaxis", "chart-bar"},
    Entry{"chart.line.uptrend.xyaxis", "chart-line-up"},
    Entry{"chart.pie", "chart-pie-slice"},
    Entry{"chart.xyaxis.line", "chart-line"},
    Entry{"checklist", "list-checks"},
    Entry{"checkmark.circle", "check-circle"},
    Entry{"checkmark.circle.fill", "check-circle", fill},
    Entry{"checkmark.seal", "seal-check"},
    Entry{"checkmark.square.fill", "check-square", fill},
    Entry{"chevron.compact.right", "caret-right"},
    Entry{"chevron.left", "caret-left"},
    Entry{"chevron.left.forwardslash.chevron.right", "code"},
    Entry{"chevron.right", "caret-right"},
    Entry{"circle", "circle"},
    Entry{"circle.circle", "chart-donut"},
    Entry{"circle.dashed", "circle-dashed"},
    Entry{"circle.fill", "circle", fill},
    Entry{"circle.grid.3x3", "dots-nine"},
    Entry{"clock", "clock"},
    Entry{"clock.arrow.circlepath", "clock-counter-clockwise"},
    Entry{"cpu", "cpu"},
    Entry{"doc", "file"},
    Entry{"doc.badge.clock", "file-x"},
    Entry{"doc.badge.ellipsis", "files"},
    Entry{"doc.fill", "file", fill},
    Entry{"doc.magnifyingglass", "file-magnifying-glass"},
    Entry{"doc.on.doc", "copy"},
    Entry{"doc.text", "file-text"},
    Entry{"doc.text.magnifyingglass", "file-magnifying-glass"},
    Entry{"ellipsis.circle", "dots-three-circle"},
    Entry{"envelope", "envelope"},
    Entry{"exclamationmark.triangle", "warning"},
    Entry{"exclamationmark.triangle.fill", "warning", fill},
    Entry{"externaldrive", "hard-drive"},
    Entry{"externaldrive.connected.to.line.below", "hard-drives"},
    Entry{"eye", "eye"},
    Entry{"film", "film-strip"},
    Entry{"folder", "folder"},
    Entry{"folder.badge.gearshape", "folder-star"},
    Entry{"folder.fill", "folder", fill},
    Entry{"gearshape", "gear"},
    Entry{"gearshape.2", "gear-fine"},
    Entry{"hammer", "hammer"},
    Entry{"hand.raised", "hand-palm"},
    Entry{"house", "house"},
    Entry{"icloud", "cloud"},
    Entry{"icloud.slash", "cloud-slash"},
    Entry{"info.circle", "info"},
    Entry{"info.circle.fill", "info", fill},
    Entry{"internaldrive", "hard-drive"},
    Entry{"iphone", "device-mobile"},
    Entry{"line.3.horizontal.decrease.circle", "funnel"},
    Entry{"line.3.horizontal.decrease.circle.fill", "funnel", fill},
    Entry{"list.bullet", "list-bullets"},
    Entry{"list.bullet.rectangle", "list-dashes"},
    Entry{"list.bullet.rectangle.portrait", "clipboard-text"},
    Entry{"lock", "lock"},
    Entry{"lock.circle", "lock-key"},
    Entry{"lock.fill", "lock", fill},
    Entry{"lock.open", "lock-open"},
    Entry{"lock.shield", "shield-check"},
    Entry{"macwindow", "browser"},
    Entry{"magnifyingglass", "magnifying-glass"},
    Entry{"magnifyingglass.circle", "magnifying-glass"},
    Entry{"memorychip", "memory"},
    Entry{"minus.circle", "minus-circle"},
    Entry{"minus.square.fill", "minus-square", fill},
    Entry{"network", "network"},
    Entry{"opticaldiscdrive", "disc"},
    Entry{"pause.circle", "pause-circle"},
    Entry{"person.crop.square", "user-square"},
    Entry{"photo", "image"},
    Entry{"plus.circle", "plus-circle"},
    Entry{"point.3.connected.trianglepath.dotted", "graph"},
    Entry{"questionmark.circle", "question"},
    Entry{"questionmark.square", "question"},
    Entry{"questionmark.square.dashed", "seal-question"},
    Entry{"rectangle.grid.2x2", "grid-four"},
    Entry{"rectangle.split.3x1", "columns"},
    Entry{"ruler", "ruler"},
    Entry{"scope", "crosshair"},
    Entry{"server.rack", "hard-drives"},
    Entry{"shippingbox", "package"},
    Entry{"sidebar.right", "sidebar-simple", regular, true},
    Entry{"slider.horizontal.3", "sliders-horizontal"},
    Entry{"sparkle.magnifyingglass", "binoculars"},
    Entry{"sparkles", "sparkle"},
    Entry{"speedometer", "speedometer"},
    Entry{"square", "square"},
    Entry{"square.3.layers.3d", "stack"},
    Entry{"square.and.pencil", "note-pencil"},
    Entry{"square.dashed", "rectangle-dashed"},
    Entry{"square.grid.2x2", "squares-four"},
    Entry{"square.grid.3x3.square", "grid-nine"},
    Entry{"square.on.square", "copy-simple"},
    Entry{"square.split.2x1", "square-split-horizontal"},
    Entry{"square.stack.3d.up", "stack-simple"},
    Entry{"stop.circle", "stop-circle"},
    Entry{"stop.fill", "stop", fill},
    Entry{"tablecells", "table"},
    Entry{"terminal", "terminal-window"},
    Entry{"thermometer.medium", "thermometer"},
    Entry{"trash", "trash"},
    Entry{"trash.slash", "trash-simple"},
    Entry{"tray", "tray"},
    Entry{"tray.and.arrow.down", "tray-arrow-down"},
    Entry{"tray.full", "tray"},
    Entry{"waveform", "waveform"},
    Entry{"waveform.path.ecg", "heartbeat"},
    Entry{"wifi.slash", "wifi-slash"},
    Entry{"wrench.and.screwdriver", "wrench"},
    Entry{"xmark", "x"},
    Entry{"xmark.circle.fill", "x-circle", fill},
    Entry{"xmark.octagon", "x-circle"},
    Entry{"xmark.octagon.fill", "warning-octagon", fill},
};

// `find` searches the table by halves.
static_assert(std::is_sorted(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.symbol < b.symbol; }));
// The sort check lets equal neighbours pass, so duplicates are ruled out here: `find` would only
// ever reach the first of two entries with the same name.
static_assert(std::adjacent_find(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
                  return a.symbol == b.symbol;
              }) == entries.end());

/// One parsed SVG per image, made on first use. GUI thread only, as all painting is.
QSvgRenderer* renderer(const Entry& entry) {
    // Keyed by path, not by symbol, so names that share an image, such as "doc.magnifyingglass"
    // and "doc.text.magnifyingglass", share one renderer. Entries are never removed, so the plain
    // pointer handed out stays good when the hash grows.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    QString path = resourcePath(entry);
    auto found = renderers.find(path);
    if (found == renderers.end())
        found = renderers.insert(path, std::make_shared<QSvgRenderer>(path));
    // An image that failed to load stays in the hash too, so it is not parsed again at each use;
    // the caller gets null for it.
    return found.value()->isValid() ? found.value().get() : nullptr;
}

} // namespace

std::span<const Entry> table() {
    return entries;
}

// The pointer leads into the constant table, so it may be kept and must not be deleted.
const Entry* find(std::string_view symbol) {
    auto it = std::lower_bound(entries.begin(), entries.end(), symbol,
                               [](const Entry& entry, std::string_view name) { return entry.symbol < name; });
    // The search stops at the first name not less than `symbol`, which need not be the same:
    // "chevron.up" would stop at "circle". A name after the last one stops at the end, which must
    // not be read.
    return it != entries.end() && it->symbol == symbol ? &*it : nullptr;
}

QString resourcePath(const Entry& entry) {
    QString image = QString::fromUtf8(entry.image.data(), static_cast<qsizetype>(entry.image.size()));
    // The weight shows twice in a fill path, as folder and as suffix: "lock.fill" gives
    // ":/icons/fill/lock-fill.svg".
    if (entry.weight == Weight::fill)
        return QStringLiteral(":/icons/fill/%1-fill.svg").arg(image);
    return QStringLiteral(":/icons/regular/%1.svg").arg(image);
}

QPixmap pixmap(std::string_view symbol, double edge, const QColor& color, double devicePixelRatio) {
    const Entry* entry = find(symbol);
    // Rounded up so that the image is never coarser than asked: an edge of 17.2 at ratio 1.5 needs
    // 25.8 pixels and gets 26. At least one pixel keeps the image valid for an edge of 0.
    int pixels = std::max(1, static_cast<int>(std::ceil(edge * devicePixelRatio)));
    // Lists paint the same few symbols over and over: parse and tint each once.
    QString key = QStringLiteral("brevanto-symbol:%1:%2:%3")
                      .arg(QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())))
                      .arg(pixels)
                      .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap cached;
    // The key holds the size in real pixels, so 16 at ratio 2 and 32 at ratio 1 share one entry.
    // That is why the ratio is set after the lookup; doing so changes this copy, not the cached
    // one. The colour is part of the key with its alpha, so a changed appearance finds no stale
    // tint.
    if (QPixmapCache::find(key, &cached)) {
        cached.setDevicePixelRatio(devicePixelRatio);
        return cached;
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tint below relies on alpha being 0 wherever the
    // symbol does not draw.
    image.fill(Qt::transparent);
    // With an unknown name or an unreadable image the picture stays transparent, and it is cached
    // like the others.
    if (QSvgRenderer* svg = entry ? renderer(*entry) : nullptr) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (entry->mirrored) {
            // Scaling by -1 alone would put the drawing left of the image; with the shift first, x
            // lands at `pixels` - x, so 0 and `pixels` change places.
            painter.translate(pixels, 0);
            painter.scale(-1, 1);
        }
        svg->render(&painter, QRectF(0, 0, pixels, pixels));
        // The images are one shape in one colour: keep their coverage, take the tint.
        painter.resetTransform();
        // SourceIn multiplies the new colour by the alpha already there: a pixel half covered at a
        // smooth edge gets half the tint, an empty one stays empty.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    // Stored before the ratio is set, since the next caller may share the pixels at another ratio.
    QPixmapCache::insert(key, result);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void paint(QPainter& painter, const QRectF& rect, std::string_view symbol, const QColor& color) {
    double edge = std::min(rect.width(), rect.height());
    // Leaving here for an unknown name also keeps blank pictures out of the pixmap cache.
    if (edge <= 0 || !find(symbol))
        return;
    // The shorter side decides: in a box of 30 × 20 the symbol is 20 wide and starts 5 from the
    // left.
    QRectF square(rect.center().x() - edge / 2, rect.center().y() - edge / 2, edge, edge);
    double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Scaled drawing (a pressed button at 98 %) asks for more pixels than the box; a
    // turned one (an open disclosure's chevron) as many as its axes are long.
    const QTransform& turn = painter.transform();
    // Each hypot is the length one unit along an axis has after the transform. After a quarter
    // turn m11 is 0 but m12 is 1 or -1, so the length is still 1 and the symbol keeps its
    // resolution. With unequal scaling the larger one counts.
    ratio *= std::max(std::hypot(turn.m11(), turn.m12()), std::hypot(turn.m21(), turn.m22()));
    // The empty source rectangle stands for the whole pixmap, which is fitted to the square even
    // where its pixel count was rounded up.
    painter.drawPixmap(square, pixmap(symbol, edge, color, ratio), QRectF());
}

namespace {

// An icon that tints its symbol when Qt asks for a picture, not when it is made: a tab,
// a tool button or a menu item then shows the colour of the appearance on screen.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(std::string symbol, double edge, TextColor color)
        : symbol_(std::move(symbol))
        , edge_(edge)
        , color_(color) {}

    // Never larger than the edge, whatever Qt offers: an edge of 16 gives 16 in 24 × 20 and 12 in
    // 12 × 20. No room at all gives an invalid size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        int side = std::min({static_cast<int>(std::lround(edge_)), size.width(), size.height()});
        return side > 0 ? QSize(side, side) : QSize();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // `size` is taken in real pixels and the edge in device-independent ones, so the size is
        // divided first: 32 × 32 at scale 2 allows 16, and an edge of 16 then comes back as 32
        // real pixels at ratio 2.
        double side = std::min({edge_, size.width() / scale, size.height() / scale});
        if (side <= 0)
            return {};
        return Icons::pixmap(symbol_, side, colour(mode), scale);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        double side =
            std::min({edge_, static_cast<double>(rect.width()), static_cast<double>(rect.height())});
        // QRect::center() names a whole pixel, and the added 0.5 moves to the middle of it: a
        // width of 17 starting at 0 gives 8, then 8.5, its true centre.
        QRectF square(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2, side, side);
        Icons::paint(*painter, square, symbol_, colour(mode));
    }
    // Qt clones the engine when a shared icon is about to change; the copy needs only the three
    // settings, as no picture is kept here.
    QIconEngine* clone() const override { return new SymbolIconEngine(symbol_, edge_, color_); }
    QString key() const override { return QStringLiteral("brevanto-symbol"); }
    // Makes QIcon::isNull() true for a name the table does not hold, so that a control can tell
    // there is nothing to show.
    bool isNull() override { return !find(symbol_); }
    QString iconName() override { return QString::fromStdString(symbol_); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        int side = static_cast<int>(std::lround(edge_));
        return {QSize(side, side)};
    }

private:
    // Resolved on each call and never stored, as a stored colour would outlive a change of
    // appearance. The dimming multiplies the alpha the colour already has: 0.8 becomes 0.28 for a
    // disabled control.
    QColor colour(QIcon::Mode mode) const {
        QColor colour = color_.resolve();
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.35);
        return colour;
    }

    // An owned copy, since the icon can outlive the text its name was passed in.
    std::string symbol_;
    double edge_;
    TextColor color_;
};

} // namespace

QIcon icon(std::string_view symbol, double edge, TextColor color) {
    // The QIcon takes ownership of the engine, and copies of the icon share it.
    return QIcon(new SymbolIconEngine(std::string(symbol), edge, color));
}

// The two factors make 1.375, rounded to whole pixels: 16-pixel text gives 22, and 18 at a scale
// of 0.8 (17.6 before rounding).
double edge(const QFont& font, double scale) {
    // A symbol set in a text style stands a little taller than the text's size; the
    // Phosphor shapes fill about 80 % of their square.
    return std::round(Typography::pixels(font) * 1.1 / 0.8 * scale);
}

} // namespace brevanto::Icons
