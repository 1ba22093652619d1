#pragma once
// One running Brevanto per user and index. The first start for an index takes exclusive
// locks on "brevanto-<hash of the index's identity>.lock" in the user's runtime folder,
// one for each identity of the index, and listens on a user-only local socket beside
// each; a later start for the same index finds a lock taken, asks the process behind it
// over its socket to show its window, and ends. A start for another index takes locks of
// its own and runs beside. The identities are the index's real folder and its name, so
// that every spelling of its path (through "..", or a linked folder) meets the same lock,
// and the database file's device and inode, which every name of the file shares (a hard
// link, a symbolic link to it). A first start on a fresh data folder, where the index's
// folder is not there yet, takes the file's lock once the index has made the file (and
// again when it makes it anew). A start that finds the first one quitting waits for its
// locks and then starts as the first.

#include "StorageDomain/RawPath.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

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
    /// The database file's device and inode, its links followed, as a text no path can
    /// equal; absent while there is no such file.
    static std::optional<RawPath> fileIdentity(const RawPath& indexPath);

    /// The instance for `indexPath`, with its files in `runtimeFolder`, which must be a
    /// folder of this user that no one else can enter.
    SingleInstance(std::optional<RawPath> runtimeFolder, const RawPath& indexPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the locks and listens, or hands over to the process that holds one. The
    /// database file is made first where it is missing in a folder that exists (as the
    /// index would make it), so that a first start has its file's identity too.
    Start start();

    /// Once this process is the first: takes the lock of the database file's identity and
    /// listens beside it, where the file is there now and its lock is not yet held (the
    /// index made the file after the start, or set a damaged one aside and made it anew),
    /// so that a later start through another name of the file meets this one. False when
    /// another process holds that lock; true when it is held, or there is nothing to hold.
    bool holdIndexFile();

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
    /// Takes every lock, or none: the base of the first one held by another when not.
    std::optional<QString> tryLock();
    void unlock();
    bool listen();
    bool listenOn(const QString& base);
    enum class Answer { shown, quitting, none, unreachable };
    Answer askToShow(const QString& base);
    void answer(class QLocalSocket* socket);
    /// Tries for the locks until the quitting holder has ended, within a deadline.
    bool waitForLock();
    /// Listens once the locks are held.
    Start takeOver();

    std::optional<RawPath> folder_;
    RawPath indexPath_;
    /// One per identity of the index, the path's first.
    std::vector<QString> bases_;
    std::vector<int> lockFds_;
    bool quitting_ = false;
    bool first_ = false;
    std::vector<std::unique_ptr<QLocalServer>> servers_;
};

} // namespace brevanto
