// The explorer's item actions (Quick Look, reveal, open, copy paths, exclude) and its
// folder queries. Each resolves a node's path in the node's own scan, so an answer that
// comes after another scan was attached still names the node it was asked for, or
// nothing; none of them watches the revision.

#include "Explorer/ExplorerModel.h"
#include "Explorer/ExplorerModelSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMimeDatabase>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {

using namespace explorer;
using NodeList = std::vector<FileNode>;

namespace {

/// The paths of a list of nodes, resolved one after the other.
struct Resolution {
    NodeList nodes;
    size_t next = 0;
    std::vector<RawPath> paths;
    QPromise<std::vector<RawPath>> promise;
};

/// The same moment a calendar year earlier, in the local calendar; `now` itself when the
/// calendar cannot form that date.
Date oneYearBefore(Date now) {
    qint64 ms = std::llround(now.secondsSince1970 * 1000.0);
    QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    QDateTime earlier = local.addYears(-1);
    if (!local.isValid() || !earlier.isValid())
        return now;
    return now.adding(-static_cast<double>(ms - earlier.toMSecsSinceEpoch()) / 1000.0);
}

/// Whether the desktop's default handler could run the file instead of showing it: it
/// has an execute bit, or its type is a script or program (by name or by its first
/// bytes) or a desktop entry. Blocking: reads the file's mode and its first bytes.
bool mayRunWhenOpened(const RawPath& path) {
    auto name = path.cString();
    if (!name)
        return false;
    QByteArray head;
    struct stat status {};
    if (::stat(*name, &status) == 0) {
        if (!S_ISDIR(status.st_mode) && (status.st_mode & 0111) != 0)
            return true;
        // Only a regular file is read: opening a device or a pipe may have effects of its own.
        int fd = S_ISREG(status.st_mode) ? ::open(*name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) : -1;
        if (fd >= 0) {
            head.resize(4096);
            ssize_t count = ::read(fd, head.data(), static_cast<size_t>(head.size()));
            head.resize(count > 0 ? static_cast<qsizetype>(count) : 0);
            ::close(fd);
        }
    }
    const std::string& bytes = path.bytes();
    const QString fileName = QString::fromUtf8(bytes.data() + bytes.rfind('/') + 1);
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(fileName, head);
    return type.inherits(QStringLiteral("application/x-executable")) ||
           type.inherits(QStringLiteral("application/x-desktop"));
}

QString quoted(const FileNode& node) {
    return QStringLiteral("\u201C") + text(node.displayName) + QStringLiteral("\u201D");
}

} // namespace

QFuture<std::optional<RawPath>> ExplorerModel::path(const FileNode& node) {
    if (!attached())
        return readyFuture(std::optional<RawPath>());
    auto promise = std::make_shared<QPromise<std::optional<RawPath>>>();
    promise->start();
    whenReady(explorerIndex_->path(node.scanID, node.id), this,
              [promise](ExplorerIndex::Result<std::optional<RawPath>> found) {
                  promise->addResult(found ? *found : std::nullopt);
                  promise->finish();
              });
    return promise->future();
}

QFuture<std::vector<RawPath>> ExplorerModel::resolvePaths(NodeList nodes) {
    auto resolution = std::make_shared<Resolution>();
    resolution->nodes = std::move(nodes);
    resolution->promise.start();
    QFuture<std::vector<RawPath>> future = resolution->promise.future();

    // Each lookup waits for the one before; a detached model resolves nothing more.
    struct Step {
        static void next(ExplorerModel* model, std::shared_ptr<Resolution> resolution) {
            if (!model->attached())
                resolution->next = resolution->nodes.size();
            if (resolution->next == resolution->nodes.size()) {
                resolution->promise.addResult(std::move(resolution->paths));
                resolution->promise.finish();
                return;
            }
            const FileNode& node = resolution->nodes[resolution->next++];
            whenReady(model->path(node), model, [model, resolution](std::optional<RawPath> found) {
                if (found)
                    resolution->paths.push_back(std::move(*found));
                next(model, resolution);
            });
        }
    };
    Step::next(this, std::move(resolution));
    return future;
}

QFuture<void> ExplorerModel::toggleQuickLook() {
    if (quickLookURL_) {
        setQuickLookURL(std::nullopt);
        return readyFuture();
    }
    NodeList selected = selectedNodes();
    if (selected.empty())
        return readyFuture();
    const FileNode& node = selected.front();
    if (node.flags.contains(NodeFlags::dataless)) {
        setMessage(quoted(node) +
                   QStringLiteral(
                       " is stored in iCloud and is not previewed, because previewing would download it."));
        return readyFuture();
    }
    if (node.flags.contains(NodeFlags::unreadable)) {
        setMessage(quoted(node) + QStringLiteral(" could not be read during the scan."));
        return readyFuture();
    }
    Done done = makeDone();
    whenReady(path(node), this, [this, done](std::optional<RawPath> found) {
        if (found)
            setQuickLookURL(url(*found));
        done->finish();
    });
    return done->future();
}

QFuture<void> ExplorerModel::reveal(NodeList nodes) {
    if (nodes.size() > revealLimit)
        nodes.resize(revealLimit);
    Done done = makeDone();
    whenReady(resolvePaths(std::move(nodes)), this, [this, done](std::vector<RawPath> paths) {
        if (!paths.empty() && services_.desktop) {
            QList<QUrl> urls;
            for (const RawPath& path : paths)
                urls.push_back(url(path));
            services_.desktop->reveal(urls);
        }
        done->finish();
    });
    return done->future();
}

QFuture<void> ExplorerModel::open(const FileNode& node) {
    if (node.kind == NodeKind::directory)
        return activate(node);
    Done done = makeDone();
    whenReady(path(node), this, [this, done](std::optional<RawPath> found) {
        if (!found || !services_.desktop) {
            done->finish();
            return;
        }
        // The file's mode and first bytes are read off the GUI thread. The guard is only
        // moved on the worker, never copied, so its count changes only on the GUI thread.
        QThreadPool::globalInstance()->start(
            [self = QPointer<ExplorerModel>(this), done, path = *found]() mutable {
                bool runnable = mayRunWhenOpened(path);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self = std::move(self), done = std::move(done), item = url(path), runnable] {
                        // The default handler of a program, script or desktop entry may run an
                        // untrusted file: show it in the file manager instead.
                        if (self && self->services_.desktop) {
                            if (runnable)
                                self->services_.desktop->reveal({item});
                            else
                                self->services_.desktop->open(item);
                        }
                        done->finish();
                    },
                    Qt::QueuedConnection);
            });
    });
    return done->future();
}

QFuture<void> ExplorerModel::copyPaths(NodeList nodes) {
    Done done = makeDone();
    whenReady(resolvePaths(std::move(nodes)), this, [this, done](std::vector<RawPath> paths) {
        QStringList lines;
        for (const RawPath& path : paths)
            lines.push_back(text(path.displayString()));
        // Also with nothing resolved: the clipboard then holds an empty text.
        if (services_.desktop)
            services_.desktop->setClipboardText(lines.join(u'\n'));
        done->finish();
    });
    return done->future();
}

QFuture<void> ExplorerModel::exclude(NodeList nodes) {
    std::erase_if(nodes, [](const FileNode& node) { return node.kind != NodeKind::directory; });
    Done done = makeDone();
    whenReady(resolvePaths(std::move(nodes)), this, [this, done](std::vector<RawPath> paths) {
        for (const RawPath& path : paths)
            if (onExclude_)
                onExclude_(path);
        done->finish();
    });
    return done->future();
}

QFuture<void> ExplorerModel::stageSelection() {
    return onStage_ ? onStage_() : readyFuture();
}

QFuture<void> ExplorerModel::reviewSelection() {
    return onReview_ ? onReview_() : readyFuture();
}

void ExplorerModel::dismissMessage() {
    setMessage(std::nullopt);
}

QFuture<NodeList> ExplorerModel::largestInside(const FileNode& node, int64_t limit) {
    if (node.kind != NodeKind::directory || !attached())
        return readyFuture(NodeList());
    auto promise = std::make_shared<QPromise<NodeList>>();
    promise->start();
    int64_t folder = node.id;
    auto answer = explorerIndex_->largestChildren(node.scanID, {folder}, metric_, includeHidden_, limit);
    whenReady(answer, this,
              [promise, folder](ExplorerIndex::Result<std::unordered_map<int64_t, NodeList>> found) {
                  NodeList children;
                  if (found)
                      if (auto entry = found->find(folder); entry != found->end())
                          children = std::move(entry->second);
                  promise->addResult(std::move(children));
                  promise->finish();
              });
    return promise->future();
}

QFuture<NodeList> ExplorerModel::largestAnywhere(bool files, int64_t limit) {
    if (!attached())
        return readyFuture(NodeList());
    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    auto answer = files ? reader->largestFiles(scan, metric_, includeHidden_, limit, {})
                        : reader->largestDirectories(scan, limit, 0);
    auto promise = std::make_shared<QPromise<NodeList>>();
    promise->start();
    whenReady(answer, this, [this, promise, reader, scan](ExplorerIndex::Result<NodeList> nodes) {
        NodeList found = nodes ? std::move(*nodes) : NodeList();
        // Nodes of a scan no longer shown would stand for nodes of this one in `known`.
        if (scanID_ == scan && explorerIndex_ == reader)
            remember(found);
        promise->addResult(std::move(found));
        promise->finish();
    });
    return promise->future();
}

QFuture<ExplorerModel::AgeSummary> ExplorerModel::ageSummary(int64_t untouchedMinimum,
                                                             ExplorerIndex::Cancellation cancellation) {
    if (!attached())
        return readyFuture(AgeSummary());
    std::shared_ptr<ExplorerIndex> reader = explorerIndex_;
    int64_t scan = *scanID_;
    // At a root the scope is the whole scan, every root of it; below, the current folder.
    std::optional<int64_t> under;
    if (!trail_.empty()) {
        int64_t current = trail_.back().id;
        bool atRoot =
            std::any_of(roots_.begin(), roots_.end(), [&](const FileNode& r) { return r.id == current; });
        if (!atRoot)
            under = current;
    }
    Date now = services_.clock ? services_.clock->now() : Date::now();

    auto promise = std::make_shared<QPromise<AgeSummary>>();
    promise->start();
    auto histogram =
        reader->ageHistogram(scan, under, now, &AgeHistogram::localMonth, std::move(cancellation));
    whenReady(histogram, this, [=, this](ExplorerIndex::Result<AgeHistogram> ages) {
        auto summary = std::make_shared<AgeSummary>();
        if (ages)
            summary->histogram = std::move(*ages);
        auto untouched =
            reader->largeUntouchedFiles(scan, oneYearBefore(now), untouchedMinimum, untouchedLimit);
        whenReady(untouched, this, [=, this](ExplorerIndex::Result<NodeList> files) {
            if (files)
                summary->untouched = std::move(*files);
            if (scanID_ == scan && explorerIndex_ == reader)
                remember(summary->untouched);
            promise->addResult(std::move(*summary));
            promise->finish();
        });
    });
    return promise->future();
}

} // namespace brevanto
