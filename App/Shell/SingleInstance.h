#pragma once
// One running Brevanto per user and index. The first start for an index takes an
// exclusive lock on "brevanto-<hash of the index's identity>.lock" in the user's runtime
// folder and listens on a user-only local socket beside it; a later start for the same
// index finds the lock taken, asks the first one over the socket to show its window,
// and ends. A start for another index takes a lock of its own and runs beside. The
// identity is the index's real folder and its name, so that every spelling of one index
// (through "..", or a linked folder) meets the same lock. A start that finds the first
// one quitting waits for its lock and then starts as the first.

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
        /// Another process holds it and is quitting, but had not ended in time.
        otherStillQuitting,
        /// No usable runtime folder: nothing keeps a second process from starting (the
        /// index's own lock still keeps it from opening the same index).
        unguarded,
    };

    /// "brevanto-" and the first 16 hexadecimal digits of the SHA-256 of the path's bytes.
    static QString baseName(const RawPath& indexPath);
    /// The index's folder with its links, "." and ".." resolved (as far as it exists),
    /// and the index's name.
    static RawPath identity(const RawPath& indexPath);

    /// The instance for `indexPath`, with its files in `runtimeFolder`, which must be a
    /// folder of this user that no one else can enter.
    SingleInstance(std::optional<RawPath> runtimeFolder, const RawPath& indexPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock and listens, or hands over to the process that holds it.
    Start start();

    /// This process is quitting: a later start is told so, and waits for the lock
    /// rather than asking for a window that is going away.
    void setQuitting();
    /// Answers no more; a later start finds no one listening and tries again until the
    /// lock is free.
    void stopListening();

    /// The text a start that handed over or found no answer prints.
    static QString startText(Start start);

signals:
    /// A later start asked for the main window.
    void showRequested();

private:
    bool tryLock();
    bool listen();
    enum class Answer { shown, quitting, none, unreachable };
    Answer askToShow();
    void answer(class QLocalSocket* socket);
    /// Tries for the lock until the quitting holder has ended, within a deadline.
    bool waitForLock();
    /// Listens once the lock is held.
    Start takeOver();

    std::optional<RawPath> folder_;
    QString base_;
    int lockFd_ = -1;
    bool quitting_ = false;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace brevanto
