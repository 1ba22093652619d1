#include "Shell/SingleInstance.h"

#include "CleanupEngine/UserDataFolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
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

SingleInstance::SingleInstance(std::optional<RawPath> runtimeFolder, const RawPath& indexPath,
                               QObject* parent)
    : QObject(parent)
    , folder_(std::move(runtimeFolder))
    , base_(baseName(identity(indexPath))) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

SingleInstance::Start SingleInstance::start() {
    if (!folder_ || !isPrivateFolder(*folder_))
        return Start::unguarded;
    for (int attempt = 0; attempt < handOverAttempts; ++attempt) {
        if (tryLock())
            return takeOver();
        switch (askToShow()) {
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
    return listen() ? Start::first : Start::unguarded;
}

bool SingleInstance::waitForLock() {
    QDeadlineTimer deadline(quitWaitMilliseconds);
    while (!tryLock()) {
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
    if (server_)
        server_->close();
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

bool SingleInstance::tryLock() {
    auto path = folder_->appending((base_ + QStringLiteral(".lock")).toStdString());
    auto cPath = path.cString();
    if (!cPath)
        return false;
    int fd = ::open(*cPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool SingleInstance::listen() {
    QString socketPath = qtPath(folder_->appending((base_ + QStringLiteral(".socket")).toStdString()));
    // Only the holder of the lock gets here, so a socket file left by a process that
    // ended is stale and can go.
    QLocalServer::removeServer(socketPath);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            answer(socket);
    });
    return server_->listen(socketPath);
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

SingleInstance::Answer SingleInstance::askToShow() {
    QLocalSocket socket;
    socket.connectToServer(qtPath(folder_->appending((base_ + QStringLiteral(".socket")).toStdString())));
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
