#include "SingleInstance.h"

#include "StoreFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <chrono>
#include <cstdio>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

const QByteArray kRequest = "forward\n";
const QByteArray kAnswer = "ok\n";

// A start that finds the store taken waits this long for the holder to
// answer: the holder may still be loading its speech model and grammar
// before its event loop runs (a few seconds; a grammar of tens of thousands
// of phrases, or a machine busy with other work, takes longer). The same
// wait as the Windows program's for the first one's window. A holder that is
// stopped never answers.
constexpr std::chrono::seconds kClaimWait{30};
constexpr int kConnectWaitMs = 2000;

bool privateFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder for the socket that nobody else can write in: the runtime folder
// when it is the user's own, else one made for the purpose in the temporary
// folder. Empty when neither can be had (another user took the name).
QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && privateFolder(QFile::encodeName(runtime)))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/quillmere-%1").arg(::getuid());
    const QByteArray name = QFile::encodeName(own);
    ::mkdir(name.constData(), 0700); // already there is fine: checked next
    return privateFolder(name) ? own : QString();
}

QString socketName(const std::string& storeDirectory)
{
    const QString dir = QString::fromStdString(storeDirectory);
    QString canonical = QFileInfo(dir).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QDir(dir).absolutePath());
    return QStringLiteral("quillmere-") +
           QString::fromLatin1(
               QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// The other end of a connected socket runs as this user.
bool peerIsThisUser(qintptr fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

} // namespace

bool PrivateSocketFolder(const QString& socketPath)
{
    return QDir::isAbsolutePath(socketPath) && privateFolder(QFile::encodeName(QFileInfo(socketPath).path()));
}

SingleInstance::SingleInstance(const std::string& storeDirectory) : storeDirectory_(storeDirectory)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, [this] { serve(); });
}

SingleInstance::~SingleInstance() { server_.close(); }

SingleInstance::Outcome SingleInstance::claim()
{
    try {
        owner_ = std::make_unique<StoreOwner>(storeDirectory_);
    } catch (const StoreError& e) {
        // Without the lock nothing tells two starts apart; the start-up's
        // own reading of the store says what is wrong with the folder.
        std::fprintf(stderr, "quillmere: %s\n", e.what());
        return Outcome::First;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kClaimWait;
    for (;;) {
        if (owner_->tryHold()) {
            listen();
            return Outcome::First;
        }
        const QString address = QFile::decodeName(QByteArray::fromStdString(owner_->published()));
        if (!address.isEmpty() && askRunningOne(address, giveUp))
            return Outcome::HandedOver;
        if (std::chrono::steady_clock::now() >= giveUp)
            return Outcome::NoAnswer;
        QThread::msleep(100);
    }
}

void SingleInstance::listen()
{
    // What an earlier holder noted is stale from now on.
    try {
        owner_->publish({});
    } catch (const StoreError& e) {
        std::fprintf(stderr, "quillmere: later starts cannot reach this one: %s\n", e.what());
        return;
    }
    const QString folder = socketFolder();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "quillmere: later starts cannot reach this one: no private folder for its socket\n");
        return;
    }
    socketPath_ = folder + QLatin1Char('/') + socketName(storeDirectory_);
    // A socket left by a program that was killed answers nobody.
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_)) {
        std::fprintf(stderr, "quillmere: later starts cannot reach this one: %s: %s\n", qPrintable(socketPath_),
                     qPrintable(server_.errorString()));
        return;
    }
    try {
        owner_->publish(QFile::encodeName(socketPath_).toStdString());
    } catch (const StoreError& e) {
        std::fprintf(stderr, "quillmere: later starts cannot reach this one: %s\n", e.what());
    }
}

bool SingleInstance::askRunningOne(const QString& path, std::chrono::steady_clock::time_point giveUp)
{
    // Only a socket that nobody but this user could have put there, held by
    // a program of this user's: another user's socket must not make this
    // start end.
    if (!PrivateSocketFolder(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectWaitMs) || !peerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(kRequest);
    socket.waitForBytesWritten(kConnectWaitMs);
    // Only the answer says that the window came forward; a holder still in
    // its start-up answers once its loop runs.
    while (socket.bytesAvailable() < kAnswer.size() && socket.state() == QLocalSocket::ConnectedState &&
           std::chrono::steady_clock::now() < giveUp)
        socket.waitForReadyRead(500);
    return socket.read(kAnswer.size()) == kAnswer;
}

void SingleInstance::serve()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line == kRequest)
                forward();
            socket->write(kAnswer);
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::forward()
{
    if (bringForward_)
        bringForward_();
    else
        pending_ = true;
}

void SingleInstance::setBringForward(std::function<void()> bringForward)
{
    bringForward_ = std::move(bringForward);
    if (pending_ && bringForward_) {
        pending_ = false;
        bringForward_();
    }
}

} // namespace qm
