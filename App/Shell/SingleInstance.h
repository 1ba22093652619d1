#pragma once
// One running Brevanto per user and index. The first start for an index takes an
// exclusive lock on "brevanto-<hash of the index path>.lock" in the user's runtime
// folder and listens on a user-only local socket beside it; a later start for the same
// index finds the lock taken, asks the first one over the socket to show its window,
// and ends. A start for another index takes a lock of its own and runs beside.

#include "StorageDomain/RawPath.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace brevanto {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Start {
        /// This process holds the index's lock and answers later starts.
        first,
        /// Another process holds it and has been asked to show its window.
        handedOver,
        /// Another process holds it but did not answer.
        otherDidNotAnswer,
        /// No usable runtime folder: nothing keeps a second process from starting (the
        /// index's own lock still keeps it from opening the same index).
        unguarded,
    };

    /// "brevanto-" and the first 16 hexadecimal digits of the SHA-256 of the path's bytes.
    static QString baseName(const RawPath& indexPath);

    /// The instance for `indexPath`, with its files in `runtimeFolder`, which must be a
    /// folder of this user that no one else can enter.
    SingleInstance(std::optional<RawPath> runtimeFolder, const RawPath& indexPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock and listens, or hands over to the process that holds it.
    Start start();

    /// The text a start that handed over or found no answer prints.
    static QString startText(Start start);

signals:
    /// A later start asked for the main window.
    void showRequested();

private:
    bool tryLock();
    bool listen();
    enum class Answer { shown, none, unreachable };
    Answer askToShow();
    void answer(class QLocalSocket* socket);

    std::optional<RawPath> folder_;
    QString base_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace brevanto
