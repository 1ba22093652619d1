#pragma once
// The small pieces the explorer model's files share: the promise an asynchronous
// operation hands out, and the size and text helpers of its algorithms.

#include "Model/AsyncWork.h"
#include "StorageDomain/FileNode.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace brevanto::explorer {

/// The end of an asynchronous operation. Dropped unfinished (the model went away on the
/// way), it cancels its future.
using Done = std::shared_ptr<QPromise<void>>;

inline Done makeDone() {
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    return done;
}

/// Finishes `done` once `future` is finished, while `receiver` exists.
inline void finishAfter(QFuture<void> future, QObject* receiver, Done done) {
    whenReady(std::move(future), receiver, [done] { done->finish(); });
}

/// The largest size by `metric` among `nodes`; 0 for none.
inline int64_t largestSize(const std::vector<FileNode>& nodes, SizeMetric metric) {
    int64_t largest = 0;
    for (const FileNode& node : nodes)
        largest = std::max(largest, node.size(metric));
    return largest;
}

inline QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace brevanto::explorer
