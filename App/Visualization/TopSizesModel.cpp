#include "Visualization/TopSizesModel.h"

#include "Explorer/ExplorerFormatting.h"
#include "Explorer/ExplorerModel.h"
#include "Model/AppModel.h"
#include "Model/AsyncWork.h"

#include <algorithm>
#include <functional>

namespace brevanto {

QString TopSizesModel::title(Scope scope) {
    switch (scope) {
    case Scope::here:
        return QStringLiteral("In this folder");
    case Scope::files:
        return QStringLiteral("Biggest files anywhere");
    case Scope::folders:
        break;
    }
    return QStringLiteral("Biggest folders anywhere");
}

TopSizesModel::TopSizesModel(AppModel& app, ExplorerModel& explorer, QObject* parent)
    : QObject(parent)
    , app_(app)
    , explorer_(explorer) {
    key_ = currentKey();
    // Queued: the application model announces a new metric before it hands the metric to
    // the explorer, whose reads must already rank by it.
    connect(&explorer_, &ExplorerModel::scanIDChanged, this, &TopSizesModel::refreshKey,
            Qt::QueuedConnection);
    connect(&explorer_, &ExplorerModel::metricChanged, this, &TopSizesModel::refreshKey,
            Qt::QueuedConnection);
    connect(&app_, &AppModel::metricChanged, this, &TopSizesModel::refreshKey, Qt::QueuedConnection);
    // The rows and the sizes shown follow the explorer and the application at once.
    connect(&explorer_, &ExplorerModel::rowsChanged, this, &TopSizesModel::changed);
    connect(&app_, &AppModel::metricChanged, this, &TopSizesModel::changed);
    connect(&app_, &AppModel::unitStyleChanged, this, &TopSizesModel::changed);
}

void TopSizesModel::setScope(Scope scope) {
    if (scope == scope_)
        return;
    scope_ = scope;
    refreshKey();
    emit changed();
}

TopSizesModel::TaskKey TopSizesModel::currentKey() const {
    return {scope_, explorer_.scanID(), app_.metric()};
}

void TopSizesModel::refreshKey() {
    TaskKey key = currentKey();
    if (key == key_)
        return;
    key_ = key;
    // Whatever was loading belongs to the old key now.
    std::int64_t generation = ++generation_;
    if (key.scope == Scope::here)
        return;
    if (!loading_) {
        loading_ = true;
        emit changed();
    }
    whenReady(explorer_.largestAnywhere(key.scope == Scope::files, rowLimit), this,
              [this, generation](std::vector<FileNode> found) {
                  if (generation != generation_)
                      return;
                  anywhere_ = std::move(found);
                  loading_ = false;
                  emit changed();
              });
}

std::vector<FileNode> TopSizesModel::rows() const {
    if (scope_ != Scope::here)
        return anywhere_;
    // Ranked by size whatever order the explorer lists the folder in: the order chosen in
    // another mode (by name, say) stays with the explorer, and the first row is the scale.
    std::vector<FileNode> ranked = explorer_.rows();
    const SizeMetric metric = app_.metric();
    std::ranges::stable_sort(ranked, std::greater<>(),
                             [metric](const FileNode& node) { return node.size(metric); });
    ranked.resize(std::min<std::size_t>(rowLimit, ranked.size()));
    return ranked;
}

std::int64_t TopSizesModel::size(const FileNode& node) const {
    return node.size(app_.metric());
}

QString TopSizesModel::sizeText(const FileNode& node) const {
    return ExplorerFormatting::size(node, app_.metric(), app_.unitStyle(),
                                    ExplorerFormatting::isStoppedScan(app_.session(), explorer_.scanID()));
}

std::int64_t TopSizesModel::top(const std::vector<FileNode>& rows, SizeMetric metric) {
    return rows.empty() ? 1 : std::max<std::int64_t>(rows.front().size(metric), 1);
}

double TopSizesModel::barWidth(std::int64_t size, std::int64_t top, double trackWidth) {
    const double track = std::max(trackWidth, 0.0);
    const double share = static_cast<double>(size) / static_cast<double>(std::max<std::int64_t>(top, 1));
    return std::clamp(share * track, std::min(minimumBarWidth, track), track);
}

} // namespace brevanto
