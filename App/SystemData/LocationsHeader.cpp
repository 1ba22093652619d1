/*
 * Builds its content as one throwaway block: show drops the previous block whole and makes a new
 * one from the report, so there is no partial update to keep in step. Without a report the block
 * is a single reading line. With one it holds, from top to bottom, the tiles, the standing note,
 * and then the scan, comparison and problems rows, which appear only when the report gives cause.
 * The member pointers refer into the current block and are null for a row it lacks. Presses leave
 * through the two callbacks, which are tested at the moment of the press.
 */
#include "SystemData/LocationsHeader.h"

#include "Design/Banner.h"
#include "Design/Metric.h"
#include "Design/Typography.h"
#include "Design/WrapLayout.h"
#include "Design/WrappedText.h"
#include "StorageAccounting/PlatformText.h"
#include "SystemData/ExplainedRules.h"
#include "SystemData/LocationsTexts.h"
#include "SystemData/SmallControl.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevanto {

namespace {

using LocationsTexts::text;

constexpr PlatformText separateNote{"These are separate measurements and are not added together. Brevanto "
                                    "cannot read Apple's own System Data "
                                    "calculation; Not identified is a range, not a cleanup target.",
                                    "These are separate measurements and are not added together. The file "
                                    "system keeps no System Data figure of "
                                    "its own; Not identified is a range, not a cleanup target."};
constexpr PlatformText noScanBanner{"Scan the startup disk to measure locations and the Not identified "
                                    "range. Volume, snapshot, swap and open-file "
                                    "figures below come from macOS.",
                                    "Scan the startup disk to measure locations and the Not identified "
                                    "range. Volume, snapshot, swap and open-file "
                                    "figures below come from the system."};

} // namespace

QString LocationsHeader::scanTitle(const Volume& volume) {
#ifdef __linux__
    // The scan the Explained mode's prompt starts, named as it is there.
    (void)volume;
    return ExplainedTexts::shown(ExplainedTexts::scanButton);
#else
    return QStringLiteral("Scan ") + QString::fromStdString(volume.name);
#endif
}

// Both conditions must hold: a startup data volume mounted elsewhere is passed over. The first
// match in list order wins.
std::optional<Volume> LocationsHeader::scanVolume(const std::vector<Volume>& volumes) {
    for (const Volume& volume : volumes)
        if (volume.roles.contains(VolumeRole::startupData) && volume.mountPath == RawPath("/"))
            return volume;
    return std::nullopt;
}

LocationsHeader::LocationsHeader(QWidget* parent)
    : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(10);
    // Starts in the reading state, so shown_ is set from construction on. The empty volume list is
    // not looked at, because a null report returns before the scan button.
    show(nullptr, ByteUnitStyle::decimal, {}, true);
}

void LocationsHeader::show(const SystemDataReport* report, ByteUnitStyle style,
                           const std::vector<Volume>& volumes, bool scanIdle) {
    // Null only in the constructor's own call.
    if (shown_) {
        // A button of the old block may be the one whose press led here.
        shown_->hide();
        column_->removeWidget(shown_);
        // Deletion waits for the event loop, so a click handler still running on an old button
        // does not return into a destroyed object. Hiding and removing the block first keeps it
        // from sharing the column with the new one until then.
        shown_->deleteLater();
    }
    // These point into the old block and go with it, so the accessors must stop handing them out
    // at once.
    tiles_.clear();
    reading_ = nullptr;
    scanBanner_ = nullptr;
    scan_ = nullptr;
    comparison_ = nullptr;
    compare_ = nullptr;
    problems_ = nullptr;

    shown_ = new QWidget(this);
    auto* stack = new QVBoxLayout(shown_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    column_->addWidget(shown_);
    if (!report) {
        reading_ = new WrappedText(QStringLiteral("Reading volumes, snapshots and open files…"),
                                   Typography::font(TextStyle::callout), TextColor::secondary());
        stack->addWidget(reading_);
        return;
    }

    auto* grid = new QWidget;
    auto* flow = new WrapLayout(12, 12, grid);
    for (const LocationsTexts::Tile& tile : LocationsTexts::tiles(*report, style)) {
        auto* metric = new Metric(tile.title, tile.value);
        metric->setToolTip(tile.help);
        metric->setMinimumWidth(tileMinimumWidth);
        flow->addWidget(metric);
        tiles_.push_back(metric);
    }
    // grid has no parent until here; the layout hands it to shown_, so the tiles are deleted with
    // the block.
    stack->addWidget(grid);
    stack->addWidget(new WrappedText(text(separateNote.shown()), Typography::font(TextStyle::caption),
                                     TextColor::secondary()));

    auto smallButton = [](const QString& title) {
        auto* button = new QPushButton(title);
        makeSmall(*button);
        return button;
    };
    // The banner depends on the report alone and the button also on the volume list, so
    // scanBanner_ can be set while scan_ is null.
    if (!report->scanFinishedAt) {
        scanBanner_ = new Banner(Banner::Kind::info, text(noScanBanner.shown()));
        stack->addWidget(scanBanner_);
        if (const std::optional<Volume> volume = scanVolume(volumes)) {
            scan_ = smallButton(scanTitle(*volume));
            scan_->setObjectName(QStringLiteral("systemData.scanStartup"));
            scan_->setEnabled(scanIdle);
            // The volume is copied into the handler: the optional and perhaps the caller's list
            // are gone by the time of a press.
            connect(scan_, &QPushButton::clicked, this, [this, target = *volume] {
                if (onScan)
                    onScan(target);
            });
            auto* line = new QHBoxLayout;
            line->addWidget(scan_);
            line->addStretch(1);
            stack->addLayout(line);
        }
    }
    // comparison_ and compare_ are made together, so they are both set or both null.
    if (const std::optional<QString> line = LocationsTexts::comparisonText(*report)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        comparison_ = new WrappedText(*line, Typography::font(TextStyle::caption), TextColor::secondary());
        row->addWidget(comparison_, 1);
        compare_ = smallButton(QStringLiteral("Compare…"));
        connect(compare_, &QPushButton::clicked, this, [this] {
            if (onCompare)
                onCompare();
        });
        row->addWidget(compare_);
        stack->addLayout(row);
    }
    // Linux has no Full Disk Access setting to grant, so no row offers it.
    if (const std::optional<QString> problems = LocationsTexts::problemsText(*report)) {
        problems_ = new Banner(Banner::Kind::warning, *problems);
        stack->addWidget(problems_);
    }
}

} // namespace brevanto
