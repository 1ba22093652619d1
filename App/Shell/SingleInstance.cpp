#include "Shell/SingleInstance.h"

#include "CleanupEngine/UserDataFolder.h"
#include "StorageIndex/IndexFiles.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brevanto {

namespace {

constexpr char showRequest[] = "show\n";
constexpr char shownReply[] = "shown\n";
constexpr char quittingReply[] = "quitting\n";
// A first start holds the lock a moment before it listens, and a closing one a moment
// after it stopped: a later start tries again for this long.
constexpr int handOverAttempts = 50;
constexpr int handOverPauseMilliseconds = 100;
constexpr int answerMilliseconds = 5000;
// Quitting waits for the scans to stop, which on a slow disk takes a while.
constexpr int quitWaitMilliseconds = 120'000;

/// A runtime folder is only used when it is this user's own and closed to everyone
/// else, so that no other user can take the lock or stand in for the socket.
bool isPrivateFolder(const RawPath& folder) {
    auto path = folder.cString();
    struct stat st {};
    return path && ::lstat(*path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool isFolder(const RawPath& path) {
    auto cPath = path.cString();
    struct stat st {};
    return cPath && ::stat(*cPath, &st) == 0 && S_ISDIR(st.st_mode);
}

/// An absolute path with "." and ".." taken out by the names alone. Right for what
/// `canonicalPath` gives: its existing part has no links, dots or doubled slashes left,
/// and the part that does not exist yet holds no link either.
RawPath withoutDots(const RawPath& path) {
    if (!path.isAbsolute())
        return path;
    std::vector<std::string_view> kept;
    for (std::string_view component : path.components()) {
        if (component == "..") {
            if (!kept.empty())
                kept.pop_back();
        } else if (component != ".") {
            kept.push_back(component);
        }
    }
    RawPath result("/");
    for (std::string_view component : kept)
        result = result.appending(component);
    return result;
}

QString qtPath(const RawPath& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.bytes()));
}

} // namespace

QString SingleInstance::baseName(const RawPath& indexPath) {
    QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(indexPath.bytes()), QCryptographicHash::Sha256);
    return QStringLiteral("brevanto-") + QString::fromLatin1(digest.toHex().left(16));
}

RawPath SingleInstance::identity(const RawPath& indexPath) {
    std::optional<RawPath> folder = indexPath.parent();
    if (!folder)
        return indexPath;
    return withoutDots(canonicalPath(*folder)).appending(indexPath.lastComponent());
}

std::optional<RawPath> SingleInstance::fileIdentity(const RawPath& indexPath) {
    auto path = indexPath.cString();
    struct stat st {};
    if (!path || ::stat(*path, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return RawPath("file " + std::to_string(static_cast<std::uint64_t>(st.st_dev)) + ":" +
                   std::to_string(static_cast<std::uint64_t>(st.st_ino)));
}

SingleInstance::SingleInstance(std::optional<RawPath> runtimeFolder, const RawPath& indexPath,
                               QObject* parent)
    : QObject(parent)
    , folder_(std::move(runtimeFolder))
    , indexPath_(indexPath)
    , bases_{baseName(identity(indexPath))} {}

SingleInstance::~SingleInstance() {
    for (auto& server : servers_)
        server->close();
    unlock();
}

SingleInstance::Start SingleInstance::start() {
    if (!folder_ || !isPrivateFolder(*folder_))
        return Start::unguarded;
    // A second name of the database (a hard link, a link to it) has another path but the
    // same file: its device and inode meet the lock every name takes.
    // The file is made where its folder is there already, as the index would make it, so
    // that this start has the file's identity as well; a folder that is not there yet is
    // left to the index (a start before any other has nothing to share it with).
    if (auto folder = indexPath_.parent(); folder && isFolder(*folder))
        (void)IndexFiles::createPrivateFile(indexPath_);
    if (std::optional<RawPath> file = fileIdentity(indexPath_))
        bases_.push_back(baseName(*file));
    for (int attempt = 0; attempt < handOverAttempts; ++attempt) {
        std::optional<QString> held = tryLock();
        if (!held)
            return takeOver();
        switch (askToShow(*held)) {
        case Answer::shown:
            return Start::handedOver;
        case Answer::quitting:
            return waitForLock() ? takeOver() : Start::otherStillQuitting;
        case Answer::none:
            return Start::otherDidNotAnswer;
        case Answer::unreachable:
            QThread::msleep(handOverPauseMilliseconds);
            break;
        }
    }
    return Start::otherDidNotAnswer;
}

SingleInstance::Start SingleInstance::takeOver() {
    first_ = listen();
    return first_ ? Start::first : Start::unguarded;
}

bool SingleInstance::holdIndexFile() {
    if (!first_)
        return true;
    std::optional<RawPath> file = fileIdentity(indexPath_);
    if (!file)
        return true;
    const QString base = baseName(*file);
    if (std::find(bases_.begin(), bases_.end(), base) != bases_.end())
        return true;
    auto path = folder_->appending((base + QStringLiteral(".lock")).toStdString());
    auto cPath = path.cString();
    int fd = cPath ? ::open(*cPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600) : -1;
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFds_.push_back(fd);
    bases_.push_back(base);
    return listenOn(base);
}

bool SingleInstance::waitForLock() {
    QDeadlineTimer deadline(quitWaitMilliseconds);
    while (tryLock()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(handOverPauseMilliseconds);
    }
    return true;
}

void SingleInstance::setQuitting() {
    quitting_ = true;
}

void SingleInstance::stopListening() {
    first_ = false;
    for (auto& server : servers_)
        server->close();
}

QString SingleInstance::startText(Start start) {
    switch (start) {
    case Start::handedOver:
        return QStringLiteral(
            "Brevanto is already running for this index; its window was brought to the front.");
    case Start::otherDidNotAnswer:
        return QStringLiteral("Brevanto is already running for this index, but it did not answer.");
    case Start::otherStillQuitting:
        return QStringLiteral("Brevanto is still quitting for this index; start it again once it has ended.");
    case Start::first:
    case Start::unguarded:
        break;
    }
    return {};
}

std::optional<QString> SingleInstance::tryLock() {
    for (const QString& base : bases_) {
        auto path = folder_->appending((base + QStringLiteral(".lock")).toStdString());
        auto cPath = path.cString();
        int fd = cPath ? ::open(*cPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600) : -1;
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFds_.push_back(fd);
            continue;
        }
        if (fd >= 0)
            ::close(fd);
        unlock();
        return base;
    }
    return std::nullopt;
}

void SingleInstance::unlock() {
    for (int fd : lockFds_)
        ::close(fd);
    lockFds_.clear();
}

bool SingleInstance::listen() {
    bool listening = true;
    for (const QString& base : bases_)
        listening = listenOn(base) && listening;
    return listening;
}

bool SingleInstance::listenOn(const QString& base) {
    QString socketPath = qtPath(folder_->appending((base + QStringLiteral(".socket")).toStdString()));
    // Only the holder of the lock gets here, so a socket file left by a process that
    // ended is stale and can go.
    QLocalServer::removeServer(socketPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer* listener = server.get();
    connect(listener, &QLocalServer::newConnection, this, [this, listener] {
        while (QLocalSocket* socket = listener->nextPendingConnection())
            answer(socket);
    });
    const bool listening = server->listen(socketPath);
    servers_.push_back(std::move(server));
    return listening;
}

void SingleInstance::answer(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine())
            return;
        QByteArray line = socket->readLine(64);
        if (line == showRequest) {
            // A window that is going away cannot be shown: the later start waits instead.
            if (quitting_) {
                socket->write(quittingReply);
            } else {
                emit showRequested();
                socket->write(shownReply);
            }
            socket->flush();
        }
        socket->disconnectFromServer();
    });
}

SingleInstance::Answer SingleInstance::askToShow(const QString& base) {
    QLocalSocket socket;
    socket.connectToServer(qtPath(folder_->appending((base + QStringLiteral(".socket")).toStdString())));
    if (!socket.waitForConnected(answerMilliseconds))
        return Answer::unreachable;
    // A holder that closed the connection without a word is going away; one that keeps
    // it open and says nothing does not answer.
    auto silent = [&socket] {
        return socket.state() == QLocalSocket::UnconnectedState ? Answer::unreachable : Answer::none;
    };
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(answerMilliseconds))
        return silent();
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(answerMilliseconds))
            return silent();
    QByteArray reply = socket.readLine(64);
    if (reply == shownReply)
        return Answer::shown;
    return reply == quittingReply ? Answer::quitting : Answer::none;
}

} // namespace brevanto
