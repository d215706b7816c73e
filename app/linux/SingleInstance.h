#pragma once
// One program per store folder. The store folder's own lock (StoreOwner)
// decides which start runs, whatever the environment each was started in. The
// one that holds it listens on a local socket in a folder that only this user
// can write, and notes the socket's path beside the lock; a later start reads
// it there, asks that program to bring its main window forward, and ends.
#include "StoreLock.h"

#include <QLocalServer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class SingleInstance {
public:
    enum class Outcome {
        First,      // this is the store's one program; it goes on
        HandedOver, // another one runs and brought its window forward
        NoAnswer,   // another one holds the store but could not be reached
    };

    explicit SingleInstance(const std::string& storeDirectory);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Outcome claim();

    // Runs for every later start, on the UI thread; a request that came
    // before this was set runs as soon as it is.
    void setBringForward(std::function<void()> bringForward);

    // The socket's path for the store: in the user's runtime folder when it
    // is a private one, else in /tmp/quillmere-<uid>, named by a hash of the
    // store folder's canonical path.
    const QString& socketPath() const { return socketPath_; }

private:
    // Asks the program listening at path to come forward; true once it
    // answers that it did, false when it cannot be reached by giveUp.
    bool askRunningOne(const QString& path, std::chrono::steady_clock::time_point giveUp);
    void listen();
    void serve();
    void forward();

    std::string storeDirectory_;
    QString socketPath_;
    std::unique_ptr<StoreOwner> owner_;
    QLocalServer server_;
    std::function<void()> bringForward_;
    bool pending_ = false;
};

// Whether a socket at path can only be this user's: its folder is a real
// folder (no link), owned by this user, that nobody else may write in.
bool PrivateSocketFolder(const QString& socketPath);

} // namespace qm
