/*
 * Loads the age figures for the current folder and scan, and turns them into the texts, years and
 * shades that a view draws. Signals from the explorer lead to a comparison of keys, and a new key
 * cancels the running load and starts another, whose answer is stored before changed is emitted. A
 * new metric or unit style emits changed without loading, because sizes and their texts are worked
 * out on request.
 */
#include "Visualization/AgeMapModel.h"

#include "Design/DateFormatting.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/ExplorerModel.h"
#include "Model/AppModel.h"
#include "Model/AsyncWork.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace brevanto {

AgeMapModel::AgeMapModel(AppModel& app, ExplorerModel& explorer, std::shared_ptr<Clock> clock,
                         QObject* parent)
    : QObject(parent)
    , app_(app)
    , explorer_(explorer)
    , clock_(std::move(clock)) {
    // Queued, so that opening a scan, which changes the scan and then the trail, loads once.
    connect(&explorer_, &ExplorerModel::scanIDChanged, this, &AgeMapModel::refreshKey, Qt::QueuedConnection);
    connect(&explorer_, &ExplorerModel::trailChanged, this, &AgeMapModel::refreshKey, Qt::QueuedConnection);
    // The trailing folder name and every size follow at once; the figures wait for the load.
    connect(&explorer_, &ExplorerModel::trailChanged, this, &AgeMapModel::changed);
    connect(&app_, &AppModel::metricChanged, this, &AgeMapModel::changed);
    connect(&app_, &AppModel::unitStyleChanged, this, &AgeMapModel::changed);
    // Starts the first load. The loading flag is already true here, so this call emits nothing.
    refreshKey();
}

AgeMapModel::~AgeMapModel() {
    if (cancellation_)
        cancellation_->cancel();
}

// The last folder of the trail is the current one; an empty trail gives a key without a folder.
AgeMapModel::TaskKey AgeMapModel::currentKey() const {
    const std::vector<FileNode> trail = explorer_.trail();
    return {trail.empty() ? std::nullopt : std::optional(trail.back().id), explorer_.scanID()};
}

void AgeMapModel::refreshKey() {
    TaskKey key = currentKey();
    // Two queued calls after one change find the same key the second time and stop here. The
    // started flag lets the very first call through, since a key with neither folder nor scan
    // equals the default one.
    if (started_ && key == key_)
        return;
    started_ = true;
    key_ = key;
    if (cancellation_)
        cancellation_->cancel();
    cancellation_ = std::make_shared<ScanCancellation>();
    // The callback keeps its own copy of this number. If a newer load has started by the time the
    // answer arrives, the numbers differ and the answer is dropped.
    std::int64_t generation = ++generation_;
    // Only the flag changes here: the old figures stay stored until the new ones arrive. A load
    // replaced while still running causes no second signal.
    if (!loading_) {
        loading_ = true;
        emit changed();
    }
    whenReady(explorer_.ageSummary(untouchedMinimum, cancellation_), this,
              [this, generation](ExplorerModel::AgeSummary summary) {
                  if (generation != generation_)
                      return;
                  histogram_ = std::move(summary.histogram);
                  untouched_ = std::move(summary.untouched);
                  loading_ = false;
                  emit changed();
              });
}

QString AgeMapModel::bandsTrailing() const {
    const std::vector<FileNode> trail = explorer_.trail();
    return QStringLiteral("Files in ") +
           (trail.empty() ? QStringLiteral("this scan") : QString::fromStdString(trail.back().displayName));
}

std::array<int, AgeMapModel::yearsShown> AgeMapModel::years() const {
    return yearsEnding(clock_ ? clock_->now() : Date::now());
}

std::optional<QString> AgeMapModel::untouchedTrailing() const {
    if (untouched_.empty())
        return std::nullopt;
    std::int64_t total = 0;
    // Adds the sizes by the metric in force now, so a change of metric changes the sum without a
    // new load.
    for (const FileNode& node : untouched_)
        total += size(node);
    return bytesText(total);
}

std::int64_t AgeMapModel::size(const FileNode& node) const {
    return node.size(app_.metric());
}

QString AgeMapModel::bytesText(std::int64_t bytes) const {
    return ExplorerFormatting::bytes(bytes, app_.unitStyle());
}

double AgeMapModel::heatOpacity(std::int64_t bytes, std::int64_t scale) {
    // A scale below 1 is raised to 1, which rules out a division by zero. For 25 bytes of 100 the
    // share is 0.25, its root 0.5, and the opacity 0.5 × 0.85 + 0.15 = 0.575.
    const double share = static_cast<double>(bytes) / static_cast<double>(std::max<std::int64_t>(scale, 1));
    return std::sqrt(std::clamp(share, 0.0, 1.0)) * 0.85 + 0.15;
}

std::array<int, AgeMapModel::yearsShown> AgeMapModel::yearsEnding(Date now) {
    // Qt reads the milliseconds as local time, so the year turns at local midnight.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(std::llround(now.secondsSince1970 * 1000.0));
    const int current = local.date().year();
    std::array<int, yearsShown> years{};
    // With 2024 as the current year, i = 0 gives 2024 - 5 + 0 = 2019 and i = 5 gives 2024.
    for (int i = 0; i < yearsShown; ++i)
        years[static_cast<size_t>(i)] = current - (yearsShown - 1) + i;
    return years;
}

QString AgeMapModel::monthLetter(int month) {
    return QLocale().monthName(month, QLocale::NarrowFormat);
}

QString AgeMapModel::cellToolTip(int year, int month, std::int64_t bytes, ByteUnitStyle style) {
    return monthLetter(month) + QLatin1Char(' ') + QString::number(year) + QStringLiteral(": ") +
           ExplorerFormatting::bytes(bytes, style);
}

QString AgeMapModel::cellAccessibleName(int year, int month, std::int64_t bytes, ByteUnitStyle style) {
    return QString::number(year) + QStringLiteral(" month ") + QString::number(month) + QStringLiteral(": ") +
           ExplorerFormatting::bytes(bytes, style);
}

std::optional<QString> AgeMapModel::changedText(const FileNode& node) {
    if (!node.modificationTime)
        return std::nullopt;
    return QStringLiteral("Changed ") + DateFormatting::date(*node.modificationTime);
}

} // namespace brevanto
