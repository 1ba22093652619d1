/*
 * Lays out one category as a pressable header with an optional part below it that opens and closes
 * by animation. A press only emits toggleRequested; the owner answers by calling setOpen, which
 * builds the open part if needed and gives openness_ a new target. The animated value then calls
 * follow, which repaints the chevron, limits the height of the open part and removes that part
 * once it is fully closed. open_ holds the wanted state and openness_ the drawn one, and the two
 * differ while the row moves.
 */
#include "SystemData/BucketRow.h"

#include "Design/IconTile.h"
#include "Design/Icons.h"
#include "Design/Pill.h"
#include "Design/RowButton.h"
#include "Design/SizeBar.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Overview/OverviewWidgets.h"
#include "SystemData/ExplainedRules.h"

#include <QBoxLayout>
#include <QPainter>

namespace brevanto {

namespace {

/// `color` with its alpha scaled by `opacity`, in both appearances.
DynamicColor faded(DynamicColor color, double opacity) {
    // Alpha is the top byte of the colour and the lower 24 bits pass unchanged. Adding 0.5 rounds
    // to the nearest step: 255 at opacity 0.75 is 191.25 and becomes 191. The opacity has to stay
    // within 0 to 1, or the alpha no longer fits its byte.
    auto scale = [opacity](std::uint32_t value) {
        auto alpha = static_cast<std::uint32_t>(static_cast<double>(value >> 24) * opacity + 0.5);
        return (alpha << 24) | (value & 0xFFFFFFu);
    };
    return {scale(color.light), scale(color.dark)};
}

/// The row's chevron, turned a quarter towards the open part as the row opens.
class Chevron final : public QWidget {
public:
    // The value is kept by reference, so each paint reads the current angle without being told it.
    // The value must therefore exist whenever the chevron paints.
    Chevron(const AnimatedValue& openness, QWidget* parent = nullptr)
        : QWidget(parent)
        , openness_(openness) {
        double edge = Typography::pixels(Typography::font(TextStyle::caption)) + 2;
        setFixedSize(static_cast<int>(edge), static_cast<int>(edge));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre and back makes the symbol turn about its own middle; at
        // openness 0.5 it stands at 45 degrees.
        painter.translate(centre);
        painter.rotate(90.0 * openness_.value());
        painter.translate(-centre);
        Icons::paint(painter, QRectF(rect()), "chevron.right", TextColor::tertiary().resolve());
    }

private:
    const AnimatedValue& openness_;
};

} // namespace

// The bucket is moved into bucket_ first, and everything after reads it from there, including
// sizeText_, which is declared later and so is initialised later.
BucketRow::BucketRow(SystemDataSummary::Bucket bucket, std::int64_t largest, ByteUnitStyle style, bool open,
                     std::function<QWidget*()> makeOpen, QWidget* parent)
    : QWidget(parent)
    , bucket_(std::move(bucket))
    , makeOpen_(std::move(makeOpen))
    , layout_(new QVBoxLayout(this))
    , header_(new RowButton(RowButtonStyle{6}))
    , sizeText_(ExplainedRules::sizeText(bucket_, style))
    , openness_(0, this, [this] { follow(); }) {
    setObjectName(QStringLiteral("systemData.bucket.") + QString::fromStdString(bucket_.id()));
    layout_->setContentsMargins(padding, padding, padding, padding);
    layout_->setSpacing(12);

    const DynamicColor tone = ExplainedRules::tone(bucket_.status);
    header_->content()->setSpacing(12);
    header_->addWidget(new IconTile(std::string(symbol(bucket_.category)), tone, tileSize));

    auto* texts = new QWidget;
    auto* textColumn = OverviewWidgets::column(3);
    texts->setLayout(textColumn);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    const QString title = QString::fromStdString(bucket_.title);
    titleRow->addWidget(new WrappedText(title, Typography::font(TextStyle::body, QFont::DemiBold)), 0);
    ExplainedRules::PillLook look = ExplainedRules::pill(bucket_.status);
    titleRow->addWidget(new Pill(look.text, look.symbol, look.tone), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    textColumn->addLayout(titleRow);
    auto* what = new WrappedText(QString::fromStdString(bucket_.whatItIs),
                                 Typography::font(TextStyle::callout), TextColor::secondary());
    what->setMaximumLines(2);
    textColumn->addWidget(what);
    bar_ = new SizeBar(ExplainedRules::barFraction(bucket_, largest), faded(tone, 0.75), 4);
    bar_->setMaximumWidth(barMaximumWidth);
    bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    textColumn->addSpacing(2);
    textColumn->addWidget(bar_);
    header_->addWidget(texts, 1);

    auto* figures = new QWidget;
    auto* figureColumn = OverviewWidgets::column(2);
    figures->setLayout(figureColumn);
    auto* size = new WrappedText(sizeText_, Typography::font(TextStyle::body, QFont::DemiBold, true));
    size->setTextAlignment(Qt::AlignRight);
    figureColumn->addWidget(size, 0, Qt::AlignRight);
    // The line is left out altogether when nothing is reclaimable, instead of showing a zero.
    if (bucket_.verifiedReclaimableBytes > 0) {
        auto* safe = new WrappedText(QStringLiteral("%1 safe to clean")
                                         .arg(ExplainedRules::bytes(bucket_.verifiedReclaimableBytes, style)),
                                     Typography::font(TextStyle::caption), TextColor::role(Theme::safe));
        safe->setTextAlignment(Qt::AlignRight);
        figureColumn->addWidget(safe, 0, Qt::AlignRight);
    }
    header_->addWidget(figures);
    chevron_ = new Chevron(openness_);
    header_->addWidget(chevron_);

    header_->setAccessibleName(title + QStringLiteral(", ") + sizeText_);
    // The row does not open itself: whoever listens has to call setOpen.
    connect(header_, &QAbstractButton::clicked, this, &BucketRow::toggleRequested);
    layout_->addWidget(header_);

    // setOpen returns early when the state is unchanged. Starting from the opposite state makes it
    // run in full, so the accessible description is set and an initially open row gets its part;
    // the jump then skips the easing.
    open_ = !open;
    setOpen(open);
    openness_.jump(open ? 1 : 0);
    follow();
}

void BucketRow::setOpen(bool open) {
    if (open == open_)
        return;
    open_ = open;
    header_->setAccessibleDescription(
        ExplainedTexts::shown(open ? ExplainedTexts::collapseHint : ExplainedTexts::expandHint));
    // A row reopened while still closing keeps the part it has, so makeOpen_ runs only when none
    // exists.
    if (open && !openPart_) {
        openPart_ = new QWidget(this);
        auto* indent = new QVBoxLayout(openPart_);
        indent->setContentsMargins(openIndent, 0, 0, 0);
        indent->setSpacing(12);
        if (makeOpen_)
            indent->addWidget(makeOpen_());
        layout_->addWidget(openPart_);
    }
    openness_.setTarget(open ? 1 : 0);
    follow();
}

void BucketRow::follow() {
    chevron_->update();
    if (!openPart_)
        return;
    const double shown = openness_.value();
    // Both tests are needed: an opening row also starts at 0, and without the second its new part
    // would be removed at once.
    if (shown <= 0 && !open_) {
        // Closed: the open part goes, and is built again at the next opening.
        layout_->removeWidget(openPart_);
        // Deletion waits for the event loop, so a handler still running in a control inside the
        // part can finish.
        openPart_->deleteLater();
        openPart_ = nullptr;
        return;
    }
    if (shown >= 1) {
        // Lifting the limit lets the part grow later, for example when its text wraps onto more
        // lines.
        openPart_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        int full = openPart_->hasHeightForWidth()
                       ? openPart_->heightForWidth(width() - 2 * padding - openIndent)
                       : openPart_->sizeHint().height();
        // Half open, a part of 200 pixels is held to 100.
        openPart_->setMaximumHeight(static_cast<int>(full * shown));
    }
    // At 0 the part is hidden, since a part of no height would still cost the layout its spacing.
    openPart_->setVisible(shown > 0);
}

} // namespace brevanto
