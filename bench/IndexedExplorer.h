#pragma once
// What the benchmarks of the explorer's views over a finished index start from: the
// newest completed scan's folder with the most children, and the application model
// over the index, opened by `StorageExplorerIndex::Opener` on the application's pool
// as the application opens it.

#include "BenchIndex.h"
#include "Explorer/ExplorerModel.h"
#include "Explorer/StorageExplorerIndex.h"
#include "Model/AppModel.h"
#include "OffscreenExplorer.h"

#include <QDir>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace brevanto::bench {

/// The arguments INDEX [PICTURES] of a benchmark of the explorer's views.
struct ViewArguments {
    std::string index;
    /// Where pictures go; empty for none.
    QString pictures;
};

/// Reads them, or exits with `program`'s usage; Qt draws offscreen unless a platform is
/// named. Called before the application object is made.
inline ViewArguments viewArguments(int argc, char** argv, const char* program) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s INDEX [PICTURES]\n", program);
        std::exit(2);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return {argv[1], argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString()};
}

/// Saves `widget` as `<prefix>-<name>.png` in `folder`; nothing without a folder.
inline std::function<void(const char* name)> pictureSaver(QString folder, QWidget& widget, QString prefix) {
    return [folder = std::move(folder), &widget, prefix = std::move(prefix)](const char* name) {
        if (!folder.isEmpty())
            widget.grab().save(QDir(folder).filePath(prefix + QLatin1Char('-') + QLatin1String(name) +
                                                     QStringLiteral(".png")));
    };
}

class IndexedExplorer {
public:
    /// Reads the index at `path`; `ready()` is false (and the reason printed) when it
    /// cannot be read or opened.
    explicit IndexedExplorer(const std::string& path)
        : opener_(work_) {
        {
            auto direct = StorageIndex::open(RawPath(path));
            if (!direct) {
                std::fprintf(stderr, "cannot open %s\n", path.c_str());
                return;
            }
            largest = largestFolder(**direct);
        }
        std::fprintf(stderr, "scan %lld: %lld nodes; folder %lld has %lld children\n",
                     static_cast<long long>(largest.scan), static_cast<long long>(largest.nodes),
                     static_cast<long long>(largest.folder), static_cast<long long>(largest.children));
        // The application model keeps the models, not their factory.
        app_ =
            makeApp(work_, [opener = &opener_](const auto& index) { return opener->explorerIndex(index); });
        QFuture<StorageIndexOpener::Opened> opening = opener_.open(RawPath(path));
        waitUntil([&] { return opening.isFinished(); });
        if (!opening.result()) {
            std::fprintf(stderr, "the index did not open\n");
            return;
        }
        storage = *opening.result();
    }
    // The application model and its explorer go before the index and the pool they read.
    ~IndexedExplorer() { app_.reset(); }

    bool ready() const { return app_ && storage; }
    AppModel& app() const { return *app_; }
    ExplorerModel& explorer() const { return static_cast<ExplorerModel&>(app_->explorer()); }

    LargestFolder largest;
    std::shared_ptr<StorageIndexInterface> storage;

private:
    AsyncWork work_;
    StorageExplorerIndex::Opener opener_;
    std::unique_ptr<AppModel> app_;
};

} // namespace brevanto::bench
