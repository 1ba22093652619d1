/*
 * Builds a row of caption, segments and age legend, and keeps the stored value, the checked
 * segment and the legend's visibility in agreement. A click and a call from code both go through
 * `setSelection`, the one place that changes the value after construction and emits the signal.
 * The segments come from `EnumNames<ColorBy>::values`, with the enum value as button id, so a
 * value added there gets its segment without a change here.
 */
#include "Visualization/ColorByPicker.h"

#include "Design/SegmentButton.h"
#include "Design/Theme.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace brevanto {

namespace {

/// A legend dot: a circle in the accent at the shade's opacity, drawn at paint time so
/// it follows the appearance.
class LegendDot final : public QWidget {
public:
    LegendDot(double opacity, QWidget* parent)
        : QWidget(parent)
        , opacity_(opacity) {
        // Rounded up so that a fractional dot size would not be clipped by the whole-pixel widget.
        const int edge = static_cast<int>(std::ceil(ColorByPicker::dotSize));
        setFixedSize(edge, edge);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent.color(opacity_));
        painter.drawEllipse(QRectF(0, 0, ColorByPicker::dotSize, ColorByPicker::dotSize));
    }

private:
    double opacity_;
};

WrappedText* oneLine(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new WrappedText(text, Typography::font(style), TextColor::secondary(), parent);
    label->setMaximumLines(1);
    // The fixed policy holds the label to its size hint, so the row does not stretch it.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QString text(std::string_view value) {
    // A `string_view` need not end in a null character, so the length is passed along.
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

ColorByPicker::ColorByPicker(ColorBy selection, QWidget* parent)
    : QWidget(parent)
    , selection_(selection) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(oneLine(QStringLiteral("Color by"), TextStyle::caption, this), 0, Qt::AlignVCenter);

    auto* control = new QWidget(this);
    control->setAccessibleName(QStringLiteral("Color by"));
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    control->setFont(Typography::font(TextStyle::callout));
    auto* segmentRow = new QHBoxLayout(control);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    segments_ = new QButtonGroup(control);
    segments_->setExclusive(true);
    for (const auto& [by, raw] : EnumNames<ColorBy>::values) {
        auto* button = new SegmentButton(text(raw), control);
        button->setChecked(by == selection_);
        segments_->addButton(button, static_cast<int>(by));
        segmentRow->addWidget(button);
    }
    // `idClicked` reports clicks and not `setChecked`, so `setSelection` can check a button
    // without being called again.
    connect(segments_, &QButtonGroup::idClicked, this,
            [this](int id) { setSelection(static_cast<ColorBy>(id)); });
    row->addWidget(control, 0, Qt::AlignVCenter);

    legend_ = new QWidget(this);
    auto* items = new QHBoxLayout(legend_);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(legendSpacing);
    for (const AgeLegendEntry& entry : ageLegend) {
        auto* item = new QWidget(legend_);
        item->setAccessibleName(text(entry.label));
        auto* parts = new QHBoxLayout(item);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(legendItemSpacing);
        parts->addWidget(new LegendDot(entry.opacity, item), 0, Qt::AlignVCenter);
        parts->addWidget(oneLine(text(entry.label), TextStyle::caption2, item), 0, Qt::AlignVCenter);
        items->addWidget(item, 0, Qt::AlignVCenter);
    }
    row->addWidget(legend_, 0, Qt::AlignVCenter);
    // Set here directly, because `setSelection` returns early for a value that is already current.
    legend_->setVisible(selection_ == ColorBy::age);
}

void ColorByPicker::setSelection(ColorBy selection) {
    // After a click the button is already checked; after a call from code it is checked here, and
    // the exclusive group unchecks the former one. This comes before the early return, so the
    // segment matches even when the value stays.
    if (QAbstractButton* button = segment(selection); button && !button->isChecked())
        button->setChecked(true);
    if (selection == selection_)
        return;
    // Value and legend are updated before the signal, so a receiver that asks the picker sees the
    // new state.
    selection_ = selection;
    legend_->setVisible(selection_ == ColorBy::age);
    emit selectionChanged(selection_);
}

QAbstractButton* ColorByPicker::segment(ColorBy by) const {
    // Null when no segment has this id, which is why `setSelection` tests the pointer.
    return segments_->button(static_cast<int>(by));
}

} // namespace brevanto
