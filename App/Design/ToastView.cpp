/*
 * Builds one toast as a row of symbol, texts and buttons over a painted card, and keeps a blurred
 * shadow in step with it. The shadow is a separate child of the host, not of the toast, so it can
 * reach past the toast's edges. `toastSize` works out the room the layout needs, and `place` then
 * moves toast and shadow together, passes the opacity on to the shadow and puts it beneath. The
 * two button callbacks come from the creator, and the toast does nothing else on a click. The
 * toast deletes its shadow when it goes.
 */
#include "Design/ToastView.h"

#include "Design/Icons.h"
#include "Design/PlainButton.h"
#include "Design/Shapes.h"
#include "Design/StyledButton.h"
#include "Design/SymbolImage.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace brevanto {

namespace {

constexpr double shadowOpacity = 0.12;
constexpr int shadowBlur = 16;
constexpr int shadowOffset = 6;

/// Three passes of a box blur over an alpha mask approach a Gaussian blur.
void blur(QImage& mask, int radius) {
    // Edits the mask in place, rows first and then columns. With a radius of 16 the box reaches 5
    // pixels to each side, so three passes spread the shape by at most 15 pixels.
    int width = mask.width(), height = mask.height();
    std::vector<int> line(static_cast<size_t>(std::max(width, height)));
    int box = std::max(1, radius / 3);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            uchar* row = mask.scanLine(y);
            // The averages need the unblurred neighbours, so the row is copied before its pixels
            // are overwritten.
            for (int x = 0; x < width; ++x)
                line[static_cast<size_t>(x)] = row[x];
            for (int x = 0; x < width; ++x) {
                int sum = 0, count = 0;
                // The window is clipped at the mask's edges and the sum divided by the pixels
                // really read, so the border is not darkened by imaginary zeros: at x = 0 with a
                // box of 5 the count is 6, not 11.
                for (int k = std::max(0, x - box); k <= std::min(width - 1, x + box); ++k, ++count)
                    sum += line[static_cast<size_t>(k)];
                row[x] = static_cast<uchar>(sum / count);
            }
        }
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                line[static_cast<size_t>(y)] = mask.scanLine(y)[x];
            for (int y = 0; y < height; ++y) {
                int sum = 0, count = 0;
                for (int k = std::max(0, y - box); k <= std::min(height - 1, y + box); ++k, ++count)
                    sum += line[static_cast<size_t>(k)];
                mask.scanLine(y)[x] = static_cast<uchar>(sum / count);
            }
        }
    }
}

/// The toast's shadow: drawn beneath it, outside its edges, never taking the pointer.
class ToastShadow final : public QWidget {
public:
    explicit ToastShadow(QWidget* host)
        : QWidget(host) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    /// The margin around the toast that the shadow needs.
    static QMargins margins() {
        // Left, top, right and bottom come to 16, 10, 16 and 22. The shadow is drawn 6 pixels
        // lower than the toast, so it needs that much less room above and more below.
        return {shadowBlur, shadowBlur - shadowOffset, shadowBlur, shadowBlur + shadowOffset};
    }

    void setOpacity(double opacity) {
        // A move at constant opacity calls this too, and then needs no repaint from here.
        if (opacity == opacity_)
            return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The image is rebuilt only when the size changes. Opacity is applied while drawing, so a
        // fade reuses the blurred image instead of blurring again for each frame.
        if (image_.size() != size()) {
            QImage mask(size(), QImage::Format_Alpha8);
            mask.fill(0);
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            // Taking off the margins gives the toast's own rectangle, and the shift moves it down
            // by 6, which leaves 16 pixels free on all four sides: enough for the 15 the blur can
            // spread.
            QRectF toast = QRectF(rect()).marginsRemoved(QMarginsF(margins())).translated(0, shadowOffset);
            QPainterPath shape;
            shape.addRoundedRect(toast, ToastView::cornerRadius, ToastView::cornerRadius);
            // The opacity goes into the mask as alpha: 255 × 0.12 rounds to 31.
            painter.fillPath(shape, QColor(0, 0, 0, static_cast<int>(std::lround(255 * shadowOpacity))));
            // Painting has to end before `blur` writes to the mask's pixels directly.
            painter.end();
            blur(mask, shadowBlur);
            image_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            image_.fill(Qt::black);
            QPainter tint(&image_);
            // DestinationIn keeps the black already in the image and multiplies it by the mask's
            // alpha, which turns the mask into a black picture with soft edges.
            tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            tint.drawImage(0, 0, mask);
        }
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
    double opacity_ = 1.0;
};

} // namespace

std::string_view ToastView::symbol(Toast::Kind kind) {
    switch (kind) {
    case Toast::Kind::success:
        return "checkmark.circle.fill";
    case Toast::Kind::info:
        return "info.circle.fill";
    // A warning leaves the switch for the return below it, which also answers for a value outside
    // the enumerators.
    case Toast::Kind::warning:
        break;
    }
    return "exclamationmark.triangle.fill";
}

DynamicColor ToastView::color(Toast::Kind kind) {
    switch (kind) {
    case Toast::Kind::success:
        return Theme::safe;
    case Toast::Kind::info:
        return Theme::accent;
    case Toast::Kind::warning:
        break;
    }
    return Theme::caution;
}

ToastView::ToastView(const Toast& toast, std::function<void()> dismiss, std::function<void()> act,
                     QWidget* host)
    : QWidget(host)
    , id_(toast.id) {
    // The shadow is created after the toast's own widget, under the same host, so it starts out
    // above the toast; `place` puts that order right.
    Accessibility::install();
    shadow_ = new ToastShadow(host);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    QFont symbolFont = Typography::font(TextStyle::title3);
    row->addWidget(new SymbolImage(std::string(symbol(toast.kind)), Icons::edge(symbolFont),
                                   TextColor::role(color(toast.kind)), this),
                   0, Qt::AlignVCenter);

    // The texts have the row's only stretch factor. They wrap, so the height of the whole row
    // depends on its width.
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(new WrappedText(toast.title, Typography::font(TextStyle::callout, QFont::DemiBold),
                                     TextColor::primary(), this));
    if (toast.detail)
        texts->addWidget(new WrappedText(*toast.detail, Typography::font(TextStyle::caption),
                                         TextColor::secondary(), this));
    row->addLayout(texts, 1);
    row->addSpacerItem(new QSpacerItem(16, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Without both parts there is no button: `actionButton_` stays null and `act` is dropped
    // unused.
    if (toast.actionTitle && toast.action) {
        actionButton_ = new StyledButton(*toast.actionTitle, SecondaryButtonStyle{false}, this);
        // Having `this` as the context ends the connection with the view, so the callback is not
        // called for a toast that is gone.
        connect(actionButton_, &QAbstractButton::clicked, this, std::move(act));
        row->addWidget(actionButton_, 0, Qt::AlignVCenter);
    }

    closeButton_ =
        new PlainButton(QString(), std::string("xmark"),
                        Typography::font(TextStyle::caption, QFont::DemiBold), TextColor::secondary(), this);
    // The button is given a symbol but no text, so its name for assistive technologies has to be
    // set here.
    closeButton_->setAccessibleName(QStringLiteral("Dismiss"));
    closeButton_->setToolTip(QStringLiteral("Dismiss"));
    connect(closeButton_, &QAbstractButton::clicked, this, std::move(dismiss));
    row->addWidget(closeButton_, 0, Qt::AlignVCenter);

    setAccessibleName(toast.title);
    if (toast.detail)
        setAccessibleDescription(*toast.detail);
}

ToastView::~ToastView() {
    // The host is the shadow's parent, so deleting the toast alone would leave the shadow on
    // screen. If the host has already deleted the shadow, the QPointer is null and this does
    // nothing.
    delete shadow_.data();
}

QSize ToastView::toastSize() const {
    // A natural width of 700 becomes 520 and one of 200 becomes 340. The height is asked for at
    // the clamped width, since long texts wrap onto more lines there.
    int width = std::clamp(layout()->sizeHint().width(), static_cast<int>(minimumWidth),
                           static_cast<int>(maximumWidth));
    int height = layout()->totalHeightForWidth(width);
    // The layout reports no positive height when none of its items depends on width; its plain
    // size hint is used then.
    return {width, height > 0 ? height : layout()->sizeHint().height()};
}

void ToastView::place(const QRect& geometry, double opacity) {
    setGeometry(geometry);
    // The constructor stores nothing but a ToastShadow here, which the cast relies on. The pointer
    // is null once the host has deleted the shadow.
    if (auto* shadow = static_cast<ToastShadow*>(shadow_.data())) {
        // A toast of 340 × 60 at (100, 200) gets a shadow of 372 × 92 at (84, 190).
        shadow->setGeometry(geometry.marginsAdded(ToastShadow::margins()));
        shadow->setOpacity(opacity);
        // Repeated at each placement, so the shadow stays directly below its own toast. Only the
        // shadow is shown here; showing and fading the toast itself is left to the caller.
        shadow->stackUnder(this);
        shadow->show();
    }
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::cardSurface(painter, QRectF(rect()), cornerRadius);
}

} // namespace brevanto
