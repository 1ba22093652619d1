#pragma once
// The state of the Top Sizes pane apart from drawing: the chosen scope, the last
// whole-scan list and whether one is loading, and the rules its rows are drawn by. The
// whole-scan lists load through the explorer when the scope, the scan or the size metric
// changes, never when the folder does; an answer that comes after a newer load started is
// dropped. Qt Core only.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/FileNode.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace brevanto {

class AppModel;
class ExplorerModel;

class TopSizesModel final : public QObject {
    Q_OBJECT

public:
    enum class Scope { here, files, folders };
    static constexpr std::array<Scope, 3> scopes{Scope::here, Scope::files, Scope::folders};

    /// What a whole-scan list is loaded for; a change of any field loads again.
    struct TaskKey {
        Scope scope = Scope::here;
        std::optional<std::int64_t> scanID;
        SizeMetric metric = SizeMetric::allocated;

        bool operator==(const TaskKey&) const = default;
    };

    /// Rows a list shows at most, and asks the index for.
    static constexpr std::int64_t rowLimit = 50;
    /// The narrowest bar, so that a tiny item still shows one.
    static constexpr double minimumBarWidth = 3;

    /// "In this folder", "Biggest files anywhere", "Biggest folders anywhere".
    static QString title(Scope scope);

    TopSizesModel(AppModel& app, ExplorerModel& explorer, QObject* parent = nullptr);

    Scope scope() const { return scope_; }
    void setScope(Scope scope);
    const std::vector<FileNode>& anywhere() const { return anywhere_; }
    bool loading() const { return loading_; }
    /// The key of the last load started (or of the scope `here`, which loads nothing).
    const TaskKey& key() const { return key_; }

    /// The rows shown: the explorer's first 50 rows here, else the last whole-scan list.
    std::vector<FileNode> rows() const;
    /// The node's size by the application's metric.
    std::int64_t size(const FileNode& node) const;
    /// "≥ " and the size when the node is incomplete, else the size, in the unit style.
    QString sizeText(const FileNode& node) const;

    /// The bar scale: the first row's size, at least 1; 1 without rows.
    static std::int64_t top(const std::vector<FileNode>& rows, SizeMetric metric);
    /// The bar's width in a track `trackWidth` wide: its share of `top`, at least
    /// `minimumBarWidth`, and never wider than the track, which a row larger than the first
    /// would be when the explorer's rows are sorted otherwise than largest first.
    static double barWidth(std::int64_t size, std::int64_t top, double trackWidth);

signals:
    /// The scope, the list, the loading flag, the rows or the unit style changed.
    void changed();

private:
    /// Takes the current key; a new one starts a load of a whole-scan scope.
    void refreshKey();
    TaskKey currentKey() const;

    AppModel& app_;
    ExplorerModel& explorer_;
    Scope scope_ = Scope::here;
    std::vector<FileNode> anywhere_;
    bool loading_ = false;
    TaskKey key_;
    /// Counts the loads started; an answer of an older one is dropped.
    std::int64_t generation_ = 0;
};

} // namespace brevanto
