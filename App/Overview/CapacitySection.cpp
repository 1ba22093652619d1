/*
 * Rebuilds a column of widgets from one stored volume: a heading, a bar where the capacity is
 * known, a row of figures and a note. The constructor, `setVolume` and a change of unit style all
 * end in `refresh`, which empties the column and reads the volume and the unit style afresh, so no
 * widget is updated in place.
 */
#include "Overview/CapacitySection.h"

#include "Design/CapacityBar.h"
#include "Design/Metric.h"
#include "Design/VolumeLabels.h"
#include "Design/WrappedText.h"
#include "Overview/OverviewTexts.h"
#include "Overview/OverviewWidgets.h"
#include "StorageAccounting/SpaceReconciliation.h"

#include <QBoxLayout>

namespace brevanto {

using namespace OverviewWidgets;

CapacitySection::CapacitySection(AppModel& model, Volume volume, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , volume_(std::move(volume))
    , content_(column(10)) {
    // The layout is installed before `refresh` runs, so the widgets added there get this section
    // as their parent.
    setLayout(content_);
    connect(&model_, &AppModel::unitStyleChanged, this, &CapacitySection::refresh);
    refresh();
}

void CapacitySection::setVolume(Volume volume) {
    // An equal volume returns early, so being told the same figures again does not rebuild the
    // widgets.
    if (volume == volume_)
        return;
    volume_ = std::move(volume);
    refresh();
}

void CapacitySection::refresh() {
    clear(content_);
    const VolumeCapacity& capacity = volume_.capacity;
    ByteUnitStyle style = model_.unitStyle();
    std::int64_t used = usedBytes(capacity);
    content_->addWidget(line(QStringLiteral("Capacity"), Typography::font(TextStyle::headline)));
    // Figures a file system did not give are unknown, never 0: no bar stands for them.
    std::int64_t reserved = capacity.isKnown ? capacity.reservedBytes() : 0;
    if (capacity.isKnown) {
        auto* bar = new CapacityBar(used, capacity.totalBytes, OverviewTexts::capacityWarnAbove);
        bar->setReserved(reserved);
        bar->setFixedHeight(8);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        content_->addWidget(bar);
    }

    auto known = [&](std::int64_t bytes) {
        return capacity.isKnown ? OverviewTexts::bytes(bytes, style) : VolumeLabels::unknownFigure;
    };
    auto* figures = row(28);
    figures->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    figures->addWidget(new Metric(QStringLiteral("Used"), known(used)));
    // Zero covers both a volume without reserved blocks and one whose capacity is unknown, so this
    // figure is left out in both cases, whereas Used, Free and Total keep their places and show
    // the unknown text.
    if (reserved > 0)
        figures->addWidget(new Metric(OverviewTexts::fromView(SpaceReconciliation::reservedTitle),
                                      OverviewTexts::bytes(reserved, style)));
    figures->addWidget(new Metric(QStringLiteral("Free"), known(capacity.freeBytes)));
    figures->addWidget(new Metric(QStringLiteral("Total"), known(capacity.totalBytes)));
    // Linux keeps no estimate of space for important use; the figure is shown only
    // where a volume has one.
    if (capacity.availableForImportantUsage) {
        // The length is passed on below because a string_view need not end in a zero byte.
        const std::string_view detail = OverviewTexts::importantUseDetail.shown();
        figures->addWidget(
            new Metric(QStringLiteral("Available for important use"),
                       OverviewTexts::bytes(*capacity.availableForImportantUsage, style),
                       QString::fromUtf8(detail.data(), static_cast<qsizetype>(detail.size()))));
    }
    // The stretch takes the spare width, so the figures stay packed at the left.
    figures->addStretch(1);
    content_->addLayout(figures);
    content_->addWidget(text(OverviewTexts::capacityNote(volume_), Typography::font(TextStyle::caption),
                             TextColor::secondary()));
}

} // namespace brevanto
